# Shared by the install tests: a scratch folder removed on exit, the processes a test started ended on
# exit by their PIDs, and checks of an installed tree.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
started=()
source "$here/../support/started.sh"

finish() {
    end_started started
    rm -rf "$scratch"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The leaves of an installed tree (files, links, empty folders), one "type path" per line, sorted.
tree_of() {
    (cd "$1" && find . -mindepth 1 \( -type f -o -type l -o -type d -empty \) -printf '%y %P\n' | LC_ALL=C sort)
}

# The leaves in the file `listing`, as tree_of lists them, are those of expected-tree.txt.
expect_tree_listing() { # listing what
    diff <(LC_ALL=C sort "$here/expected-tree.txt") "$1" >&2 || fail "$2 differs from expected-tree.txt (< expected, > found)"
}

expect_tree() { # root
    expect_tree_listing <(tree_of "$1") "the tree under $1"
}

# The link in bin/ is relative, so the tree works wherever it is unpacked, and names the program.
expect_program_link() { # root
    local target
    target=$(readlink "$1/bin/VantrelSrv")
    [[ $target != /* ]] || fail "bin/VantrelSrv links to an absolute path: $target"
    [ "$(realpath "$1/bin/VantrelSrv")" = "$(realpath "$1/lib/vantrel-server/VantrelSrv")" ] ||
        fail "bin/VantrelSrv resolves to $(realpath "$1/bin/VantrelSrv")"
    [ -x "$1/lib/vantrel-server/VantrelSrv" ] || fail "the program is not executable"
}

desktop_key() { # entry key
    sed -n "s/^$2=//p" "$1"
}

# The entry is valid by the desktop's own validator and names the program, its icon and its category.
expect_desktop_entry() { # entry expected-exec
    local entry=$1
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    [ "$(desktop_key "$entry" Type)" = Application ] || fail "Type is not Application"
    [ "$(desktop_key "$entry" Name)" = "Vantrel Server" ] || fail "Name is '$(desktop_key "$entry" Name)'"
    [ -n "$(desktop_key "$entry" Comment)" ] || fail "no Comment"
    [ "$(desktop_key "$entry" Icon)" = vantrel-server ] || fail "Icon is '$(desktop_key "$entry" Icon)'"
    [[ ";$(desktop_key "$entry" Categories)" == *";Network;"* ]] || fail "Categories lack Network"
    [ "$(desktop_key "$entry" Exec)" = "$2" ] || fail "Exec is '$(desktop_key "$entry" Exec)', expected '$2'"
}

source "$here/../support/xvfb.sh"

# An X server for this test alone; sets display.
start_xvfb() {
    xvfb_start "$scratch" 1024x768x24 started || fail "Xvfb did not start"
    display=$XVFB_DISPLAY
}

x() { DISPLAY=$display "$@"; }

wait_for_window() { # name-pattern [tenths of a second, 200 unless given]
    local _ id
    for _ in $(seq "${2:-200}"); do
        id=$(x xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
