#!/usr/bin/env bash
# The real program under Xvfb while accept keeps failing (a preloaded shim makes it fail and notes
# each try): one box at a time, no try while it is open, the next one no sooner than a second after
# the one before was closed, Stop reached by the keyboard between two boxes closes the listener, and
# nothing of it is tried or shown once a new listener's failure has reached the user.
SHIM=$1
source "$(dirname "$0")/../e2e/lib.sh"
start_x
export VANTREL_ACCEPT_FAILS_WHILE="$WORK/failing"
export VANTREL_ACCEPT_TRIES="$WORK/tries"
# A sanitizer build wants its runtime first among the libraries; the shim needs none of it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
LD_PRELOAD="$SHIM" start_server

port=$(free_port)
head -c 100000 /dev/urandom >"$WORK/test.bin"
start_serving "$port" "$WORK/test.bin"
touch "$VANTREL_ACCEPT_FAILS_WHILE"
timeout 30 "${TCP_READER[@]}" "$port" >/dev/null 2>&1 &
PIDS+=($!)

boxes() { xdotool search --onlyvisible --name '^Vantrel Server$' 2>/dev/null | wc -l; }
tries() { if [ -f "$VANTREL_ACCEPT_TRIES" ]; then grep -cx "$1" "$VANTREL_ACCEPT_TRIES" || true; else echo 0; fi; }
most=0
for round in 1 2 3; do
  box=$(wait_window '^Vantrel Server$' 10) || fail "no box for the failed accept in round $round"
  opened=$(now_ms)
  tried=$(tries "$port")
  [ -n "${closed:-}" ] && [ $((opened - closed)) -lt 1000 ] && fail "box $round came $((opened - closed)) ms after the last closed"
  # The client still waits in the backlog, so a listener watched while the box is open would be
  # tried again at once, the box's own loop turning as it takes the focus.
  xdotool windowfocus --sync "$box"
  n=$(boxes); [ "$n" -gt "$most" ] && most=$n
  [ "$n" -eq 1 ] || fail "$n boxes open at once in round $round"
  [ "$(tries "$port")" -eq "$tried" ] || fail "accept was tried while box $round was open"
  closed=$(now_ms) # the box closes after this, so the pause measured from here is never longer
  xdotool key Return
  for _ in $(seq 100); do [ "$(boxes)" -eq 0 ] && break; sleep 0.01; done
done

# Stop, reached between two boxes.
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
for _ in $(seq 40); do listening "$port" || break; sleep 0.05; done
listening "$port" && fail "port $port still listens after Stop between two boxes"
stopped=$(tries "$port")
[ "$(boxes)" -eq 0 ] || fail "a box opened after Stop"

# A new listener's failure reaches the user only after its text's quiet time, long after the stopped
# listener's retry would have been due: by then that one must have tried nothing and shown nothing.
second=$(free_port)
start_serving "$second" "$WORK/test.bin"
timeout 30 "${TCP_READER[@]}" "$second" >/dev/null 2>&1 &
PIDS+=($!)
box=$(wait_window '^Vantrel Server$' 10) || fail "no box for the new listener's failed accept"
[ "$(boxes)" -eq 1 ] || fail "$(boxes) boxes open for the new listener"
[ "$(tries "$port")" -eq "$stopped" ] || fail "the stopped listener on port $port tried accept after Stop"
[ "$(tries "$second")" -ge 1 ] || fail "the box for port $second came without a try of its own"
xdotool windowfocus --sync "$box"
xdotool key Return
alive || fail "the program died"
echo "FIGURE accept_failure.boxes_open_at_most $most boxes"
echo "one accept-failure box at a time; Stop reached between two"
