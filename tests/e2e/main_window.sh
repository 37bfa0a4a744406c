#!/usr/bin/env bash
# The real program under Xvfb: start-up, what desktops read to name it after its desktop entry,
# F1 without a help file, Alt+F4 and File > Exit doing nothing, and a close request from the
# window system ending it with exit code 0.
WMCLOSE=$1
source "$(dirname "$0")/lib.sh"
start_x
start_server

name=$(xdotool getwindowname "$WINDOW")
[ "$name" = "Vantrel Server V.$VANTREL_VERSION" ] || fail "caption is '$name'"

# Docks and task switchers find the desktop entry by its file name or by the window class that
# its StartupWMClass names, and a taskbar button shows the icon name: the entry's Name.
entry="$(dirname "$0")/../../packaging/vantrel-server.desktop.in"
entry_value() { sed -n "s/^$1=//p" "$entry"; }
property() { xprop -id "$WINDOW" "$1" | sed -n 's/^[^=]*= //p'; }
[ "$(property _KDE_NET_WM_DESKTOP_FILE)" = '"vantrel-server"' ] || fail "desktop file is $(property _KDE_NET_WM_DESKTOP_FILE)"
[ "$(property _GTK_APPLICATION_ID)" = '"vantrel-server"' ] || fail "application id is $(property _GTK_APPLICATION_ID)"
[ "$(property WM_CLASS)" = "\"VantrelSrv\", \"$(entry_value StartupWMClass)\"" ] \
  || fail "window class $(property WM_CLASS) does not end in the entry's StartupWMClass '$(entry_value StartupWMClass)'"
[ "$(property _NET_WM_ICON_NAME)" = "\"$(entry_value Name)\"" ] || fail "icon name is $(property _NET_WM_ICON_NAME)"

xdotool key --window "$WINDOW" F1
viewer=$(wait_window '^Help$') || fail "F1 did not open the help viewer's window"
alive || fail "the program died after F1"
xdotool windowunmap "$viewer"

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+F4
xdotool key alt+f x
# The keys are handled in order: once the About window of the next ones shows, those before it were.
xdotool key alt+h a
about=$(wait_window '^About Vantrel$') || fail "Help > About did not open after Alt+F4 and File > Exit"
alive || fail "Alt+F4 or File > Exit ended the program"
xdotool search --onlyvisible --name '^Vantrel Server' >/dev/null || fail "the main window was closed"
xdotool windowfocus --sync "$about"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^About Vantrel$' >/dev/null || break; sleep 0.05; done

close_server
echo "exit code 0 after close request"
