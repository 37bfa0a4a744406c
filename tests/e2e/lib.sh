# Shared by the end-to-end scripts: an X server of the test's own, the real program in it, and
# clean-up of exactly what the script started.
set -euo pipefail

WORK=$(mktemp -d)
# The program, the window managers and the tools keep their settings and caches in here.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_CACHE_HOME="$WORK/home/.cache"
export XDG_DATA_HOME="$WORK/home/.local/share" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
PIDS=()
source "$(dirname "${BASH_SOURCE[0]}")/../support/started.sh"
cleanup() {
  # Until they have ended, they may still write into the folder.
  end_started PIDS
  rm -rf "$WORK"
}
trap cleanup EXIT

# A failure shows what the program and the X server said, since the folder holding their logs goes.
fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "$WORK/server.log" "$WORK/xvfb.log"; do
    [ -s "$log" ] && { echo "--- ${log##*/}:" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

# Starts an X server of this test's own, with the screen $1 (WIDTHxHEIGHTxDEPTH, 1280x1024x24 unless
# given), and exports DISPLAY.
start_x() {
  xvfb_start "$WORK" "${1:-1280x1024x24}" PIDS || fail "Xvfb did not start"
  export DISPLAY=$XVFB_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

# Starts the window manager $1 (none, openbox or xfwm4) on the display and waits until it runs.
start_wm() {
  WM=$1
  case $1 in
    none) return 0 ;;
    openbox) openbox --sm-disable >"$WORK/wm.log" 2>&1 & PIDS+=($!) ;;
    xfwm4)
      # It takes its settings from the settings daemon on the display's session bus, started here
      # before it, so that the bus need not start one.
      /usr/lib/*/xfce4/xfconf/xfconfd >"$WORK/settings.log" 2>&1 &
      PIDS+=($!)
      for _ in $(seq 100); do
        dbus-send --session --print-reply --reply-timeout=500 \
          --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.xfce.Xfconf 2>/dev/null \
          | grep -q 'boolean true' && break
        sleep 0.05
      done
      NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$WORK/wm.log" 2>&1 &
      PIDS+=($!) ;;
    *) fail "no such window manager: $1" ;;
  esac
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "$1 did not start: $(cat "$WORK/wm.log")"
}

# Starts the program under test ($VANTREL_SERVER, or the path given) and waits for its main window;
# sets SERVER_PID and WINDOW. A program that ends before its window appears fails the test at once.
start_server() {
  "${1:-$VANTREL_SERVER}" >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  local deadline=$((SECONDS + 20)) status=0
  until WINDOW=$(wait_window '^Vantrel Server' 1); do
    if ! alive; then
      wait "$SERVER_PID" || status=$?
      fail "the program ended with status $status before its main window appeared"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "the main window did not appear"
  done
  xdotool windowfocus --sync "$WINDOW"
}

alive() { kill -0 "$SERVER_PID" 2>/dev/null; }

# Waits until a visible window whose name matches appears; prints its id.
# xdotool's own --sync gives up when a window closes while it searches (BadWindow), so poll instead.
wait_window() {
  local deadline=$((SECONDS + ${2:-10})) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Milliseconds on the system clock, for spans between two moments of a script.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A client that connects to a port of 127.0.0.1 and copies what it receives to its output until the
# connection ends: "${TCP_READER[@]}" PORT, under timeout, whose PID is then the client's.
TCP_READER=(bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && cat <&3' _)

# Leaves the port dialog $1 with its Cancel button, as a person does with the keys; prints the id of
# the box that follows.
cancel_port_dialog() {
  xdotool windowfocus --sync "$1"
  xdotool key Tab Tab Return
  wait_window '^Error$'
}

# The bus programs (D-Bus, the accessibility bus) running for this test's home, one PID a line, but
# for the display's own bus and what it started, which end with the display; those that a bus starts
# on its own leave their parent and live on beside init.
bus_programs() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/} pid=${pid%/environ}
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) =~ ^(dbus-|at-spi) ]] || continue
    [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "${XVFB_BUS_PID:-}" ] && continue
    grep -qzx "HOME=$HOME" "$environ" 2>/dev/null && echo "$pid"
  done
}

# Ends the program with a close request from the window system ($WMCLOSE); it must end, with status 0.
close_server() {
  "$WMCLOSE" "$WINDOW"
  for _ in $(seq 100); do alive || break; sleep 0.05; done
  alive && fail "a close request did not end the program"
  wait "$SERVER_PID" || fail "the program ended with status $?"
}

# Copies the program to $WORK/program/VantrelSrv with the help file that halibut makes of the source
# $1 beside it, where F1 finds it.
program_with_help() {
  mkdir -p "$WORK/program/Help"
  cp "$VANTREL_SERVER" "$WORK/program/VantrelSrv"
  halibut --winhelp="$WORK/program/Help/Vantrel.hlp" "$1" || fail "halibut could not compile $1"
}

# What a screen reader sees, read through AT-SPI: "${ATSPI[@]}" COMMAND (atspi.py says which).
ATSPI=(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi.py")

# Switches accessibility on for the display's session bus, as a screen reader does; the accessibility
# bus it then starts ends with the display's bus.
switch_on_accessibility() {
  # The accessibility bus keeps its settings in memory, not in a settings database of the home.
  export GSETTINGS_BACKEND=memory
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null || fail "accessibility could not be switched on"
}

# A screenshot of the whole screen as PNG.
screenshot() { xwd -root -silent | convert xwd:- "$1"; }

# Whether something listens on TCP port $1.
listening() { ss -Hltn "sport = :$1" | grep -q LISTEN; }

# How many connections wait unaccepted in the backlog of the listener on port $1.
backlog() { ss -Hltn "sport = :$1" | awk '{print $2; exit}'; }

# Waits until $2 clients are connected to port $1 and $3 of them (none by default) still wait in its
# backlog: the program has accepted the others, and sleeps in the first one's pause.
wait_accepted() {
  local _
  for _ in $(seq 400); do
    [ "$(ss -Htn state established "dport = :$1" | wc -l)" -eq "$2" ] && [ "$(backlog "$1")" -eq "${3:-0}" ] && return 0
    sleep 0.025
  done
  return 1
}

# Waits until the clipboard holds $1, as a copy just asked for arrives; prints what it held last
# when it never does.
clipboard_becomes() {
  local _ held=
  for _ in $(seq 100); do
    held=$(timeout 5 xclip -selection clipboard -o 2>/dev/null) && [ "$held" = "$1" ] && return 0
    sleep 0.05
  done
  echo "$held"
  return 1
}

# A TCP port nothing listens on now; prints it.
free_port() {
  # Below the range that connections take their own ports from: another test's thousands of
  # clients would otherwise hold the port chosen, and listening on it would fail.
  local candidate first
  read -r first _ </proc/sys/net/ipv4/ip_local_port_range
  for candidate in $(shuf -i 10000-$((first - 1)) -n 20); do
    listening "$candidate" || { echo "$candidate"; return 0; }
  done
  fail "no free port found"
}

# Starts serving as a person does: Start, port $1 typed into the port dialog (which must open at its
# design place and size; under a window manager, which places the frame, at its design size), file $2
# chosen in the open-file dialog; returns once the port listens.
start_serving() {
  xdotool windowfocus --sync "$WINDOW"
  # Real key events: sent to the window, the rest of the keystroke would type into the dialog
  # that the press has opened.
  xdotool key alt+s
  local dialog files geometry
  dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog"
  geometry=$(xdotool getwindowgeometry "$dialog" | awk '/Position:/ {p = $2} /Geometry:/ {g = $2} END {print p, g}')
  [[ $geometry == "270,141 251x91" || (${WM:-none} != none && $geometry == *" 251x91") ]] || fail "the port dialog is at and of '$geometry', not its design place and size"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$1"
  xdotool key Tab Return
  files=$(wait_window '^Open$') || fail "the open-file dialog did not appear"
  xdotool windowfocus --sync "$files"
  xdotool type --delay 10 "$2"
  xdotool key Return
  for _ in $(seq 100); do listening "$1" && return 0; sleep 0.05; done
  fail "nothing listens on port $1 after Start"
}
