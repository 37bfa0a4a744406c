#!/usr/bin/env bash
# Starts under load: the real program, each time in an X server of its own, started, Start pressed as a
# person does it, one client served, then 6 s idle, all beside processes that keep processors busy.
# Every start must still run at the end and end only when asked (SIGTERM, which it names on stderr).
# A start that ends otherwise fails the test with its status, its stderr, the core it dumped (core
# dumps on, into the round's own folder: the kernel's pattern here is a relative name) and what the
# kernel logged about it (the OOM killer, a segfault) between the first round and the last.
# Run by hand: VANTREL_SERVER=build/VantrelSrv VANTREL_LOADED_STARTS=500 VANTREL_LOADED_LANES=5 \
#   VANTREL_LOADED_HOGS=4 bash tests/proof/loaded_starts.sh
#   VANTREL_LOADED_STARTS  rounds in all (4; 500 for the long run)
#   VANTREL_LOADED_LANES   rounds run side by side, each lane its own X servers (2)
#   VANTREL_LOADED_HOGS    busy loops beside them (2)
source "$(dirname "$0")/../e2e/lib.sh"
rounds=${VANTREL_LOADED_STARTS:-4}
lanes=${VANTREL_LOADED_LANES:-2}
hogs=${VANTREL_LOADED_HOGS:-2}
[[ $rounds =~ ^[0-9]+$ && $lanes =~ ^[1-9][0-9]*$ && $hogs =~ ^[0-9]+$ ]] || fail "rounds, lanes and hogs are counts"
grep -qx 'core[^/|]*' /proc/sys/kernel/core_pattern || echo "note: core dumps go elsewhere: $(cat /proc/sys/kernel/core_pattern)"
head -c $((8 << 20)) /dev/urandom >"$WORK/test.bin"
size=$(stat -c %s "$WORK/test.bin")
kernel_log() { dmesg 2>/dev/null || journalctl -k -q --no-pager 2>/dev/null || true; }
kernel_log >"$WORK/kernel.before"

for _ in $(seq "$hogs"); do
  bash -c 'while :; do :; done' &
  PIDS+=($!)
done

# unasked ROUND-FOLDER WHEN: the program has ended on its own; says how, and fails the round.
unasked() {
  local status=0 core
  wait "$SERVER_PID" || status=$?
  echo "UNASKED EXIT in $(basename "$1") $2: status $status" >&2
  sed 's/^/  stderr: /' "$1/server.log" >&2
  for core in "$1"/core*; do
    [ -e "$core" ] || continue
    echo "  core dumped: $core" >&2
    command -v gdb >/dev/null && gdb -q -batch -ex bt "$VANTREL_SERVER" "$core" 2>&1 | sed 's/^/  /' >&2
  done
  exit 2
}

# one_round FOLDER: one start, one client, 6 s idle, then SIGTERM; status 2 for an unasked exit.
one_round() {
  WORK=$1
  PIDS=()
  trap 'end_started PIDS' EXIT
  mkdir -p "$WORK"
  start_x
  bash -c "cd \"$WORK\" && ulimit -c unlimited && exec \"\$0\"" "$VANTREL_SERVER" >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  echo "$SERVER_PID" >>"$WORK/../programs"
  WINDOW=$(wait_window '^Vantrel Server' 30) || { alive || unasked "$WORK" "before its window"; fail "no window"; }
  local port
  port=$(free_port)
  start_serving "$port" "$WORK/../test.bin"
  timeout 30 "${TCP_READER[@]}" "$port" >"$WORK/received" 2>/dev/null || true
  alive || unasked "$WORK" "while serving"
  [ "$(stat -c %s "$WORK/received")" -eq "$size" ] || fail "$(basename "$WORK"): the client got $(stat -c %s "$WORK/received") of $size bytes"
  sleep 6
  alive || unasked "$WORK" "while idle after the client"
  kill -TERM "$SERVER_PID"
  local status=0
  wait "$SERVER_PID" || status=$?
  [ "$status" -eq 143 ] && grep -q 'ended by signal 15' "$WORK/server.log" ||
    fail "$(basename "$WORK"): SIGTERM ended it with status $status"
  rm -rf "$WORK"
}

# lane N: rounds N, N + lanes, ...; prints one line per round that failed and how.
lane() {
  local round status
  for ((round = $1; round <= rounds; round += lanes)); do
    status=0
    (one_round "$WORK/round.$round") >"$WORK/lane.$1.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { echo "round $round: status $status"; cat "$WORK/lane.$1.log"; }
  done
}

started=$SECONDS
lane_pids=()
for ((n = 1; n <= lanes; n++)); do
  lane "$n" >"$WORK/lane.$n.failures" &
  lane_pids+=($!)
done
for pid in "${lane_pids[@]}"; do wait "$pid"; done

kernel_log >"$WORK/kernel.after"
# Other programs of the machine may be killed or crash meanwhile: only lines naming one of ours count.
news=$(diff "$WORK/kernel.before" "$WORK/kernel.after" | sed -n 's/^> //p' | grep -F VantrelSrv |
  grep -wFf "$WORK/programs" || true)
failures=$(cat "$WORK"/lane.*.failures)
unasked_count=$(grep -c '^UNASKED' <<<"$failures" || true)
other_count=$(grep -c '^round ' <<<"$failures" || true)
echo "FIGURE loaded_starts.rounds $rounds"
echo "FIGURE loaded_starts.seconds $((SECONDS - started)) s"
echo "FIGURE loaded_starts.unasked_exits $unasked_count"
[ -z "$news" ] || { echo "the kernel logged meanwhile:"; echo "$news"; }
[ -z "$failures" ] || { echo "$failures"; fail "$other_count of $rounds rounds failed, $unasked_count of them by an unasked exit"; }
[ -z "$news" ] || fail "the kernel logged about the program"
echo "$rounds starts with $hogs busy loops beside them, $lanes at a time: none ended unasked"
