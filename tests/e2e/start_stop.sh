#!/usr/bin/env bash
# The real program under Xvfb, as a person starts and stops it: Start, a port typed into the port
# dialog, a file chosen in the open-file dialog, a real client on that port receiving that file;
# then Stop closing the listener, by its access key during a client's pause; then Enter on the
# focused button opening the port dialog again.
source "$(dirname "$0")/lib.sh"
start_x
start_server

port=$(free_port)
head -c 100000 /dev/urandom >"$WORK/test file.bin"
start_serving "$port" "$WORK/test file.bin"
timeout 10 "${TCP_READER[@]}" "$port" >"$WORK/received" || fail "a client on port $port was not served to the end"
cmp -s "$WORK/test file.bin" "$WORK/received" || fail "the client received other bytes than the chosen file"

# Alt+S pressed while the program sleeps in a client's pause waits for the pause to end, and then
# stops before the hand-over: the client gets nothing, and the log keeps that client's two lines.
xdotool windowfocus --sync "$WINDOW"
timeout 10 socat -u "TCP:127.0.0.1:$port" "CREATE:$WORK/paused" &
client=$!
PIDS+=("$client")
wait_accepted "$port" 1 || fail "the client on port $port was not accepted"
xdotool key alt+s
wait "$client" || fail "the client in the pause did not end in order"
[ "$(stat -c %s "$WORK/paused")" -eq 0 ] || fail "Stop by Alt+S during the pause let $(stat -c %s "$WORK/paused") bytes through"
for _ in $(seq 100); do listening "$port" || break; sleep 0.05; done
listening "$port" && fail "port $port still listens after Stop"
alive || fail "the program died"

read -r width height < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/WIDTH/ {w = $2} /HEIGHT/ {h = $2} END {print w, h}')
xdotool mousemove --window "$WINDOW" $((width / 2)) $((height - 40)) click 1
xdotool key ctrl+a ctrl+c
peer="localhost - 127.0.0.1"
expected="Connection from $peer"$'\n'"Sending data to $peer"$'\n'"Disconnected from $peer"
expected+=$'\n'"Connection from $peer"$'\n'"Sending data to $peer"
log=$(clipboard_becomes "$expected") || fail "the log copied reads '$log'"

# From the log, Tab reaches the button; Enter presses it. The dialog is left with Cancel.
xdotool key Tab Return
dialog=$(wait_window '^Port Selection$') || fail "Enter on the focused button did not open the port dialog"
box=$(cancel_port_dialog "$dialog") || fail "Cancel in the port dialog gave no box"
xdotool windowfocus --sync "$box"
xdotool key Return
alive || fail "the program died"
echo "served the chosen file on port $port; Alt+S in a pause stopped before the hand-over; Enter pressed Start"
