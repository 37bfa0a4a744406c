#include "Application.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "Guard.h"
#include "ModalAnswerer.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <stdexcept>

class TestErrorBox : public QObject {
    Q_OBJECT
private slots:
    void periodRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gains a period") << "Stream read error"
                                               << "Stream read error.";
        QTest::newRow("digit gains a period") << "Asynchronous socket error 104"
                                              << "Asynchronous socket error 104.";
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
        QCOMPARE(answerer.Texts(), QStringList{"plain failure."});
    }

    void abortIsSilent() {
        ModalAnswerer answerer;
        Guarded([] { throw EAbort(); });
        QTest::qWait(50);
        QVERIFY(answerer.SeenModals().isEmpty());
    }

    void boxIsModalWithStopIconAndOneOk() {
        QMessageBox::Icon icon{};
        QList<QAbstractButton*> buttons;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            icon = box->icon();
            buttons = box->buttons();
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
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
            auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label && label->textFormat() == Qt::PlainText) shown = label->text();
            levelInside = Application->NestingLevel();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        Guarded([&] { throw Exception(message); });
        QCOMPARE(shown, message + u'.');
        QCOMPARE(levelInside, 1); // the box's loop is one level of nesting
        QCOMPARE(Application->NestingLevel(), 0);
    }

    void failureInsideAnOpenBoxOpensItsOwnBox() {
        QStringList closed;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box->text() == QStringLiteral("outer.")) {
                // While the outer box waits, another handler fails: its box opens on top.
                QTimer::singleShot(0, box, [&closed, box] {
                    Guarded([] { throw Exception(QStringLiteral("inner")); });
                    closed << box->text();
                    box->button(QMessageBox::Ok)->click();
                });
            } else {
                closed << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        Guarded([] { throw Exception(QStringLiteral("outer")); });
        QCOMPARE(answerer.Texts(), (QStringList{"outer.", "inner."}));
        QCOMPARE(closed, (QStringList{"inner.", "outer."}));
    }
};

VANTREL_TEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
