#!/usr/bin/env bash
# The uninstall target removes what the last `cmake --install` of the build folder put there and
# nothing else: a from-source install into usr/local beside the same files in usr (as a package
# installs them) goes, with the folders it made, the usr files stay; a help file the user put into the
# help folder stays, with its folders; a folder that was there before the install stays, empty or not.
# Arguments: the build folder.
source "$(dirname "$0")/common.sh"
build=$1
root="$scratch/root"

cmake --install "$build" --prefix "$root/usr" >/dev/null
package_files=$(tree_of "$root/usr")
local_install() { cmake --install "$build" --prefix "$root/usr/local" >/dev/null; }
uninstall() { cmake --build "$build" --target uninstall >"$scratch/uninstall.log" || fail "the uninstall target failed"; }
files_left_in_local() { find "$root/usr/local" \( -type f -o -type l \) -printf '%P\n'; }
left_in_local() { find "$root/usr/local" -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '; }
expect_package_files_kept() {
    diff <(echo "$package_files") <(tree_of "$root/usr" | grep -v ' local\(/\|$\)') >&2 ||
        fail "the uninstall changed the files in usr (< before, > after)"
}

local_install
uninstall
removed=$(grep -c 'Removing: ' "$scratch/uninstall.log")
[ -z "$(files_left_in_local)" ] || fail "files left in usr/local: $(files_left_in_local)"
[ ! -e "$root/usr/local/lib/vantrel-server" ] || fail "the program's folder is left in usr/local"
[ -z "$(left_in_local)" ] || fail "folders left in usr/local: $(left_in_local)"
expect_package_files_kept

local_install
touch "$root/usr/local/lib/vantrel-server/Help/Vantrel.hlp"
uninstall
[ "$(left_in_local)" = "lib lib/vantrel-server lib/vantrel-server/Help lib/vantrel-server/Help/Vantrel.hlp " ] ||
    fail "after an uninstall with a help file in place, left: $(left_in_local)"
expect_package_files_kept

# Folders that were there before the install stay, empty or not: here share/man/man1 and bin.
rm -rf "$root/usr/local"
mkdir -p "$root/usr/local/share/man/man1" "$root/usr/local/bin"
local_install
uninstall
[ "$(left_in_local)" = "bin share share/man share/man/man1 " ] ||
    fail "an uninstall beside folders that were there before left: $(left_in_local)"
expect_package_files_kept

# A second uninstall finds everything gone and says so.
uninstall
grep -q 'Already gone: .*/usr/local/lib/vantrel-server/VantrelSrv$' "$scratch/uninstall.log" ||
    fail "a second uninstall did not say the files were gone"
echo "uninstall: $removed paths removed from usr/local, usr untouched"
