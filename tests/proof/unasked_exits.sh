#!/usr/bin/env bash
# The real program under Xvfb, ended by nobody who uses it: each way out is either closed or says on
# stderr why the program ended, with a status that is not 0.
#   the X server goes away, while clients are served; and again while stderr is a pipe nobody reads
#   (no SIGPIPE: the broken X connection is what ends it)
#   a file-size limit of 0: the font library's cache cannot be written, and the program serves on
#   signals that end a process by default: the program names the signal and ends by it
#   no X server to start on
source "$(dirname "$0")/../e2e/lib.sh"
head -c 100000 /dev/urandom >"$WORK/test.bin"

# run_server [SHELL-SETUP]: starts the program in a fresh X server, its output into server.log, after
# running SHELL-SETUP in its shell (a limit, a redirection); sets SERVER_PID and WINDOW, and start_x
# XVFB_PID.
run_server() {
  local setup=${1:-:}
  start_x
  bash -c "exec >>\"$WORK/server.log\" 2>&1; $setup; exec \"\$0\"" "$VANTREL_SERVER" &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  WINDOW=$(wait_window '^Vantrel Server' 20) || fail "the main window did not appear"
}

# ended_with STATUS-TEST TEXT CASE: waits up to 5 s for the program's end; fails unless its status
# passes the arithmetic test (on $status) and stderr holds TEXT.
ended_with() {
  for _ in $(seq 100); do alive || break; sleep 0.05; done
  alive && fail "$3: the program still runs"
  status=0
  wait "$SERVER_PID" || status=$?
  (($1)) || fail "$3: the program ended with status $status"
  [ -z "$2" ] || grep -qF -- "$2" "$WORK/server.log" || fail "$3: stderr does not say '$2'"
  echo "$3: status $status${2:+, \"$2\"}"
  : >"$WORK/server.log"
}

# Starts serving on a new port, PORT, and has three clients connect to it.
serve_some() {
  PORT=$(free_port)
  start_serving "$PORT" "$WORK/test.bin"
  for client in 1 2 3; do
    timeout 20 "${TCP_READER[@]}" "$PORT" >"$WORK/received.$client" 2>/dev/null &
    PIDS+=($!)
  done
}

# The X server killed while three clients wait to be served: the first in its pause, two in the backlog.
run_server
serve_some
wait_accepted "$PORT" 3 2 || fail "the clients did not queue behind the first one"
kill "$XVFB_PID"
ended_with 'status == 1' "The X11 connection broke" "X server gone while serving"

# The same with stderr a pipe whose reader has gone: writing the reason must not end the program first.
mkfifo "$WORK/gone"
(exec 3<"$WORK/gone") &
reader=$!
PIDS+=("$reader")
run_server "exec 2>\"$WORK/gone\""
wait "$reader" # the pipe's only reader has gone once it has opened it
kill "$XVFB_PID"
ended_with 'status == 1' "" "X server gone, stderr a broken pipe"

# No file may grow, and a font of the user's own that the toolkit's font library has no cache for
# yet: writing the cache fails, and the program starts and serves all the same.
mkdir -p "$XDG_DATA_HOME/fonts"
cp /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf "$XDG_DATA_HOME/fonts/"
run_server 'ulimit -f 0'
serve_some
for client in 1 2 3; do
  for _ in $(seq 100); do cmp -s "$WORK/test.bin" "$WORK/received.$client" && break; sleep 0.1; done
  cmp -s "$WORK/test.bin" "$WORK/received.$client" || fail "file-size limit 0: client $client did not get the file"
done
alive || fail "file-size limit 0: the program died"
echo "file-size limit 0: served three clients"
kill "$XVFB_PID"
ended_with 'status == 1' "" "X server gone after the file-size limit"

# Signals whose default ends a process and that nothing of the program sends.
for signal in HUP TERM XCPU USR1; do
  run_server
  number=$(kill -l "$signal")
  kill -s "$signal" "$SERVER_PID"
  ended_with "status == 128 + $number" "ended by signal $number (SIG$signal" "SIG$signal"
  kill "$XVFB_PID"
done

# No X server at all: the platform says so and the program does not start.
DISPLAY=:65000 "$VANTREL_SERVER" >"$WORK/server.log" 2>&1 && fail "started without an X server"
status=$?
grep -q "could not connect to display" "$WORK/server.log" || fail "no X server: stderr does not say so"
echo "no X server: status $status"
echo "every unasked end is reported with its cause and a status that is not 0"
