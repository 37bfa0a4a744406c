#!/usr/bin/env bash
# Every test runs with a home and XDG folders of its own: this one checks its own, and that a run's
# folders are gone once it ends and its exit status (77, a skip, say) comes through.
# Arguments: the wrapper.
set -euo pipefail
wrapper=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(realpath "${TMPDIR:-/tmp}")
folders=()
for name in HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
    folder=${!name:-}
    [ -d "$folder" ] || fail "$name is '$folder', not a folder"
    [[ $(realpath "$folder") == "$tmp"/vantrel-test-home.*/* ]] || fail "$name is $folder, outside a test's own folder"
    [ -z "$(ls -A "$folder")" ] || [ "$name" = HOME ] || fail "$name is not empty at the start"
    folders+=("$(realpath "$folder")")
done
[ "$(printf '%s\n' "${folders[@]}" | sort -u | wc -l)" -eq ${#folders[@]} ] || fail "two of the folders are one"
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || fail "XDG_RUNTIME_DIR is not private"
inner_desktop=$(DISPLAY=:9 WAYLAND_DISPLAY=wayland-9 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent bash "$wrapper" \
    sh -c 'echo "${DISPLAY-}${WAYLAND_DISPLAY-}${DBUS_SESSION_BUS_ADDRESS-}"')
[ -z "$inner_desktop" ] || fail "a run reaches the user's display or session bus: $inner_desktop"

inner_home=$(bash "$wrapper" sh -c 'echo "$HOME"')
[ "$inner_home" != "$HOME" ] || fail "a second run got the same home"
[ ! -e "$inner_home" ] || fail "the folders of a finished run remain: $inner_home"
status=0
bash "$wrapper" sh -c 'touch "$XDG_CONFIG_HOME/QtProject.conf"; exit 77' || status=$?
[ "$status" -eq 77 ] || fail "the exit status 77 came out as $status"
echo "own home: $HOME"
