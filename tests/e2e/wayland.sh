#!/usr/bin/env bash
# A Wayland session (weston's headless backend with XWayland): with no platform chosen the program
# runs through XWayland, its main window an X window there, so that its placements hold; a user who
# chooses Wayland (QT_QPA_PLATFORM or -platform) or has no X server gets the native platform, on which
# the program runs and ends on a termination request.
source "$(dirname "$0")/lib.sh"
command -v weston >/dev/null || fail "weston is not installed"

weston --backend=headless-backend.so --xwayland --socket=wayland-test --width=1280 --height=1024 \
  --idle-time=0 >"$WORK/weston.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 200); do grep -q 'xserver listening on display' "$WORK/weston.log" && break; sleep 0.05; done
xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log")
[ -n "$xdisplay" ] || fail "weston did not start XWayland: $(tail -5 "$WORK/weston.log")"
export WAYLAND_DISPLAY=wayland-test XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM

# Waits until the program has loaded a platform plugin; prints the one it loaded. Only a loaded
# plugin has code mapped: Qt maps the others' files for a moment to read their metadata.
platform_of_server() {
  local _ loaded
  for _ in $(seq 200); do
    loaded=$(awk '$2 ~ /x/ && $6 ~ /platforms\/libq[a-z-]*\.so$/ { sub(/.*\//, "platforms/", $6); print $6; exit }' \
      "/proc/$SERVER_PID/maps" 2>/dev/null)
    [ -n "$loaded" ] && { echo "$loaded"; return 0; }
    alive || return 1
    sleep 0.05
  done
}

# Starts the program with the environment and arguments given, on the Wayland session, expecting the
# platform plugin $1; ends it with a termination request.
run_on() {
  local expected=$1 loaded status=0
  shift
  env "$@" >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  loaded=$(platform_of_server) || fail "$*: the program ended: $(cat "$WORK/server.log")"
  [[ $loaded == *"$expected"* ]] || fail "$*: the program runs on $loaded, not $expected"
  if [ "$expected" = xcb ]; then
    DISPLAY=$xdisplay wait_window '^Vantrel Server' 20 >/dev/null || fail "$*: no main window on XWayland"
  fi
  sleep_until_idle
  kill -TERM "$SERVER_PID"
  wait "$SERVER_PID" || status=$?
  [ "$status" -eq $((128 + 15)) ] || fail "$*: a termination request ended the program with status $status"
  echo "$*: $loaded"
}

# The program has shown its window and waits for input: its main thread sleeps in the event loop.
sleep_until_idle() {
  local _
  for _ in $(seq 100); do
    [ "$(awk '{print $3}' "/proc/$SERVER_PID/stat" 2>/dev/null)" = S ] && return 0
    sleep 0.05
  done
}

run_on xcb DISPLAY="$xdisplay" "$VANTREL_SERVER"
run_on wayland DISPLAY="$xdisplay" QT_QPA_PLATFORM=wayland "$VANTREL_SERVER"
run_on wayland DISPLAY="$xdisplay" "$VANTREL_SERVER" -platform wayland
run_on wayland -u DISPLAY "$VANTREL_SERVER"
