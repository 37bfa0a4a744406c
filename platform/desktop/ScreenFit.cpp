#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QMargins FrameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

/// The window's own frame once shown, else that of another shown window of the program.
QMargins ExpectedFrame(const QWidget& window) {
    if (window.isVisible()) return FrameMargins(window);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->isWindow()) return FrameMargins(*other);
    return {};
}

/// Shrinks and moves the window by the frame given.
void Fit(QWidget& window, const QMargins& frame) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // At a fractional scale the frame's margins are rounded to whole units: one more keeps it all in.
    const qreal ratio = window.devicePixelRatioF();
    const QSize rounding = ratio == std::floor(ratio) ? QSize(0, 0) : QSize(1, 1);
    const QSize room = (area.size().shrunkBy(frame) - rounding).expandedTo(QSize(1, 1));
    if (QLayout* layout = window.layout()) layout->activate(); // the minimum its parts ask for
    if (window.width() > room.width() || window.height() > room.height()) {
        // A minimum of its own keeps the layout from holding the window at the minimum of its parts.
        if (window.minimumWidth() > room.width() || window.minimumHeight() > room.height())
            window.setMinimumSize(window.minimumSize().boundedTo(room));
        window.resize(window.size().boundedTo(room));
    }
    const QRect outer = window.geometry().marginsAdded(frame);
    if (area.contains(outer)) return;
    const int left =
        std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() - outer.width() + 1));
    const int top =
        std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() - outer.height() + 1));
    window.move(left, top); // the frame's top-left corner
}

/// A window manager places a window, and tells its frame, only once it is mapped; some place it at
/// a spot of their choosing that leaves part of it off the screen. The first move after the window
/// shows is that placement: the window is fitted once more there, by its real frame.
class TPlacementWatch final : public QObject {
public:
    explicit TPlacementWatch(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            deleteLater();
        } else if (event->type() == QEvent::Move && window_.isVisible()) {
            window_.removeEventFilter(this);
            deleteLater();
            Fit(window_, FrameMargins(window_));
        }
        return false;
    }

private:
    QWidget& window_; // the parent
};

} // namespace

void FitToScreen(QWidget& window) {
    Fit(window, ExpectedFrame(window));
    if (!window.isVisible()) window.installEventFilter(new TPlacementWatch(window));
}
