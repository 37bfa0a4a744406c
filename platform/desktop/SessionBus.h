#pragma once

/// Keeps the program off a session bus that nobody gave it.
///
/// With no bus named in DBUS_SESSION_BUS_ADDRESS and none at its standard place
/// ($XDG_RUNTIME_DIR/bus), the D-Bus library would start one for the program (dbus-launch and a
/// dbus-daemon that outlive it, and a file in the home). Then the address is set to one that cannot
/// be reached, so that what asks for the bus (the accessibility bridge, the desktop's theme) finds
/// none at once. A given bus is left as it is: a screen reader reaches the program on it.
///
/// Call at the very start of the program, before the application object exists.
void StartNoSessionBus();
