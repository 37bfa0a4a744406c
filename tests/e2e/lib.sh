# Shared by the end-to-end scripts: an X server of the test's own, the real program in it, and
# clean-up of exactly what the script started.
set -euo pipefail

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display number and exports DISPLAY.
start_x() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$WORK/display")"
  export QT_QPA_PLATFORM=xcb
}

# Starts the program under test ($VANTREL_SERVER, or the path given) and waits for its main window;
# sets SERVER_PID and WINDOW.
start_server() {
  "${1:-$VANTREL_SERVER}" >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vantrel Server' | head -1) \
    || fail "the main window did not appear"
  xdotool windowfocus --sync "$WINDOW"
}

alive() { kill -0 "$SERVER_PID" 2>/dev/null; }

# Waits until a visible window whose name matches appears; prints its id.
wait_window() { timeout "${2:-10}" xdotool search --sync --onlyvisible --name "$1" | head -1; }

# A screenshot of the whole screen as PNG.
screenshot() { xwd -root -silent | convert xwd:- "$1"; }
