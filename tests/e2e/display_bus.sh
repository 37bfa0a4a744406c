#!/usr/bin/env bash
# The X server a test starts comes with a session bus of its own, as on a desktop, and everything on
# it ends with the test: the program shown under the window manager $1 (none, openbox or xfwm4 with
# its settings service), a service the bus starts on demand (the accessibility bus, where it is
# installed), then the test's own processes ended; afterwards no process is left in the bus's group
# or on its address, and the home holds no autolaunched bus (.dbus).
WM=$1
source "$(dirname "$0")/lib.sh"
start_x
start_wm "$WM"
bus=${DBUS_SESSION_BUS_ADDRESS:-}
[ -n "$bus" ] || fail "the X server came without a session bus"
bus_pid=$XVFB_BUS_PID
dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null ||
    fail "the session bus $bus does not answer"

start_server
dbus-send --session --print-reply --reply-timeout=5000 --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >"$WORK/a11y" 2>&1 || true
on_demand=$(started_group_members "$bus_pid" | grep -vcx "$bus_pid") || true
echo "the bus's group holds $on_demand processes it started on demand"

# The processes on the bus's address, by what their environment says; the search's own commands
# run without it.
on_bus() (
    unset DBUS_SESSION_BUS_ADDRESS
    for environ in /proc/[0-9]*/environ; do
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$bus" &&
            basename "$(dirname "$environ")"
    done || true
)
[ -n "$(on_bus)" ] || fail "no process found on the bus's address"

end_started PIDS
PIDS=()
left=$(started_group_members "$bus_pid")
[ -z "$left" ] || fail "left in the bus's process group: $(for pid in $left; do ps -o pid=,args= -p "$pid"; done)"
left=$(on_bus)
[ -z "$left" ] || fail "left on the bus's address: $(for pid in $left; do ps -o pid=,args= -p "$pid"; done)"
[ ! -e "$HOME/.dbus" ] || fail "a bus was autolaunched: $(find "$HOME/.dbus")"
echo "the display's bus and what it started ended with the test"
