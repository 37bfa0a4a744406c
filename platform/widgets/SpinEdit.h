#pragma once

#include <QLineEdit>

class QToolButton;

/// A numeric text field with a pair of small up/down arrow buttons at its right edge. The text is
/// free: Value reads it by the port rule (SpinEditValue), so it may hold no number at all, and only
/// losing the focus or a step brings a number back within MinValue..MaxValue. The bounds apply
/// once MaxValue differs from MinValue (both 0 at creation).
class TSpinEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Value READ Value WRITE SetValue)
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }

    /// The text read as a number, MinValue when it is none.
    int Value() const;
    /// Shows `value` clamped to the bounds.
    void SetValue(qint64 value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qint64 CheckValue(qint64 value) const;
    void Step(int delta);
    void FocusFromButton();
    QToolButton* AddButton(Qt::ArrowType arrow, int delta);

    int minValue_ = 0;
    int maxValue_ = 0;
    QToolButton* upButton_; // children, owned through Qt's parent link
    QToolButton* downButton_;
};
