#pragma once

/// Chooses X11 where the user chose no window system and an X server is there.
///
/// In a Wayland session with XWayland (DISPLAY set beside WAYLAND_DISPLAY), Qt would otherwise run
/// natively on Wayland, where a program may not place its windows: the port dialog would not open at
/// its place, the boxes not centred, and the fixed windows would get buttons to maximise. Through
/// XWayland every placement and frame holds as on an X11 desktop. A user who names a platform
/// (QT_QPA_PLATFORM, or -platform among the arguments) gets that one; without DISPLAY, Qt chooses.
///
/// Call at the very start of the program, before the application object exists.
void PreferX11(int argc, char* argv[]);
