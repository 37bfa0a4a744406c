#!/usr/bin/env bash
# The real program under Xvfb: start-up, F1 without a help file, Alt+F4 and File > Exit doing
# nothing, and a close request from the window system ending it with exit code 0.
WMCLOSE=$1
source "$(dirname "$0")/lib.sh"
start_x
start_server

name=$(xdotool getwindowname "$WINDOW")
[ "$name" = "Vantrel Server V.$VANTREL_VERSION" ] || fail "caption is '$name'"

xdotool key --window "$WINDOW" F1
viewer=$(wait_window '^Help$') || fail "F1 did not open the help viewer's window"
alive || fail "the program died after F1"
xdotool windowunmap "$viewer"

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+F4
xdotool key alt+f x
sleep 0.5
alive || fail "Alt+F4 or File > Exit ended the program"
xdotool search --onlyvisible --name '^Vantrel Server' >/dev/null || fail "the main window was closed"

"$WMCLOSE" "$WINDOW"
for _ in $(seq 100); do alive || break; sleep 0.05; done
alive && fail "a close request did not end the program"
wait "$SERVER_PID"
echo "exit code 0 after close request"
