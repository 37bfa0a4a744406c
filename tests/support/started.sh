# Ends the processes a test script started, shared by the end-to-end and install scripts.

# end_started PIDS-ARRAY: ends each process of the named array, the last started first, and waits
# until it has ended before the next: the program before its window manager, the window manager
# before its settings and its bus, every client before its X server, so that none loses what it talks
# to while it is still ending. Each is given 10 s to end on SIGTERM; one that does not is named on
# stderr and killed, since a wait without end would hold the test until its time-out. A process that
# leads a process group of its own (started with setsid) is ended with what is left of its group.
end_started() {
  local -n end_pids=$1
  local i pid leads _
  for ((i = ${#end_pids[@]} - 1; i >= 0; i--)); do
    pid=${end_pids[i]}
    # One reaped already may have lent its number to a process of someone else's.
    started_is_child "$pid" || continue
    leads=$(started_leads_group "$pid")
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
    if [ "$leads" = yes ]; then end_started_group "$pid"; fi
  done
}

# Whether the PID is a child of this shell that has not been reaped.
started_is_child() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -ra fields <<<"${stat##*) }"
  [ "${fields[1]}" = "$$" ] || [ "${fields[1]}" = "$BASHPID" ]
}

# "yes" when the PID leads its own process group.
started_leads_group() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  read -ra fields <<<"${stat##*) }"
  if [ "${fields[2]}" = "$1" ]; then echo yes; fi
}

# end_started_group PGID: ends the processes left in the group whose leader has ended, each given
# 10 s on SIGTERM, then killed. Those that ended count as ended before they are reaped: their new
# parent reaps them, when it does.
end_started_group() {
  local _
  kill -TERM -- "-$1" 2>/dev/null || return 0
  for _ in $(seq 200); do
    [ -z "$(started_group_members "$1")" ] && return 0
    sleep 0.05
  done
  echo "note: processes $(started_group_members "$1" | tr '\n' ' ')of group $1 did not end within 10 s of SIGTERM; killed" >&2
  kill -KILL -- "-$1" 2>/dev/null || true
}

# The PIDs of the processes of group PGID that still run (not zombies), one a line.
started_group_members() {
  local stat fields
  for stat in /proc/[0-9]*/stat; do
    stat=$(cat "$stat" 2>/dev/null) || continue
    read -ra fields <<<"${stat##*) }"
    if [ "${fields[2]}" = "$1" ] && [ "${fields[0]}" != Z ]; then echo "${stat%% *}"; fi
  done
}

# Whether the child PID has ended: gone, or a zombie waiting to be reaped, which a signal still finds.
started_has_ended() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  [ "${stat%% *}" = Z ]
}
