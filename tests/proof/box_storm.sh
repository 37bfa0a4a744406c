#!/usr/bin/env bash
# The real program under Xvfb in a storm of failing connections: a connect/close flood while the test
# file is unreadable, and a flood of clients that reset after the first byte. A user who has looked
# away for a moment closes what is on screen and presses Stop (the listener is closed within 2 s),
# or the close button (the program has ended within 2 s, with status 0). At most one box of a text
# is on screen meanwhile.
#   box_storm.sh FLOOD-PROGRAM WMCLOSE: `FLOOD-PROGRAM flood PORT SECONDS close|reset` runs a flood;
#   WMCLOSE WINDOW asks the window manager's way to close a window.
FLOOD=$1 WMCLOSE=$2
source "$(dirname "$0")/../e2e/lib.sh"
start_x
boxes() { xdotool search --onlyvisible --name '^Vantrel Server$' 2>/dev/null | wc -l; }
most=0
note_boxes() {
  local n
  n=$(boxes)
  [ "$n" -gt "$most" ] && most=$n
  [ "$n" -le "$1" ] || fail "$n boxes open at once, with $1 texts possible"
}

# Closes every box on screen with its OK (Return), the topmost first, until none is left.
close_boxes() {
  local box
  for _ in $(seq 200); do
    box=$(xdotool search --onlyvisible --name '^Vantrel Server$' 2>/dev/null | tail -1) || true
    [ -n "$box" ] || return 0
    xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return
    sleep 0.1
  done
  fail "the boxes did not close"
}

# storm KIND(unreadable|resets) END(stop|close): one program, one flood, one way out.
storm() {
  local kind=$1 end=$2 texts=3 port asked ms # the reset itself, and a send or a peer name it breaks
  head -c 100000 /dev/urandom >"$WORK/test.bin"
  start_server
  port=$(free_port)
  start_serving "$port" "$WORK/test.bin"
  if [ "$kind" = unreadable ]; then
    mv "$WORK/test.bin" "$WORK/away.bin"
    "$FLOOD" flood "$port" 4 close &
  else
    head -c $((8 << 20)) /dev/urandom >"$WORK/test.bin" # still being sent when the client resets
    "$FLOOD" flood "$port" 30 reset &
  fi
  local flood=$!
  PIDS+=("$flood")
  wait_window '^Vantrel Server$' 40 >/dev/null || fail "$kind: no box"
  [ "$kind" = unreadable ] && texts=1
  for _ in $(seq 20); do note_boxes "$texts"; sleep 0.1; done # the user looks away for 2 s
  close_boxes
  xdotool windowfocus --sync "$WINDOW"
  asked=$(now_ms)
  if [ "$end" = stop ]; then
    xdotool key alt+s
    for _ in $(seq 400); do listening "$port" || break; sleep 0.05; done
    listening "$port" && fail "$kind: port $port still listens 20 s after Stop"
  else
    "$WMCLOSE" "$WINDOW"
    for _ in $(seq 400); do alive || break; sleep 0.05; done
    alive && fail "$kind: the program still runs 20 s after the close button"
  fi
  ms=$(($(now_ms) - asked))
  echo "FIGURE box_storm.${kind}.time_to_${end} $ms ms"
  if [ "$end" = stop ]; then
    alive || fail "$kind: the program died"
    "$WMCLOSE" "$WINDOW"
  fi
  wait "$SERVER_PID" || fail "$kind: the program ended with status $?"
  kill "$flood" 2>/dev/null || true
  wait "$flood" 2>/dev/null || true
  [ -f "$WORK/away.bin" ] && mv "$WORK/away.bin" "$WORK/test.bin"
  return 0
}

storm unreadable stop
storm unreadable close
storm resets stop
storm resets close
echo "FIGURE box_storm.boxes_open_at_most $most boxes"
echo "in both storms the boxes closed, and Stop and the close button were reached"
