/*
 * Sends Alt+G to real windows and counts the clicked signals of buttons whose text marks G. In the
 * data-driven test each row carries a function that builds its button, so one check covers a plain
 * window, a dialog form and a message box. That test counts right after the key. The other two
 * tests wait first, so that a late click would be counted as well.
 */
#include "BitBtn.h"
#include "DialogForm.h"
#include "TestMain.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

/// Access keys press their buttons within the key press, on every kind of window the program
/// shows, while a key shared by two buttons only moves the focus.
class AccessKeysTest : public QObject {
    Q_OBJECT

    using Build = std::function<QAbstractButton*(QWidget& window)>;

private slots:
    void pressAtOnce_data() {
        QTest::addColumn<Build>("build");
        QTest::newRow("push button of a window")
            << Build([](QWidget& window) { return new QPushButton(QStringLiteral("&Go"), &window); });
        QTest::newRow("bitmap button of a dialog form") << Build([](QWidget& window) {
            auto* form = new TDialogForm(&window);
            auto* button = new TBitBtn(form);
            button->setText(QStringLiteral("&Go"));
            form->show();
            return button;
        });
        // The box is shown with show(), not exec(), so the function can return its button while
        // the box stays open.
        QTest::newRow("button of a message box") << Build([](QWidget& window) {
            auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Box"), QStringLiteral("Text"),
                                        QMessageBox::NoButton, &window);
            QAbstractButton* button = box->addButton(QStringLiteral("&Go"), QMessageBox::AcceptRole);
            box->show();
            return button;
        });
    }
    void pressAtOnce() {
        QFETCH(Build, build);
        QWidget window;
        QAbstractButton* button = build(window);
        window.show();
        // The button may sit in a form or box of its own rather than in `window`; the key has to
        // go to the window that holds it.
        QWidget* shown = button->window();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // The key goes to the window, not to the button, so only the access key can lead to the
        // click.
        QTest::keyClick(shown->windowHandle(), Qt::Key_G, Qt::AltModifier);
        QCOMPARE(clicks.count(), 1); // no event loop ran in between
    }

    void sharedKeyOnlyMovesTheFocus() {
        QWidget window;
        auto* go = new QPushButton(QStringLiteral("&Go"), &window);
        auto* gone = new QPushButton(QStringLiteral("&Gone"), &window);
        // Both buttons start at the same place; this moves the second one clear of the first.
        gone->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy goClicks(go, &QAbstractButton::clicked), goneClicks(gone, &QAbstractButton::clicked);
        QTest::keyClick(window.windowHandle(), Qt::Key_G, Qt::AltModifier);
        QTest::qWait(200); // longer than Qt's shown click would take
        QCOMPARE(goClicks.count() + goneClicks.count(), 0);
        // Which of the two gets the focus is left open.
        QVERIFY(go->hasFocus() || gone->hasFocus());
    }

    void disabledButtonStaysUnpressed() {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("&Go"), &window);
        button->setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(window.windowHandle(), Qt::Key_G, Qt::AltModifier);
        // Gives a delayed click time to arrive, so that a count of zero means something.
        QTest::qWait(200);
        QCOMPARE(clicks.count(), 0);
    }
};

VANTREL_TEST_MAIN(AccessKeysTest)
#include "tst_accesskeys.moc"
