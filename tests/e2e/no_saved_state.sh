#!/usr/bin/env bash
# The program keeps nothing between runs: two runs in one home, each serving a file chosen in the
# open-file dialog from a folder of its own and then closed by the window system, leave the home (its
# settings, caches and data, files and folders, sizes and times) exactly as it was before the first.
WMCLOSE=$1
source "$(dirname "$0")/lib.sh"
start_x

home_state() { find "$HOME" -printf '%y %M %s %T@ %P\n' | LC_ALL=C sort; }

# One run: Start on a free port with file $1, a client served, then a close request.
run_once() {
    local port
    start_server
    port=$(free_port)
    start_serving "$port" "$1"
    timeout 10 "${TCP_READER[@]}" "$port" | cmp -s - "$1" || fail "a client was not served $1"
    close_server
}

mkdir "$WORK/first" "$WORK/second"
head -c 1000 /dev/urandom >"$WORK/first/test.bin"
head -c 2000 /dev/urandom >"$WORK/second/test.bin"
before=$(home_state)
run_once "$WORK/first/test.bin"
diff <(echo "$before") <(home_state) >&2 || fail "the first run changed the home (< before, > after)"
run_once "$WORK/second/test.bin"
diff <(echo "$before") <(home_state) >&2 || fail "the second run changed the home (< before, > after)"
echo "two runs with Start left the home as it was ($(echo "$before" | wc -l) entries)"
