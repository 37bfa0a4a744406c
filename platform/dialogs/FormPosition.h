#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

/// Where a window of outer size `size` opens when centred over the outer rectangle `mainForm`: the
/// halves of the differences truncate toward zero, and a negative coordinate becomes 0.
QPoint MainFormCenter(const QRect& mainForm, const QSize& size);

/// Moves a window that is about to be shown to MainFormCenter over the application's main form;
/// without one, the window system places it. A window's frame is known only once it is shown, so
/// the main form's frame margins stand in for the window's own.
void PlaceAtMainFormCenter(QWidget& window);
