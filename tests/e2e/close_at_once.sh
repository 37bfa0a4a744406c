#!/usr/bin/env bash
# Closing right after a transfer ends the program at once, whatever is still pending: the client's
# connection still lingering after the whole file, the copy's memory kept for the next client and
# the timers that go with them. The close button's request, and under a window manager Alt+F4 too,
# which it turns into the same request: each time the window goes and the process ends within a
# second (the measured spans are printed).
# Arguments: the window manager (none, openbox, xfwm4), the close request's sender.
WMCLOSE=$2
source "$(dirname "$0")/lib.sh"
start_x
start_wm "$1"
head -c $((1 << 20)) /dev/urandom >"$WORK/test.bin"

# A client that takes the whole file into $2 and then keeps its end of the connection open.
HOLDING_READER=(bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && cat <&3 >"$2"; sleep 60' _)

# Serves one client, closes the main window by route $1 (button or alt+F4) and measures the ends.
close_after_transfer() {
  local port started window_ms= process_ms=
  start_server
  port=$(free_port)
  start_serving "$port" "$WORK/test.bin"
  "${HOLDING_READER[@]}" "$port" "$WORK/received" &
  PIDS+=($!)
  for _ in $(seq 400); do cmp -s "$WORK/received" "$WORK/test.bin" && break; sleep 0.025; done
  cmp -s "$WORK/received" "$WORK/test.bin" || fail "the client was not served the whole file"
  started=$(now_ms)
  case $1 in
    button) "$WMCLOSE" "$WINDOW" ;;
    alt+F4) xdotool windowfocus --sync "$WINDOW" key alt+F4 ;;
  esac
  for _ in $(seq 500); do
    [ -z "$window_ms" ] && ! xdotool search --onlyvisible --name '^Vantrel Server' >/dev/null 2>&1 \
      && window_ms=$(($(now_ms) - started))
    alive || { process_ms=$(($(now_ms) - started)); break; }
    sleep 0.01
  done
  [ -n "$process_ms" ] || fail "$WM, $1: the program still runs $(($(now_ms) - started)) ms after the close"
  wait "$SERVER_PID" || fail "$WM, $1: the program ended with status $?"
  echo "$WM, $1: window gone after ${window_ms:-$process_ms} ms, process ended after $process_ms ms"
  [ "$process_ms" -le 1000 ] || fail "$WM, $1: the program took $process_ms ms to end"
  rm -f "$WORK/received"
}

close_after_transfer button
[ "$WM" = none ] || close_after_transfer alt+F4
