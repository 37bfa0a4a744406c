/*
 * Writes the application's desktop-file name as UTF-8 into two X11 window properties, whose atoms
 * are looked up by name.
 */
#include "DesktopIdentity.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Waits for the server's reply, which the caller must release with free(); a failed request gives
// XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const QByteArray& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, name.size(), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

void PublishDesktopFileName(QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray name = QGuiApplication::desktopFileName().toUtf8();
    if (!x11 || name.isEmpty()) return;
    xcb_connection_t* connection = x11->connection();
    // winId() creates the native window if there is none yet, so the properties can be set before
    // it is shown.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t text = Atom(connection, "UTF8_STRING");
    for (const QByteArray property : {"_KDE_NET_WM_DESKTOP_FILE", "_GTK_APPLICATION_ID"})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, property), text, 8,
                            static_cast<std::uint32_t>(name.size()), name.constData());
    // Requests are buffered, so without this they could reach the server late.
    xcb_flush(connection);
}
