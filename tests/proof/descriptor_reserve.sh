#!/usr/bin/env bash
# The real program under Xvfb with a descriptor table of 28 (ulimit -n 28), too small to keep the
# reserve free: Start succeeds and clients wait in the backlog, and the user is told so by one box per
# Start, not left with a port that seems to listen for nobody. The clients go on waiting after it.
source "$(dirname "$0")/../e2e/lib.sh"
start_x
bash -c "exec >>\"$WORK/server.log\" 2>&1; ulimit -n 28; exec \"\$0\"" "$VANTREL_SERVER" &
SERVER_PID=$!
PIDS+=("$SERVER_PID")
WINDOW=$(wait_window '^Vantrel Server' 20) || fail "the main window did not appear at a table of 28"
head -c 100000 /dev/urandom >"$WORK/test.bin"

boxes() { xdotool search --onlyvisible --name '^Vantrel Server$' 2>/dev/null | wc -l; }

# told PORT: a client of PORT waits, and the box that tells it comes; closes the box.
told() {
  timeout 30 "${TCP_READER[@]}" "$1" >"$WORK/received.$1" 2>/dev/null &
  PIDS+=($!)
  local asked box
  asked=$(now_ms)
  box=$(wait_window '^Vantrel Server$' 10) || fail "no box on port $1: clients wait in silence"
  echo "FIGURE descriptor_reserve.told_after $(($(now_ms) - asked)) ms"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 100); do [ "$(boxes)" -eq 0 ] && break; sleep 0.02; done
}

port=$(free_port)
start_serving "$port" "$WORK/test.bin"
told "$port"
# Once per Start: a second client waits too, and nothing more is shown while the user watches.
timeout 30 "${TCP_READER[@]}" "$port" >"$WORK/second" 2>/dev/null &
PIDS+=($!)
wait_accepted "$port" 2 2 || fail "the two clients do not wait in the backlog"
for _ in $(seq 15); do # the user watches for 1.5 s
  [ "$(boxes)" -eq 0 ] || fail "a second box in the same Start"
  sleep 0.1
done
[ "$(backlog "$port")" -eq 2 ] || fail "the two clients do not wait any more"
[ -s "$WORK/received.$port" ] || [ -s "$WORK/second" ] && fail "a client got bytes at a table of 28"

# Stop, and a new Start tells it again.
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
for _ in $(seq 100); do listening "$port" || break; sleep 0.02; done
listening "$port" && fail "Stop did not close the listener"
port=$(free_port)
start_serving "$port" "$WORK/test.bin"
told "$port"
alive || fail "the program died"
echo "a table of 28: told once per Start, the clients kept waiting"
