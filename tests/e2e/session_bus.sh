#!/usr/bin/env bash
# The session bus: with none given, the program starts none (no dbus-launch, no dbus-daemon, nothing
# written in the home), even with dbus-launch installed; a bus given by its address or at its standard
# place in the runtime folder is the one the program joins.
WMCLOSE=$1
source "$(dirname "$0")/lib.sh"
command -v dbus-launch >/dev/null || fail "dbus-launch (dbus-x11) is not installed: the case without a bus proves nothing"
start_x

# The names on the bus at $1 that the process $2 holds.
names_of() {
  local name
  for name in $(dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames \
    | grep -o '":[0-9.]*"' | tr -d '"'); do
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | grep -qw "uint32 $2" && echo "$name"
  done
}

# Starts a bus listening at $1; sets BUS_PID.
start_bus() {
  dbus-daemon --session --nofork --address="$1" >"$WORK/bus.log" 2>&1 &
  BUS_PID=$!
  PIDS+=("$BUS_PID")
  for _ in $(seq 100); do dbus-send --bus="$1" --dest=org.freedesktop.DBus / org.freedesktop.DBus.Peer.Ping 2>/dev/null && return 0; sleep 0.05; done
  fail "the test's bus did not start"
}

# No bus given: the window works (the Help menu asks the accessibility bridge and the theme for the
# bus), and once the program has ended, nothing of D-Bus is left or written.
unset DBUS_SESSION_BUS_ADDRESS
start_server
xdotool key --window "$WINDOW" F1
wait_window '^Help$' >/dev/null || fail "F1 did not open the help viewer's window"
close_server
left=$(bus_programs)
if [ -n "$left" ]; then
  ps -o pid,args -p "${left//$'\n'/,}" >&2
  kill $left 2>/dev/null
  fail "the program started bus programs that outlived it"
fi
[ -e "$HOME/.dbus" ] && fail "the program wrote $(find "$HOME/.dbus" -type f)"

# A bus given by its address, then one at the standard place: the program is on it while it runs.
for address in "unix:path=$WORK/given-bus" "unix:path=$XDG_RUNTIME_DIR/bus"; do
  start_bus "$address"
  if [[ $address == *"$XDG_RUNTIME_DIR"* ]]; then unset DBUS_SESSION_BUS_ADDRESS; else export DBUS_SESSION_BUS_ADDRESS=$address; fi
  start_server
  joined=
  for _ in $(seq 100); do joined=$(names_of "$address" "$SERVER_PID") && [ -n "$joined" ] && break; sleep 0.05; done
  [ -n "$joined" ] || fail "the program did not join the bus at $address"
  close_server
  kill "$BUS_PID" && wait "$BUS_PID" 2>/dev/null || true
done
[ -e "$HOME/.dbus" ] && fail "a run with a bus wrote $(find "$HOME/.dbus" -type f)"
echo "no bus given: none started, nothing written; a given bus and the standard one joined"
