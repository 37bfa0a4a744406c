#include "FormPosition.h"

#include "Application.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

/// The frame a window not yet shown will get: the main form's stands in for its own.
QMargins ExpectedFrame(const QWidget* mainForm) {
    const QWindow* handle = mainForm ? mainForm->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

/// Centres `window`, its frame included, over `area`. The window's inner rectangle is set rather than
/// its position: before it is shown Qt knows no frame for it, and would take a position that includes
/// the frame for the inner one.
void CenterOuterOver(QWidget& window, const QRect& area, const QMargins& frame) {
    const QPoint outer = CenterOver(area, window.size().grownBy(frame));
    window.setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), window.size()));
}

} // namespace

QPoint CenterOver(const QRect& area, const QSize& size) {
    // Integer division truncates toward zero, as the placement rule wants.
    const int x = area.left() + (area.width() - size.width()) / 2;
    const int y = area.top() + (area.height() - size.height()) / 2;
    return {std::max(x, 0), std::max(y, 0)};
}

void PlaceAtMainFormCenter(QWidget& window) {
    const QWidget* mainForm = Application->MainForm();
    if (!mainForm) return;
    CenterOuterOver(window, mainForm->frameGeometry(), ExpectedFrame(mainForm));
}

void PlaceAtScreenCenter(QWidget& window) {
    const QWidget* mainForm = Application->MainForm();
    const QScreen* screen = mainForm ? mainForm->screen() : window.screen();
    if (!screen) return;
    CenterOuterOver(window, screen->geometry(), ExpectedFrame(mainForm));
}
