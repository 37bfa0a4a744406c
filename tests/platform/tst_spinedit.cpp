#include "BeepCounter.h"
#include "SpinEdit.h"
#include "SpinEditValue.h"
#include "TestMain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

/// The port field on its own, in a window with one other field to move the focus to.
class SpinEditTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void portRule_data();
    void portRule();
    void typedCharacters_data();
    void typedCharacters();
    void heldModifiers_data();
    void heldModifiers();
    void pastedTextIsTakenAsIs();
    void stepping_data();
    void stepping();
    void arrowButtonsStepAndTakeTheFocus();
    void holdingAnArrowButtonRepeats();
    void focusSelectsAllExceptByMouse();

private:
    QToolButton* ArrowButton(Qt::ArrowType arrow) const;

    // Owns both fields through Qt's parent relation, so the two raw pointers below are valid only
    // from init until cleanup.
    std::unique_ptr<QWidget> window_;
    TSpinEdit* field_ = nullptr;
    QLineEdit* other_ = nullptr;
};

void SpinEditTest::init() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    field_ = new TSpinEdit;
    field_->SetMinValue(1);
    field_->SetMaxValue(65535);
    field_->SetValue(80);
    other_ = new QLineEdit;
    // Adding a widget to the window's layout makes it a child of the window, which then deletes
    // it.
    layout->addWidget(field_);
    layout->addWidget(other_);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Focus by keyboard selects the whole text; the typing and paste tests rely on that selection.
    field_->setFocus(Qt::TabFocusReason);
}

void SpinEditTest::cleanup() {
    // Deletes the fields too; the raw pointers must not be used again until init sets them anew.
    window_.reset();
}

// Returns null when the field has no button with that arrow, so callers can check for it.
QToolButton* SpinEditTest::ArrowButton(Qt::ArrowType arrow) const {
    for (QToolButton* button : field_->findChildren<QToolButton*>())
        if (button->arrowType() == arrow) return button;
    return nullptr;
}

// Each row gives a text, the number it reads as with 1 as the fallback, and the text left once the
// focus has gone. Text that is no number reads as 1 but stays as typed; a number outside the range
// becomes the nearest limit; a number inside it keeps its spelling.
void SpinEditTest::portRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("afterFocusLoss");
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();

    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("80") << "80" << 80 << "80";
    QTest::newRow("leading blanks") << " 42" << 42 << " 42";
    QTest::newRow("plus sign") << "+7" << 7 << "+7";
    QTest::newRow("negative") << "-3" << -3 << "1";
    QTest::newRow("zero") << "0" << 0 << "1";
    QTest::newRow("decimal separator") << "8.0" << 1 << "8.0";
    // Hex digits 50 are 5 * 16 = 80, which is in range, so the hex spelling stays.
    QTest::newRow("0x prefix") << "0x50" << 80 << "0x50";
    QTest::newRow("$ prefix") << "$50" << 80 << "$50";
    QTest::newRow("x prefix") << "x50" << 80 << "x50";
    QTest::newRow("upper-case hex") << "0XfF" << 255 << "0XfF";
    QTest::newRow("above 65535") << "70000" << 70000 << "65535";
    // One more than the largest int is no number at all, so it falls back to 1 and the text stays,
    // unlike 70000, which is read and then limited.
    QTest::newRow("just past 32 bits") << "2147483648" << 1 << "2147483648";
    QTest::newRow("far past 32 bits") << "99999999999" << 1 << "99999999999";
    QTest::newRow("letters") << "abc" << 1 << "abc";
    QTest::newRow("trailing letters") << "12abc" << 1 << "12abc";
    // Blanks are accepted before the number but not after it.
    QTest::newRow("trailing blank") << "42 " << 1 << "42 ";
    QTest::newRow("largest int") << "2147483647" << intMax << "65535";
    QTest::newRow("smallest int") << "-2147483648" << intMin << "1";
    QTest::newRow("below smallest int") << "-2147483649" << 1 << "-2147483649";
    QTest::newRow("largest hex") << "$7FFFFFFF" << intMax << "65535";
    // Hex stops at the largest int as well; this value must not wrap to a negative number, which
    // would turn the text into 1.
    QTest::newRow("hex past 31 bits") << "$80000000" << 1 << "$80000000";
    QTest::newRow("sign before hex") << "-$50" << 1 << "-$50";
    QTest::newRow("prefix without digits") << "0x" << 1 << "0x";
    QTest::newRow("sign without digits") << "-" << 1 << "-";
    QTest::newRow("blanks only") << "   " << 1 << "   ";
    QTest::newRow("blank after sign") << "- 3" << 1 << "- 3";
    // U+0663 is a digit in Unicode, but only ASCII digits count here.
    QTest::newRow("non-ASCII digit") << QString(QChar(0x0663)) << 1 << QString(QChar(0x0663));
    // The size of the number decides, not the count of digits, so leading zeros do not overflow.
    QTest::newRow("leading zeros") << "000000000000443" << 443 << "000000000000443";
}

void SpinEditTest::portRule() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, afterFocusLoss);

    // The free function and the field are checked with the same row, so the two cannot drift
    // apart.
    QCOMPARE(SpinEditValue(text, 1), value);
    field_->setText(text);
    QCOMPARE(field_->Value(), value);
    QTest::keyClick(field_, Qt::Key_Tab);
    // Without this check, a field that kept the focus would pass the rows whose text is not meant
    // to change.
    QVERIFY(other_->hasFocus());
    QCOMPARE(field_->text(), afterFocusLoss);
}

// The beep count equals the number of refused characters, and the text shows what the accepted
// ones left.
void SpinEditTest::typedCharacters_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");

    QTest::newRow("digits") << "0123456789"
                            << "0123456789" << 0;
    QTest::newRow("signs") << "+-"
                           << "+-" << 0;
    // Typing lets the separator in although 8.0 does not read as a number; filtering and reading
    // are separate rules.
    QTest::newRow("decimal separator") << "8.0"
                                       << "8.0" << 0;
    QTest::newRow("letters refused") << "1a2Z"
                                     << "12" << 2;
    QTest::newRow("blank refused") << "4 4"
                                   << "44" << 1;
    // Neither character is accepted, so the selected 80 is not replaced.
    QTest::newRow("hex prefix refused, selection kept") << "$x"
                                                        << "80" << 2;
    // The result looks like the starting text, but it is a typed 8 and 0 with the comma dropped;
    // the single beep tells of the refusal.
    QTest::newRow("other separator refused") << "8,0"
                                             << "80" << 1;
}

void SpinEditTest::typedCharacters() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);

    const TBeepCounter counter;
    QTest::keyClicks(field_, keys);
    QCOMPARE(field_->text(), text);
    QCOMPARE(counter.Beeps(), beeps);
}

void SpinEditTest::heldModifiers_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");

    QTest::newRow("Alt+S") << Qt::Key_S << Qt::KeyboardModifiers(Qt::AltModifier) << "80" << 1;
    QTest::newRow("Alt+Shift+X") << Qt::Key_X << (Qt::AltModifier | Qt::ShiftModifier) << "80" << 1;
    QTest::newRow("Super+S") << Qt::Key_S << Qt::KeyboardModifiers(Qt::MetaModifier) << "80" << 1;
    QTest::newRow("Alt+Super+S") << Qt::Key_S << (Qt::AltModifier | Qt::MetaModifier) << "80" << 1;
    QTest::newRow("Alt+2 types its digit") << Qt::Key_2 << Qt::KeyboardModifiers(Qt::AltModifier) << "2" << 0;
    QTest::newRow("Ctrl+S is a command, not a letter")
        << Qt::Key_S << Qt::KeyboardModifiers(Qt::ControlModifier) << "80" << 0;
}

// A held modifier does not let a refused character in: the field keeps its selected text.
void SpinEditTest::heldModifiers() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, beeps);

    const TBeepCounter counter;
    QTest::keyClick(field_, key, modifiers);
    QCOMPARE(field_->text(), text);
    QCOMPARE(counter.Beeps(), beeps);
}

// Backspace and the clipboard keys are control characters, so they pass; pasting is not filtered.
void SpinEditTest::pastedTextIsTakenAsIs() {
    // An x is refused when typed, so its arrival by paste shows that pasting goes past the filter.
    QApplication::clipboard()->setText(QStringLiteral("x5"));
    const TBeepCounter counter;
    QTest::keyClick(field_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field_->text(), QStringLiteral("x5"));
    QTest::keyClick(field_, Qt::Key_Backspace);
    QCOMPARE(field_->text(), QStringLiteral("x"));
    QCOMPARE(counter.Beeps(), 0);
}

// A step starts from the number the text reads as, 1 if there is none, and the result is limited
// to the range. So abc steps up to 2, an empty text steps down to 0 and becomes 1, and 70000 steps
// down to 69999 and becomes 65535.
void SpinEditTest::stepping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stepped");

    QTest::newRow("up") << "80" << int(Qt::Key_Up) << "81";
    QTest::newRow("down") << "80" << int(Qt::Key_Down) << "79";
    QTest::newRow("up from hex") << "$50" << int(Qt::Key_Up) << "81";
    QTest::newRow("up from no number") << "abc" << int(Qt::Key_Up) << "2";
    QTest::newRow("down from empty") << "" << int(Qt::Key_Down) << "1";
    QTest::newRow("up at the top") << "65535" << int(Qt::Key_Up) << "65535";
    QTest::newRow("down at the bottom") << "1" << int(Qt::Key_Down) << "1";
    QTest::newRow("down from above the top") << "70000" << int(Qt::Key_Down) << "65535";
    QTest::newRow("up from below the bottom") << "-50" << int(Qt::Key_Up) << "1";
    // Adding 1 to this value does not fit in an int, so the step has to reach the limit without
    // overflowing.
    QTest::newRow("up from the largest int") << "2147483647" << int(Qt::Key_Up) << "65535";
    QTest::newRow("down from the smallest int") << "-2147483648" << int(Qt::Key_Down) << "1";
}

void SpinEditTest::stepping() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, stepped);

    field_->setText(text);
    QTest::keyClick(field_, Qt::Key(key));
    QCOMPARE(field_->text(), stepped);
}

void SpinEditTest::arrowButtonsStepAndTakeTheFocus() {
    QToolButton* up = ArrowButton(Qt::UpArrow);
    QToolButton* down = ArrowButton(Qt::DownArrow);
    QVERIFY(up && down);
    // The buttons must lie inside the right half of the field, with up above down.
    QVERIFY(up->geometry().right() < field_->width() && up->geometry().left() > field_->width() / 2);
    QVERIFY(up->geometry().bottom() < down->geometry().top());

    // Takes the focus away first, so that the check below proves that the click brought it back.
    other_->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(field_->text(), QStringLiteral("81"));
    QVERIFY(field_->hasFocus());
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(field_->text(), QStringLiteral("79"));
    field_->setText(QStringLiteral("65535"));
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(field_->text(), QStringLiteral("65535"));
}

void SpinEditTest::holdingAnArrowButtonRepeats() {
    QToolButton* up = ArrowButton(Qt::UpArrow);
    QTest::mousePress(up, Qt::LeftButton);
    // One step from 80 gives 81; reaching 83 from a single press needs the button to repeat.
    QTRY_VERIFY(field_->Value() >= 83);
    QTest::mouseRelease(up, Qt::LeftButton);
    const int released = field_->Value();
    // Leaves time for a repeat that did not stop on release to change the value.
    QTest::qWait(300);
    QCOMPARE(field_->Value(), released);
}

void SpinEditTest::focusSelectsAllExceptByMouse() {
    QVERIFY(field_->hasFocus());
    QCOMPARE(field_->selectedText(), QStringLiteral("80"));

    other_->setFocus(Qt::TabFocusReason);
    field_->setFocus(Qt::OtherFocusReason);
    QCOMPARE(field_->selectedText(), QStringLiteral("80"));

    other_->setFocus(Qt::TabFocusReason);
    QTest::keyClick(other_, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(field_->hasFocus());
    QCOMPARE(field_->selectedText(), QStringLiteral("80"));

    other_->setFocus(Qt::TabFocusReason);
    // Clicks near the left edge, clear of the arrow buttons. A mouse click places the cursor, so
    // nothing may be selected.
    QTest::mouseClick(field_, Qt::LeftButton, {}, QPoint(5, field_->height() / 2));
    QVERIFY(field_->hasFocus());
    QVERIFY(!field_->hasSelectedText());
}

VANTREL_TEST_MAIN(SpinEditTest)
#include "tst_spinedit.moc"
