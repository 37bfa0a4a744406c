/*
 * Checks that text added to a memo is split at its line breaks: each row gives the strings passed
 * to Add in turn and the lines then expected by index.
 */
#include "Memo.h"

#include <QTest>

class TestMemo : public QObject {
    Q_OBJECT
private slots:
    void countsTheLinesItHolds_data() {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing") << QStringList() << QStringList();
        QTest::newRow("one empty line") << QStringList{""} << QStringList{""};
        QTest::newRow("two lines") << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("a text with a line break")
            << QStringList{"a", "b\nc", "d"} << QStringList{"a", "b", "c", "d"};
        // The break ends "a" and begins a second, empty line, so this one Add must raise the count
        // to 2.
        QTest::newRow("a text ending in a line break") << QStringList{"a\n"} << QStringList{"a", ""};
    }
    void countsTheLinesItHolds() {
        QFETCH(QStringList, added);
        QFETCH(QStringList, lines);
        TMemo memo;
        for (const QString& text : added)
            memo.Lines().Add(text);
        // Compared first because a mismatch leaves the test here, before the loop can index a line
        // the memo lacks.
        QCOMPARE(memo.Lines().Count(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(memo.Lines()[i], lines[i]);
    }
};

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
