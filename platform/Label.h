#pragma once

#include <QLabel>

/// A one-line label whose size follows its text each time the caption is set.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    /// Replaces the text, resizes to fit it (left and top edges stay) and repaints at once.
    void SetCaption(const QString& caption);
};
