#!/usr/bin/env bash
# The real program under Xvfb serving a client as a person sees it: Start with a port and a file, a
# real client receiving the file byte for byte after the pause, and the log read back the way a
# user copies it (click into it, select all, copy). Then a close request from the window system
# during a client's pause: the program still hands the file over, ends with exit code 0, and the
# client keeps what the transport had taken, followed by an orderly end.
WMCLOSE=$1
source "$(dirname "$0")/lib.sh"
start_x
start_server

port=$(free_port)
file="$WORK/test file.bin"
head -c $((48 << 20)) /dev/urandom >"$file"
start_serving "$port" "$file"

started=$(now_ms)
timeout 20 socat -u "TCP:127.0.0.1:$port" "CREATE:$WORK/received" || fail "the client was not served to the end"
elapsed=$(($(now_ms) - started))
cmp -s "$file" "$WORK/received" || fail "the client received other bytes than the chosen file"
[ "$elapsed" -ge 1000 ] || fail "the transfer ended ${elapsed} ms after the connect, within the pause"

read -r width height < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/WIDTH/ {w = $2} /HEIGHT/ {h = $2} END {print w, h}')
xdotool windowfocus --sync "$WINDOW"
xdotool mousemove --window "$WINDOW" $((width / 2)) $((height - 40)) click 1
xdotool key ctrl+a ctrl+c
expected=$'Connection from localhost - 127.0.0.1\nSending data to localhost - 127.0.0.1\nDisconnected from localhost - 127.0.0.1'
log=$(clipboard_becomes "$expected") || fail "the log copied reads '$log'"

# A client that reads nothing for a while, so that most of the file stays behind in the program.
( timeout 30 socat -u "TCP:127.0.0.1:$port" STDOUT | { sleep 3; cat >"$WORK/partial"; } ) &
client=$!
PIDS+=("$client")
wait_accepted "$port" 1 || fail "the reading client was not accepted"
"$WMCLOSE" "$WINDOW"
for _ in $(seq 200); do alive || break; sleep 0.05; done
alive && fail "a close request during the pause did not end the program"
wait "$SERVER_PID" || fail "the program ended with exit code $?"
wait "$client" || fail "the reading client failed"
size=$(stat -c %s "$WORK/partial")
[ "$size" -gt 0 ] || fail "nothing was handed over before the program ended"
[ "$size" -lt $((48 << 20)) ] || fail "the whole file arrived although the program ended before"
cmp -s -n "$size" "$file" "$WORK/partial" || fail "the bytes that arrived are not the file's first ones"
echo "served $port byte-exact in ${elapsed} ms; log copied; closed during a pause, ${size} bytes kept"
