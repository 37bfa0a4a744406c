#!/usr/bin/env bash
# The README's "Measuring a link" commands, exactly as written there, run against the real program
# serving a 48 MiB file under Xvfb, one client at a time: each prints figures that match the file
# (its size, and for curl a first byte after the one-second pause and a speed worked out from it).
# Then two clients together: each waits for the other's pause, so both first bytes come after two.
# Arguments: the README.
README=$1
source "$(dirname "$0")/lib.sh"

commands=$(awk '/^## / { inside = ($0 == "## Measuring a link") } inside && /^    .*HOST/ { sub(/^    /, ""); print }' "$README")
[ "$(wc -l <<<"$commands")" -eq 3 ] || fail "the README's measuring section has not three commands: $commands"
command_of() { grep -m1 "^$1 " <<<"$commands" || fail "the README has no $1 command"; }

start_x
start_server
port=$(free_port)
size=$((48 << 20))
head -c "$size" /dev/urandom >"$WORK/test.bin"
start_serving "$port" "$WORK/test.bin"
# The command as a person runs it, against this server, with no input.
# pv redraws its line with carriage returns: each drawing becomes a line.
run() {
    local line=${1//HOST:PORT/127.0.0.1:$port}
    timeout 60 bash -c "${line//HOST PORT/127.0.0.1 $port}" </dev/null 2>&1 | tr '\r' '\n'
}

curl_command=$(command_of curl)
out=$(run "$curl_command")
read -r bytes seconds speed <<<"$(sed -n 's/^\([0-9]*\) bytes, \([0-9.]*\) s from the first byte, \([0-9.]*\) MB\/s$/\1 \2 \3/p' <<<"$out")"
[ "${bytes:-}" = "$size" ] || fail "curl: '$out'"
# The speed printed is the size over the time printed, within the rounding of both.
awk -v s="$seconds" -v v="$speed" -v n="$size" \
    'BEGIN { exit !(s > 0.0005 && n / (s + 0.0005) / 1e6 - 0.05 <= v && v <= n / (s - 0.0005) / 1e6 + 0.05) }' ||
    fail "curl: the speed $speed MB/s is not $size bytes over $seconds s"
raw=$(run "curl --http0.9 -s -o /dev/null -w '%{time_starttransfer}' http://HOST:PORT/")
awk -v t="$raw" 'BEGIN { exit !(t >= 1.0) }' || fail "curl's first byte came after $raw s, within the pause"
echo "curl: $out"

pv_command=$(command_of socat)
out=$(run "$pv_command")
last=$(grep . <<<"$out" | tail -1)
[[ $last == "48.0MiB 0:00:0"[1-9]" "* ]] || fail "socat | pv ended on '$last', not the file's 48.0MiB after the pause"
echo "socat | pv: $last"

nc_command=$(command_of nc)
out=$(run "$nc_command")
[ "$(tr -d ' ' <<<"$out")" = "$size" ] || fail "nc: '$out' bytes, not $size"
echo "nc: $out bytes"

# Two clients together: served one after another, each waiting for the other's pause.
first_byte="curl --http0.9 -s -o /dev/null -w '%{time_starttransfer}' http://HOST:PORT/"
run "$first_byte" >"$WORK/one" &
run "$first_byte" >"$WORK/two"
wait $!
read -r early late < <(sort -n "$WORK/one" "$WORK/two" | paste -s -d ' ')
awk -v a="$early" 'BEGIN { exit !(a >= 1.95) }' || fail "two clients together had their first bytes at $early s and $late s"
echo "two together: first bytes at $early s and $late s"
alive || fail "the program ended"
