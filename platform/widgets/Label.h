#pragma once

#include <QLabel>
#include <QStringList>

/// A label whose size follows its text whenever the caption or the font changes; the left and top
/// edges stay. Lines end at CR LF, or at a CR or LF alone; "&" marks a mnemonic and "&&" shows one
/// "&"; tabs are expanded; there is no word wrapping. The height is the number of lines times the
/// font's line height, an empty text counting as one line. The width is that of the widest line,
/// bounded by the minimum and maximum width: a line wider than the maximum is cut off at the right
/// edge. The label is opaque on its background role and draws its text in the window-text colour,
/// whatever its parent's colours.
///
/// Change the text through SetCaption: QLabel::setText does not measure.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    /// Replaces the text, resizes to fit it and repaints at once. The current text changes nothing.
    void SetCaption(const QString& caption);

    /// The lines a caption is drawn as.
    static QStringList Lines(const QString& caption);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
