#!/usr/bin/env bash
# Runs the command given with a home and XDG folders of its own inside a fresh temporary folder,
# removed afterwards, so that no test reads or writes the user's files (Qt's file-dialog history
# in ~/.config, the desktop's MIME associations, caches). Nor does it reach the user's display or
# session bus: it has none unless it starts an X server, which brings a bus of its own
# (tests/support/xvfb.sh). Keeps the command's exit status.
set -uo pipefail
root=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-test-home.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
mkdir "$root/home" "$root/config" "$root/cache" "$root/data" "$root/state" "$root/runtime"
chmod 700 "$root/runtime"
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache \
       XDG_DATA_HOME=$root/data XDG_STATE_HOME=$root/state XDG_RUNTIME_DIR=$root/runtime
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
"$@"
