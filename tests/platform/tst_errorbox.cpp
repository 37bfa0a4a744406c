/*
 * Follows a failure from the throw inside Guarded to the box the user sees: the text it shows, how
 * the box looks, and when no box opens. ModalAnswerer closes the boxes and records them, because
 * Guarded returns only after its box is closed. The quiet time for repeated texts is shared by the
 * whole program, so each box test needs texts that no other test uses, or its box might not open.
 * The last two tests check the same rule on a TDistinctBoxes of their own with short times.
 */
#include "Application.h"
#include "DistinctBoxes.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "Guard.h"
#include "ModalAnswerer.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <new>
#include <stdexcept>

class TestErrorBox : public QObject {
    Q_OBJECT
private slots:
    // The last character decides: after a letter, a digit, a colon or a question mark a period is
    // added; the other endings listed here leave the text as it is.
    void periodRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gains a period") << "Stream read error"
                                               << "Stream read error.";
        QTest::newRow("digit gains a period") << "Asynchronous socket error 104"
                                              << "Asynchronous socket error 104.";
        // The rule does not look at how the result reads, so a colon ends up as ":.".
        QTest::newRow("colon gains a period") << "Cannot open file:"
                                              << "Cannot open file:.";
        QTest::newRow("question mark gains a period") << "Why?"
                                                      << "Why?.";
        QTest::newRow("closing quote stays")
            << "Windows socket error: Address already in use (98), on API 'bind'"
            << "Windows socket error: Address already in use (98), on API 'bind'";
        QTest::newRow("period stays single") << "Done."
                                             << "Done.";
        QTest::newRow("exclamation stays") << "Server did not start!"
                                           << "Server did not start!";
        QTest::newRow("line break stays") << "Two\r\nlines\n"
                                          << "Two\r\nlines\n";
        QTest::newRow("blank stays") << "Trailing "
                                     << "Trailing ";
        QTest::newRow("dash stays") << "a-"
                                    << "a-";
        QTest::newRow("parenthesis stays") << "(x)"
                                           << "(x)";
        // An empty message must not turn into a lone period.
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void periodRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void escapedFailureIsShownAndTheProgramGoesOn() {
        ModalAnswerer answerer;
        Guarded([] { throw EReadError(QStringLiteral("Stream read error")); }); // returns, and on it goes
        QCOMPARE(answerer.SeenModals().size(), 1);
        QCOMPARE(answerer.SeenModals()[0].objectName, QStringLiteral("DefaultErrorBox"));
        QCOMPARE(answerer.SeenModals()[0].title, QStringLiteral("Vantrel Server"));
        QCOMPARE(answerer.SeenModals()[0].text, QStringLiteral("Stream read error."));
    }

    void otherFailuresAreShownByTheirText() {
        ModalAnswerer answerer;
        Guarded([] { throw std::runtime_error("plain failure"); });
        // Other standard exceptions show their what() text, under the same period rule.
        QCOMPARE(answerer.Texts(), QStringList{"plain failure."});
    }

    void abortIsSilent() {
        ModalAnswerer answerer;
        Guarded([] { throw EAbort(); });
        // Leaves time for a box that opens late, so that an empty list proves there was none.
        QTest::qWait(50);
        QVERIFY(answerer.SeenModals().isEmpty());
    }

    void boxIsModalWithStopIconAndOneOk() {
        // Starts as no icon, so the comparison below fails if the answerer's function never ran.
        QMessageBox::Icon icon{};
        QList<QAbstractButton*> buttons;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            icon = box->icon();
            // The list is copied while the box is open; afterwards only its size is read, since
            // the buttons may be gone with the box.
            buttons = box->buttons();
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            // With a function of its own, the answerer leaves the closing to that function;
            // without this click Guarded would not return.
            box->button(QMessageBox::Ok)->click();
        });
        Guarded([] { throw Exception(QStringLiteral("x")); });
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons.size(), 1);
    }

    // File names, paths and system texts come from outside: the box shows them as they are.
    void outsideTextIsShownVerbatim_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("bold tag") << "Cannot open file /tmp/<b>x";
        QTest::newRow("entity") << "Cannot open file /tmp/a&amp;b";
        QTest::newRow("image tag") << "Cannot open file /tmp/<img src=y>z";
        QTest::newRow("rich text start") << "<html>Cannot open file";
    }
    void outsideTextIsShownVerbatim() {
        QFETCH(QString, message);
        QString shown;
        int levelInside = 0;
        ModalAnswerer answerer([&](QWidget* modal) {
            // This is the object name Qt itself gives the label that holds a message box's text.
            auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // The text is taken only from a plain-text label. With any other format `shown` stays
            // empty and the comparison fails, even if the characters were right.
            if (label && label->textFormat() == Qt::PlainText) shown = label->text();
            levelInside = Application->NestingLevel();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        Guarded([&] { throw Exception(message); });
        // Each row ends in a letter, so the period rule adds one here too.
        QCOMPARE(shown, message + u'.');
        QCOMPARE(levelInside, 1); // the box's loop is one level of nesting
        // The level must be back at zero once the box's loop has ended.
        QCOMPARE(Application->NestingLevel(), 0);
    }

    // While a box is open another handler fails: a failure of another text opens its own box on top,
    // one of the same text none, however often it comes.
    void failureInsideAnOpenBox_data() {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("closed");
        QTest::newRow("other text nests")
            << "inner" << QStringList{"outer.", "inner."} << QStringList{"inner.", "outer."};
        QTest::newRow("same text opens none")
            << "outer twice" << QStringList{"outer twice."} << QStringList{"outer twice."};
    }
    void failureInsideAnOpenBox() {
        QFETCH(QString, inner);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, closed);
        // The nesting row needs two different texts; in the other row the outer failure uses the
        // inner text itself.
        const QString outer = inner == QStringLiteral("inner") ? QStringLiteral("outer") : inner;
        QStringList closedInOrder;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box->text() == outer + u'.') {
                // The zero timer fires in the open box's own event loop, after this function has
                // returned. The failures below therefore really come from inside that box, not
                // from the answerer.
                QTimer::singleShot(0, box, [&closedInOrder, box, inner] {
                    // With another text the first failure opens "inner.", and the second and third
                    // fall into its quiet time. With the same text all three find their box still
                    // open. That is why the rows expect two boxes and one.
                    for (int failure = 0; failure < 3; ++failure)
                        Guarded([&] { throw Exception(inner); });
                    // Reached only after the nested box has closed, since Guarded waits for it;
                    // this puts "inner." before "outer." in the list.
                    closedInOrder << box->text();
                    box->button(QMessageBox::Ok)->click();
                });
            } else {
                // The inner box is closed at once, which lets the loop in the outer box's timer go
                // on.
                closedInOrder << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        Guarded([&] { throw Exception(outer); });
        QCOMPARE(answerer.Texts(), boxes);
        QCOMPARE(closedInOrder, closed);
    }

    // Right after its box closed, the same failure shows nothing, other texts show at once; the
    // program's quiet time holds for every box that goes through the default error handling.
    void sameTextRightAfterItsBoxShowsNothing() {
        ModalAnswerer answerer;
        Guarded([] { throw Exception(QStringLiteral("storm")); });
        Guarded([] { throw Exception(QStringLiteral("storm")); });
        Guarded([] { throw Exception(QStringLiteral("calm")); });
        QCOMPARE(answerer.Texts(), (QStringList{"storm.", "calm."}));
    }

    // The quiet time counts from the box's closing, and a text is kept back only for it.
    void textShowsAgainAfterItsQuietTime() {
        using namespace std::chrono_literals;
        // A rule object of its own keeps the wait short and leaves the program's quiet time out of
        // it.
        TDistinctBoxes rule(300ms);
        TDistinctBoxes::Clock::time_point closed{};
        int shown = 0;
        const auto show = [&] {
            ++shown;
            // Taken as the last step of showing, so it stands for the moment the box closes.
            closed = TDistinctBoxes::Clock::now();
        };
        QCOMPARE(rule.Show(QStringLiteral("a"), show), TDistinctBoxes::TOutcome::Shown);
        QCOMPARE(rule.Show(QStringLiteral("a"), show), TDistinctBoxes::TOutcome::Quiet);
        // Kept apart because showing "b" overwrites `closed`.
        const TDistinctBoxes::Clock::time_point firstClosed = closed;
        QCOMPARE(rule.Show(QStringLiteral("b"), show), TDistinctBoxes::TOutcome::Shown);
        // The macro evaluates the whole expression again and again. Each round asks to show "a"
        // and then compares the count, which goes from 2 to 3 once the quiet time is over.
        QTRY_COMPARE((rule.Show(QStringLiteral("a"), show), shown), 3); // asked until it shows
        QCOMPARE(rule.Show(QStringLiteral("a"), show), TDistinctBoxes::TOutcome::Quiet);
        // `closed` now belongs to the second showing of "a", so the difference spans its whole
        // quiet time.
        QVERIFY(closed - firstClosed >= 300ms);
    }

    // A failure while showing its box (no memory for it) still starts the quiet time and lets the
    // text open again later: nothing stays marked open.
    void failedShowStillEndsTheBox() {
        using namespace std::chrono_literals;
        TDistinctBoxes rule(50ms);
        // The exception has to pass through Show to the caller, not be swallowed.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                                 rule.Show(QStringLiteral("a"), [] { throw std::bad_alloc(); }));
        int shown = 0;
        const auto show = [&] { ++shown; };
        // The outcome is Quiet although no box was completed, and `show` is not called, so the
        // count below still starts from 0.
        QCOMPARE(rule.Show(QStringLiteral("a"), show), TDistinctBoxes::TOutcome::Quiet);
        QTRY_COMPARE((rule.Show(QStringLiteral("a"), show), shown), 1);
    }
};

VANTREL_TEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
