#!/usr/bin/env bash
# The real program under Xvfb, as a person starts and stops it: Start, a port typed into the port
# dialog, a file chosen in the open-file dialog, a real client on that port receiving that file;
# then Stop closing the listener.
source "$(dirname "$0")/lib.sh"
start_x
start_server

listening() { ss -Hltn "sport = :$1" | grep -q LISTEN; }
port=
for candidate in $(shuf -i 20000-40000 -n 20); do
  listening "$candidate" || { port=$candidate; break; }
done
[ -n "$port" ] || fail "no free port found"
head -c 100000 /dev/urandom >"$WORK/test file.bin"

xdotool key --window "$WINDOW" alt+s
dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog"
geometry=$(xdotool getwindowgeometry "$dialog" | awk '/Position:/ {p = $2} /Geometry:/ {g = $2} END {print p, g}')
[[ $geometry == "270,141 251x91" ]] || fail "the port dialog is at and of '$geometry', not its design place and size"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$port"
xdotool key Tab Return

files=$(wait_window '^Open$') || fail "the open-file dialog did not appear"
xdotool windowfocus --sync "$files"
xdotool type --delay 10 "$WORK/test file.bin"
xdotool key Return

for _ in $(seq 100); do listening "$port" && break; sleep 0.05; done
listening "$port" || fail "nothing listens on port $port after Start"
timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && cat <&3' _ "$port" >"$WORK/received" \
  || fail "a client on port $port was not served to the end"
cmp -s "$WORK/test file.bin" "$WORK/received" || fail "the client received other bytes than the chosen file"

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
for _ in $(seq 100); do listening "$port" || break; sleep 0.05; done
listening "$port" && fail "port $port still listens after Stop"
alive || fail "the program died"
echo "served the chosen file on port $port; Stop closed the listener"
