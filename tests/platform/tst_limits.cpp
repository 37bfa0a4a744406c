// The limits taken from the process at start-up: the nesting bound from the main thread's stack,
// and the descriptor table shared with the clients.
#include "DescriptorLimit.h"
#include "LoweredLimit.h"
#include "ProcessProbes.h"
#include "StackBudget.h"

#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

class TestLimits : public QObject {
    Q_OBJECT
private slots:
    void nestingBoundKeepsToAQuarterOfTheStack_data() {
        QTest::addColumn<qint64>("stack");
        QTest::addColumn<int>("bound");
        QTest::newRow("8 MiB, the usual") << qint64(8 << 20) << 240;
        QTest::newRow("1 MiB") << qint64(1 << 20) << 16;
        QTest::newRow("too small for one level: still one") << qint64(256 << 10) << 1;
    }
    void nestingBoundKeepsToAQuarterOfTheStack() {
        QFETCH(qint64, stack);
        QFETCH(int, bound);
        QCOMPARE(NestingBoundFor(stack), bound);
        if (bound > 1) QVERIFY(kStackBelowLevels + bound * kStackPerLevel <= stack / 4);
    }

    void descriptorLimitIsRaisedToTheHardOne() {
        const TLoweredLimit lowered(RLIMIT_NOFILE, static_cast<rlim_t>(OpenDescriptorCount() + 40));
        QVERIFY(lowered.Set());
        QCOMPARE(FreeDescriptors(), 40);
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QCOMPARE(FreeDescriptors(), 39);
        ::close(fd);
        const int raised = RaiseDescriptorLimit();
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        QCOMPARE(now.rlim_cur, lowered.Saved().rlim_max);
        QCOMPARE(static_cast<rlim_t>(raised), lowered.Saved().rlim_max);
    }

    // Near the limit the answer needs a count of the open descriptors; far below it, the table's
    // size tells alone. Either way it is what the count says.
    void descriptorsFreeAgreesWithTheCount_data() {
        QTest::addColumn<int>("headroom"); // descriptors left under the soft limit; 0: the hard limit
        QTest::newRow("a few left") << 40;
        QTest::newRow("the hard limit") << 0;
    }
    void descriptorsFreeAgreesWithTheCount() {
        QFETCH(int, headroom);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const TLoweredLimit limit(RLIMIT_NOFILE, headroom > 0
                                                     ? static_cast<rlim_t>(OpenDescriptorCount() + headroom)
                                                     : saved.rlim_max);
        QVERIFY(limit.Set());
        const int free = FreeDescriptors();
        for (const int count : {1, kDescriptorReserve, free / 2, free - 1, free, free + 1})
            QVERIFY2(DescriptorsFree(count) == (count <= free),
                     qPrintable(QStringLiteral("%1 asked, %2 free").arg(count).arg(free)));
    }
};

QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
