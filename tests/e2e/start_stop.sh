#!/usr/bin/env bash
# The real program under Xvfb, as a person starts and stops it: Start, a port typed into the port
# dialog, a file chosen in the open-file dialog, a real client on that port receiving that file;
# then Stop closing the listener.
source "$(dirname "$0")/lib.sh"
start_x
start_server

port=$(free_port)
head -c 100000 /dev/urandom >"$WORK/test file.bin"
start_serving "$port" "$WORK/test file.bin"
timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && cat <&3' _ "$port" >"$WORK/received" \
  || fail "a client on port $port was not served to the end"
cmp -s "$WORK/test file.bin" "$WORK/received" || fail "the client received other bytes than the chosen file"

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
for _ in $(seq 100); do listening "$port" || break; sleep 0.05; done
listening "$port" && fail "port $port still listens after Stop"
alive || fail "the program died"
echo "served the chosen file on port $port; Stop closed the listener"
