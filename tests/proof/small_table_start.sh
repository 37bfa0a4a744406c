#!/usr/bin/env bash
# The real program under Xvfb with a descriptor table of 16 (ulimit -n 16), too small for the
# open-file dialog, which then used to wait for ever with the window frozen: Start says why in a box
# instead of showing it, nothing listens, and the window still answers (Start opens the port dialog
# again) and closes. Without a window manager and under openbox, and at scale 3, where Qt spreads its
# fills over the threads of its pool, each of which needs a descriptor of the full table.
WMCLOSE=$1
source "$(dirname "$0")/../e2e/lib.sh"

# refused WM: one program under WM, from Start to its close.
refused() {
  local label="$1${QT_SCALE_FACTOR:+ at scale $QT_SCALE_FACTOR}"
  start_x
  start_wm "$1"
  bash -c "exec >>\"$WORK/server.log\" 2>&1; ulimit -n 16; exec \"\$0\"" "$VANTREL_SERVER" &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  WINDOW=$(wait_window '^Vantrel Server' 60) ||
    fail "$label: the main window did not appear at a table of 16 ($(alive && echo 'still running' || echo ended))"
  local port box asked
  port=$(free_port)
  xdotool windowfocus --sync "$WINDOW"
  xdotool key alt+s
  box=$(wait_window '^Port Selection$') ||
    fail "$label: Start did not open the port dialog; open: $(ls -l /proc/"$SERVER_PID"/fd | awk 'NR > 1 { print $NF }' | tr '\n' ' ')"
  xdotool windowfocus --sync "$box"
  xdotool type --delay 20 "$port"
  xdotool key Tab Return
  asked=$(now_ms)
  box=$(wait_window '^Vantrel Server$' 20) || fail "$label: no box says why Start cannot go on"
  echo "FIGURE small_table_start.$1${QT_SCALE_FACTOR:+.x$QT_SCALE_FACTOR}.box_after $(($(now_ms) - asked)) ms"
  xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 && fail "$label: the open-file dialog showed"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^Vantrel Server$' >/dev/null 2>&1 || break; sleep 0.05; done
  listening "$port" && fail "$label: the program listens although Start was refused"
  # The table is full now: the window still answers, Start opening the port dialog again.
  xdotool windowfocus --sync "$WINDOW"
  xdotool key alt+s
  box=$(wait_window '^Port Selection$') || fail "$label: a second Start did not open the port dialog"
  box=$(cancel_port_dialog "$box") || fail "$label: no box after the port dialog was cancelled"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  alive || fail "$label: the program ended"
  "$WMCLOSE" "$WINDOW"
  for _ in $(seq 200); do alive || break; sleep 0.05; done
  alive && fail "$label: the program did not close"
  wait "$SERVER_PID" || fail "$label: the program ended with status $?"
  end_started PIDS
  PIDS=()
  echo "$label: Start refused with a box, the window answering, closed"
}

refused none
refused openbox
QT_SCALE_FACTOR=3 refused none
