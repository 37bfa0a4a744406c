# Ends the processes a test script started, shared by the end-to-end and install scripts.

# end_started PIDS-ARRAY: ends each process of the named array, the last started first, and waits
# until it has ended before the next: the program before its window manager, the window manager
# before its settings and its bus, every client before its X server, so that none loses what it talks
# to while it is still ending. Each is given 10 s to end on SIGTERM; one that does not is named on
# stderr and killed, since a wait without end would hold the test until its time-out.
end_started() {
  local -n end_pids=$1
  local i pid _
  for ((i = ${#end_pids[@]} - 1; i >= 0; i--)); do
    pid=${end_pids[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 200); do
      started_has_ended "$pid" && break
      sleep 0.05
    done
    if ! started_has_ended "$pid"; then
      echo "note: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)(PID $pid) did not end within 10 s of SIGTERM; killed" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
}

# Whether the child PID has ended: gone, or a zombie waiting to be reaped, which a signal still finds.
started_has_ended() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  [ "${stat%% *}" = Z ]
}
