#!/usr/bin/env bash
# The real program under Xvfb with thirty clients queued: a close request from the window system
# during the first one's pause, with the other 29 in the backlog, ends the program at its next pump.
# The first client still gets its file, and nobody queued behind it gets a byte.
WMCLOSE=$1
source "$(dirname "$0")/../e2e/lib.sh"
start_x
start_server

port=$(free_port)
head -c 100000 /dev/urandom >"$WORK/test.bin"
start_serving "$port" "$WORK/test.bin"
clients=()
for client in $(seq 30); do
  timeout 20 "${TCP_READER[@]}" "$port" >"$WORK/received.$client" 2>/dev/null &
  clients+=($!)
done
PIDS+=("${clients[@]}")
wait_accepted "$port" 30 29 || fail "the clients did not queue behind the first one"
asked=$(now_ms)
"$WMCLOSE" "$WINDOW"
for _ in $(seq 400); do alive || break; sleep 0.05; done
alive && fail "the program still runs 20 s after the close request"
ended=$(($(now_ms) - asked))
wait "$SERVER_PID" || fail "the program ended with exit code $?"
# Each client ends with its connection, which the program's end closed: what it got is all written.
for pid in "${clients[@]}"; do wait "$pid" || true; done
served=0 others=0
for client in $(seq 30); do
  size=$(stat -c %s "$WORK/received.$client")
  if cmp -s "$WORK/test.bin" "$WORK/received.$client"; then served=$((served + 1))
  elif [ "$size" -gt 0 ]; then fail "client $client got $size bytes, not the file"
  else others=$((others + 1)); fi
done
[ "$served" -eq 1 ] || fail "$served clients got the file; only the one whose pause the request met should"
echo "FIGURE close_while_queued.program_ended_after $ended ms"
echo "closed during the first pause with 29 queued: the first served, the rest got nothing, gone in $ended ms"
