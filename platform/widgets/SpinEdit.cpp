#include "SpinEdit.h"

#include "Beep.h"
#include "SpinEditValue.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int buttonWidth = 15;
constexpr int frameWidth = 2;
constexpr int repeatDelayMs = 400;
constexpr int repeatIntervalMs = 100;

bool IsAcceptedCharacter(QChar c) {
    // Control characters other than carriage return pass, so that Backspace (0x08) still reaches
    // QLineEdit.
    if (c.unicode() < 0x20) return c != u'\r';
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || QLocale().decimalPoint() == c;
}

// A key with Ctrl held is an editing command (the clipboard, undo); with Alt or Super held it types
// its character as much as without, and that character is judged as any other.
bool TypesText(const QKeyEvent& event) {
    return !event.text().isEmpty() && !(event.modifiers() & Qt::ControlModifier);
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QLineEdit(parent), upButton_(AddButton(Qt::UpArrow, 1)), downButton_(AddButton(Qt::DownArrow, -1)) {
    setTextMargins(0, 0, buttonWidth, 0);
    SetValue(0);
}

QToolButton* TSpinEdit::AddButton(Qt::ArrowType arrow, int delta) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(repeatDelayMs);
    button->setAutoRepeatInterval(repeatIntervalMs);
    connect(button, &QToolButton::pressed, this, &TSpinEdit::FocusFromButton);
    // A held button emits clicked repeatedly, first after 400 ms and then every 100 ms, and each
    // one is a step.
    connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    return button;
}

int TSpinEdit::Value() const {
    return SpinEditValue(text(), minValue_);
}

void TSpinEdit::SetValue(qint64 value) {
    setText(QString::number(CheckValue(value)));
}

qint64 TSpinEdit::CheckValue(qint64 value) const {
    // Equal bounds mean no limit: with both at 0 a value of 500 is kept, while bounds of 1 and 10
    // make it 10.
    if (maxValue_ == minValue_) return value;
    return std::clamp<qint64>(value, minValue_, maxValue_);
}

void TSpinEdit::Step(int delta) {
    // Widened to 64 bits before adding, so a step up from 2147483647 cannot overflow.
    SetValue(qint64{Value()} + delta);
}

// Pressing an arrow button puts the focus into the field, as a click elsewhere on it would.
void TSpinEdit::FocusFromButton() {
    // This reason is not a mouse one, so focusInEvent selects the whole text.
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        Step(1);
        return;
    case Qt::Key_Down:
        Step(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MessageBeep();
        return;
    case Qt::Key_Escape:
        // Taken here so that the dialog around the field does not cancel.
        return;
    }
    if (TypesText(*event) && !IsAcceptedCharacter(event->text().front())) {
        MessageBeep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason) selectAll();
}

// Only a move of the focus within the window clamps: not a context menu, not a switch of windows.
void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        const int value = Value();
        // A number within the bounds is left as typed, so "+5" keeps its sign.
        if (CheckValue(value) != value) SetValue(value);
    }
    QLineEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int x = width() - frameWidth - buttonWidth;
    const int innerHeight = height() - 2 * frameWidth;
    // The lower button gets the odd pixel: a height of 21 leaves 17 inside the frame, split into 8
    // and 9.
    const int upHeight = innerHeight / 2;
    upButton_->setGeometry(x, frameWidth, buttonWidth, upHeight);
    downButton_->setGeometry(x, frameWidth + upHeight, buttonWidth, innerHeight - upHeight);
}
