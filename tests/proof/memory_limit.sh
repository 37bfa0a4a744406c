#!/usr/bin/env bash
# Runs a test program inside a memory control group of its own with a hard limit, so that a test
# file larger than the memory available can only ever cost that program its life, never the
# machine. Skips (77) where no such group can be made. Arguments: the limit in MiB, the program.
set -euo pipefail
limit_mib=$1 program=$2
limit=$((limit_mib << 20))
group=

make_v2_group() {
  local root=/sys/fs/cgroup
  grep -qw memory "$root/cgroup.controllers" 2>/dev/null || return 1
  grep -qw memory "$root/cgroup.subtree_control" || echo +memory >"$root/cgroup.subtree_control" || return 1
  group=$root/vantrel-proof-$$
  mkdir "$group" && echo "$limit" >"$group/memory.max" && echo 0 >"$group/memory.swap.max" 2>/dev/null || true
  [ "$(cat "$group/memory.max")" = "$limit" ]
}

make_v1_group() {
  local root=/sys/fs/cgroup/memory
  [ -w "$root" ] || return 1
  group=$root/vantrel-proof-$$
  mkdir "$group" && echo "$limit" >"$group/memory.limit_in_bytes" || return 1
  [ -e "$group/memory.memsw.limit_in_bytes" ] && echo "$limit" >"$group/memory.memsw.limit_in_bytes"
  [ "$(cat "$group/memory.limit_in_bytes")" = "$limit" ]
}

remove_group() { [ -n "$group" ] && [ -d "$group" ] && rmdir "$group" 2>/dev/null || true; }
trap remove_group EXIT

if ! make_v2_group 2>/dev/null && { remove_group; ! make_v1_group 2>/dev/null; }; then
  echo "SKIP: no memory control group can be made here"
  exit 77
fi
echo "memory limit $limit_mib MiB in $group"
status=0
(echo "$BASHPID" >"$group/cgroup.procs" && VANTREL_MEMORY_LIMIT=$limit VANTREL_MEMORY_GROUP=$group exec "$program") || status=$?
[ "$status" -gt 128 ] && echo "FAIL: the program was killed by signal $((status - 128))"
exit "$status"
