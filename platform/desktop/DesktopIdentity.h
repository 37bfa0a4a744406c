#pragma once

class QWidget;

/// Publishes on `window` the desktop-file name of the application (QGuiApplication's
/// desktopFileName) where X11 desktops look for it: KDE Plasma in _KDE_NET_WM_DESKTOP_FILE and
/// GNOME Shell in _GTK_APPLICATION_ID. A desktop that finds the program's desktop entry by it
/// names the window's task after the entry. Does nothing on other window systems, where Qt
/// passes the name on itself, and for a program without a desktop-file name.
void PublishDesktopFileName(QWidget& window);
