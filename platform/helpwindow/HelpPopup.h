#pragma once

#include <QFrame>
#include <QUrl>

#include <functional>

class QTextBrowser;
class QTextDocument;

/// A popup topic: a small window over the text that closes on a click (a click on one of its
/// hotspots follows it first) or on Escape, and whenever it loses the input, as popups do.
class THelpPopup : public QFrame {
    Q_OBJECT
public:
    using FollowHandler = std::function<void(const QUrl&)>;

    THelpPopup(QWidget* parent, FollowHandler follow);

    /// The document to show; the popup owns it from here on.
    QTextDocument* Document() const;
    /// Shows the popup with its top left corner at `globalPosition`, as wide as the text needs up
    /// to `maxWidth`, kept on the screen.
    void ShowAt(const QPoint& globalPosition, int maxWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The popup's size for its text, at most `maxWidth` wide.
    QSize SizeFor(int maxWidth) const;

    QTextBrowser* text_;
    FollowHandler follow_;
};
