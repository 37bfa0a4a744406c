#!/usr/bin/env bash
# The real program under Xvfb while accept keeps failing (a preloaded shim makes it fail): one box
# at a time, the next one no sooner than a second after the one before was closed, and Stop reached
# by the keyboard between two boxes closes the listener.
SHIM=$1
source "$(dirname "$0")/../e2e/lib.sh"
start_x
export VANTREL_ACCEPT_FAILS_WHILE="$WORK/failing"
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
most=0
for round in 1 2 3; do
  box=$(wait_window '^Vantrel Server$' 10) || fail "no box for the failed accept in round $round"
  opened=$(now_ms)
  [ -n "${closed:-}" ] && [ $((opened - closed)) -lt 1000 ] && fail "box $round came $((opened - closed)) ms after the last closed"
  sleep 1.5 # a box left open: nothing more may open meanwhile
  n=$(boxes); [ "$n" -gt "$most" ] && most=$n
  [ "$n" -eq 1 ] || fail "$n boxes open at once in round $round"
  xdotool windowfocus --sync "$box"
  closed=$(now_ms) # the box closes after this, so the pause measured from here is never longer
  xdotool key Return
  for _ in $(seq 100); do [ "$(boxes)" -eq 0 ] && break; sleep 0.01; done
done

# Stop, reached between two boxes.
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
for _ in $(seq 40); do listening "$port" || break; sleep 0.05; done
listening "$port" && fail "port $port still listens after Stop between two boxes"
sleep 1.2
[ "$(boxes)" -eq 0 ] || fail "a box opened after Stop"
alive || fail "the program died"
echo "FIGURE accept_failure.boxes_open_at_most $most boxes"
echo "one accept-failure box at a time; Stop reached between two"
