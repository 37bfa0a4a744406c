#include "FormPosition.h"

#include "Application.h"

#include <QMargins>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QPoint MainFormCenter(const QRect& mainForm, const QSize& size) {
    // Integer division truncates toward zero, as the placement rule wants.
    const int x = mainForm.left() + (mainForm.width() - size.width()) / 2;
    const int y = mainForm.top() + (mainForm.height() - size.height()) / 2;
    return {std::max(x, 0), std::max(y, 0)};
}

void PlaceAtMainFormCenter(QWidget& window) {
    const QWidget* mainForm = Application->MainForm();
    if (!mainForm) return;
    const QMargins frame = mainForm->windowHandle() ? mainForm->windowHandle()->frameMargins() : QMargins();
    const QSize outer = window.size().grownBy(frame);
    window.move(MainFormCenter(mainForm->frameGeometry(), outer));
}
