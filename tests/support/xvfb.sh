# An X server for one test, shared by the end-to-end and install scripts.
#
# Xvfb picks a free display number itself (-displayfd). It never resets when its last client leaves
# (-noreset): the polls of the scripts connect and leave all the time, and a reset closes every
# connection still being set up, so a program starting at that moment could not connect. The server
# counts as started once a client has been answered on its display, not when it has printed the
# number; one that ends or stays silent is reported with its log and the X sockets of the machine,
# and started once more.
#
# Each server gets a session bus of its own, as a desktop session has, so that no program on the
# display starts one of its own (the bus library's autolaunch would leave a dbus-daemon running and
# write ~/.dbus). The bus leads a process group of its own: what it starts on demand (the
# accessibility bus, a settings service) stays in that group and is ended with it.

source "$(dirname "${BASH_SOURCE[0]}")/started.sh"

# xvfb_start FOLDER SCREEN PIDS-ARRAY: logs into FOLDER/xvfb.log, appends the server's PID to the
# named array as soon as it runs, and sets XVFB_DISPLAY (":N") and XVFB_PID; then starts the
# display's session bus, appends its PID, sets XVFB_BUS_PID and exports DBUS_SESSION_BUS_ADDRESS.
# Returns 1 after three failed starts or when the bus does not start.
xvfb_start() {
  local folder=$1 screen=$2 attempt
  local -n xvfb_pids=$3
  for attempt in 1 2 3; do
    rm -f "$folder/display"
    Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    local pid=$!
    xvfb_pids+=("$pid")
    if xvfb_answers "$folder" "$pid"; then
      XVFB_PID=$pid
      xvfb_bus "$folder" xvfb_pids
      return
    fi
    {
      echo "note: Xvfb start $attempt of 3 failed: $XVFB_FAILURE"
      sed 's/^/  xvfb.log: /' "$folder/xvfb.log"
      echo "  X sockets: $(ls /tmp/.X11-unix 2>/dev/null | tr '\n' ' ')"
    } >&2
    local silent=("$pid")
    end_started silent
    unset 'xvfb_pids[-1]'
  done
  return 1
}

# Waits up to 15 s for the server PID started into FOLDER to answer a client on its display.
xvfb_answers() {
  local folder=$1 pid=$2 deadline=$((SECONDS + 15)) status=0
  XVFB_DISPLAY=
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || status=$?
      XVFB_FAILURE="it ended with status $status"
      return 1
    fi
    if grep -qx '[0-9]\+' "$folder/display" 2>/dev/null; then
      XVFB_DISPLAY=":$(cat "$folder/display")"
      DISPLAY=$XVFB_DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && return 0
    fi
    sleep 0.05
  done
  XVFB_FAILURE="no answer on display '${XVFB_DISPLAY:-none}' within 15 s"
  return 1
}

# xvfb_bus FOLDER PIDS-ARRAY: a session bus in a session and process group of its own, logged into
# FOLDER/bus.log; its PID goes into the array and XVFB_BUS_PID, its address into
# DBUS_SESSION_BUS_ADDRESS.
xvfb_bus() {
  local folder=$1 _
  local -n bus_pids=$2
  rm -f "$folder/bus"
  setsid dbus-daemon --session --nofork --print-address=3 3>"$folder/bus" >"$folder/bus.log" 2>&1 &
  XVFB_BUS_PID=$!
  bus_pids+=("$XVFB_BUS_PID")
  for _ in $(seq 200); do
    [ -s "$folder/bus" ] && break
    kill -0 "$XVFB_BUS_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$folder/bus" ] || { echo "note: the session bus did not start: $(cat "$folder/bus.log")" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$folder/bus")
}
