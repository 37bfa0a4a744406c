#!/usr/bin/env bash
# Builds the Debian package the way Debian's own tools do (dpkg-buildpackage with debhelper) from a copy
# of the source, so the source folder and its parent stay clean, in a network namespace of its own with
# no network, as Debian's builders build; checks that the build used only what its Build-Depends bring
# (build_depends.sh), then checks the package with lintian, its control fields, computed dependencies,
# debug symbols and contents, the unit tests its build ran (a skip counted as one), and that a version
# record and changelog that disagree stop the build. The package's own as-installed test
# (debian/tests, autopkgtest's format) runs against the unpacked package. As root it is also installed
# into a throwaway root and removed again, help file and all; installing it system-wide, as
# autopkgtest's null runner does, happens only when asked for (VANTREL_AUTOPKGTEST=null, for a
# machine of its own).
# Arguments: the source folder, the expected version, the expected maintainer.
source "$(dirname "$0")/common.sh"
source_dir=$1
version=$2
maintainer=$3

source "$here/build_depends.sh"

# Runs the command with no network: loopback alone, in a network namespace of its own (one of a
# user namespace where root may not make one).
offline() {
    if unshare --net true 2>/dev/null; then
        unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
    elif unshare --net --map-root-user true 2>/dev/null; then
        unshare --net --map-root-user sh -c 'ip link set lo up && exec "$@"' sh "$@"
    else
        fail "no network namespace can be made here, so no build without a network"
    fi
}
offline sh -c '! ip -o link | grep -v " lo:"' >&2 || fail "the namespace of the build has links beside loopback"

src="$scratch/src"
mkdir "$src"
tar -C "$source_dir" --exclude-vcs --exclude='./build*' --exclude='./obj-*' -c . | tar -x -C "$src"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" offline dpkg-buildpackage -us -uc -b >"$scratch/build.log" 2>&1) ||
    { tail -40 "$scratch/build.log" >&2; fail "dpkg-buildpackage failed"; }
beyond=$(beyond_build_depends "$(echo "$src"/obj-*)" "$src" "$src/debian/control")
[ -z "$beyond" ] || fail "the build used packages its Build-Depends do not bring: $(echo $beyond)"
echo "built without a network, from what the Build-Depends bring"
arch=$(dpkg --print-architecture)
deb="$scratch/vantrel-server_${version}_$arch.deb"
dbgsym="$scratch/vantrel-server-dbgsym_${version}_$arch.deb"
changes="$scratch/vantrel-server_${version}_$arch.changes"
for made in "$deb" "$dbgsym" "$changes"; do
    [ -f "$made" ] || fail "no $(basename "$made"); found: $(ls "$scratch")"
done

# lintian, everything shown: the package itself has nothing to say beyond its justified overrides;
# the upload as a whole (the debug symbols too) has no error and no warning.
lintian -EvIi --pedantic --show-overrides "$deb" 2>/dev/null >"$scratch/lintian" || true
! grep -E '^[EWIPX]: ' "$scratch/lintian" >&2 || fail "lintian reports the tags above for $(basename "$deb")"
! grep -E '^O: .*Help' "$scratch/lintian" >&2 || fail "a lintian tag about the help folder is overridden"
lintian --fail-on error,warning -EvIi --pedantic "$changes" >"$scratch/lintian-changes" 2>&1 ||
    { cat "$scratch/lintian-changes" >&2; fail "lintian fails the upload"; }
echo "lintian: $(grep -cE '^[EWIPX]: ' "$scratch/lintian-changes") tags in the upload; none for the package"

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() { # name value
    [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', expected '$2'"
}
expect_field Package vantrel-server
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Maintainer "$maintainer"
expect_field Section net
expect_field Recommends "fonts-liberation2"
[ -n "$(field Description)" ] || fail "no Description"

# The dependencies are computed from the program's libraries, with versions.
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )${library//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks a versioned $library: $depends"
done
echo "Depends: $depends"

# Everything lies under /usr and belongs to root.
dpkg-deb -c "$deb" >"$scratch/listing"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$scratch/listing" >&2 ||
    fail "entries not owned by root"
awk '$6 !~ /^\.\/(usr(\/.*)?)?$/ { print; bad = 1 } END { exit bad }' "$scratch/listing" >&2 ||
    fail "entries outside /usr"

# The tree of a from-source install, with the manual page compressed, Debian's documentation and the
# lintian overrides, and the help folder a link to the administrator's folder under /usr/local.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expect_tree_listing <(tree_of "$root/usr" | grep -Ev ' share/(doc|lintian)/' | sed 's/\.1\.gz$/.1/' |
    sed 's|^l lib/vantrel-server/Help$|d lib/vantrel-server/Help|' | LC_ALL=C sort) "the package's tree"
help_link=$(readlink "$root/usr/lib/vantrel-server/Help")
[ "$help_link" = ../../local/share/vantrel-server/Help ] || fail "the help folder links to '$help_link'"
for doc in doc/vantrel-server/copyright doc/vantrel-server/changelog.gz lintian/overrides/vantrel-server; do
    [ -f "$root/usr/share/$doc" ] || fail "no /usr/share/$doc"
done
expect_program_link "$root/usr"

# The as-installed test, as autopkgtest reads it, run on the unpacked program from the copy of the
# source, as autopkgtest runs it; on the installed package only when asked for.
/usr/bin/python3 - "$src" <<'PYTHON' || fail "autopkgtest does not read debian/tests/control"
import sys
sys.path.insert(0, "/usr/share/autopkgtest/lib")
import testdesc
tests, skipped = testdesc.parse_debian_source(sys.argv[1], ["isolation-container", "root-on-testbed"], "amd64")
assert [t.name for t in tests] == ["serve-and-help"] and not skipped, [t.name for t in tests]
assert "vantrel-server" in tests[0].depends, tests[0].depends
PYTHON
VANTREL_SERVER="$root/usr/bin/VantrelSrv" "$src/debian/tests/serve-and-help" >"$scratch/autopkgtest.log" 2>&1 ||
    { cat "$scratch/autopkgtest.log" >&2; fail "debian/tests/serve-and-help failed on the unpacked package"; }
grep -v '^dbus-daemon' "$scratch/autopkgtest.log" | sed 's|^|debian/tests/serve-and-help: |'
if [ "${VANTREL_AUTOPKGTEST:-}" = null ]; then
    autopkgtest "$deb" "$src" -- null >"$scratch/null-runner.log" 2>&1 ||
        { tail -40 "$scratch/null-runner.log" >&2; fail "autopkgtest with the null runner failed"; }
    echo "autopkgtest: passed with the null runner, the package installed on this machine"
else
    echo "autopkgtest: the null runner, which installs the package on this machine, not asked for (VANTREL_AUTOPKGTEST=null)"
fi
expect_desktop_entry "$root/usr/share/applications/vantrel-server.desktop" '"/usr/bin/VantrelSrv"'
program="$root/usr/lib/vantrel-server/VantrelSrv"
file -L "$program" | grep -q ', stripped' || fail "the program is not stripped"

# The build ran the unit tests, headless, and builds without them under nocheck.
grep -qE '100% tests passed, 0 tests failed out of [1-9]' "$scratch/build.log" || fail "the build ran no unit tests"
# The test of a compiled help file has no sample without a network, and says so as a skip.
grep -qE '^[[:space:]]*[0-9]+ - tst_debianhelp \(Skipped\)$' "$scratch/build.log" ||
    fail "the build's test of a compiled help file was not counted as skipped"
! grep -E 'Label Time Summary' -A20 "$scratch/build.log" | grep -E '^(window|e2e|proof|fuzz|install) ' >&2 ||
    fail "the build ran tests other than the unit tests"
(cd "$src" && DEB_BUILD_OPTIONS=nocheck make -s -n -f debian/rules override_dh_auto_configure) | grep -q -- '-DBUILD_TESTING=OFF' ||
    fail "under nocheck the build still configures the tests"

# The debug symbols are in their own package, found by the program's build ID.
build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
dpkg-deb -c "$dbgsym" >"$scratch/dbgsym-listing"
grep -q "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" "$scratch/dbgsym-listing" ||
    fail "the debug-symbols package has no symbols for build ID $build_id"

# Stripping kept the program's version record, and the package says what the record says.
objcopy --dump-section .vs_version_info="$scratch/record" "$program" "$scratch/copy" ||
    fail "the packaged program lost its version record"
record_string() { strings -el "$scratch/record" | grep -A1 -x "$1" | sed -n 2p; }
[ "$(record_string FileVersion)" = "$version" ] || fail "the record's FileVersion is $(record_string FileVersion)"
[[ $maintainer == "$(record_string CompanyName) <"* ]] || fail "the record's CompanyName is $(record_string CompanyName)"

# Installed by dpkg into a throwaway root (the maintainer scripts run there, outside a chroot): the
# help folder is made under /usr/local and Help/ reaches it; removal leaves the root as it was, and a
# help file the administrator put there stays, in its folder, without a warning.
if [ "$(id -u)" -eq 0 ]; then
    target="$scratch/target"
    mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" "$target/usr/local/share"
    touch "$target/var/lib/dpkg/status"
    system_before=$(tree_of "$target/usr")
    # The folders the install made under /usr/local have the mode and owners given.
    expect_local_folders() { # "mode user:group"
        local folder
        for folder in "$target/usr/local/share/vantrel-server" "$admin_help"; do
            [ "$(stat -c '%a %U:%G' "$folder")" = "$1" ] ||
                fail "${folder#"$target"} is $(stat -c '%a %U:%G' "$folder"), not $1"
        done
    }
    in_target() { # dpkg action...
        dpkg --root="$target" --force-script-chrootless --force-depends --log=/dev/null "$@" >"$scratch/dpkg.log" 2>&1 ||
            { cat "$scratch/dpkg.log" >&2; fail "dpkg $* failed in the throwaway root"; }
        # /usr itself, which only this package uses in the throwaway root, may be left: not the others.
        ! grep -i 'warning' "$scratch/dpkg.log" | grep -v "directory '/usr' not empty" >&2 || fail "dpkg $* warned"
    }
    admin_help="$target/usr/local/share/vantrel-server/Help"
    in_target -i "$deb"
    [ -d "$admin_help" ] || fail "the install made no help folder under /usr/local"
    # As policy asks of folders under /usr/local where the site did not ask for the group staff.
    expect_local_folders "755 root:root"
    [ "$(realpath "$target/usr/lib/vantrel-server/Help")" = "$(realpath "$admin_help")" ] ||
        fail "the program's Help/ does not reach $admin_help"
    in_target -r vantrel-server
    diff <(echo "$system_before") <(tree_of "$target/usr") >&2 || fail "removing the package left the above (< before, > after)"

    in_target -i "$deb"
    echo help >"$admin_help/Vantrel.hlp"
    in_target -r vantrel-server
    diff <({ grep -vx 'd local/share' <<<"$system_before"; echo f local/share/vantrel-server/Help/Vantrel.hlp; } |
        LC_ALL=C sort) <(tree_of "$target/usr") >&2 ||
        fail "removing the package with a help file in place left the above (< expected, > found)"
    rm -r "$target/usr/local/share/vantrel-server"

    # A site that keeps /usr/local for the group staff gets 2775 root:staff, where that group exists
    # and may be given (not in a user namespace that maps root alone).
    mkdir -p "$target/etc"
    touch "$target/etc/staff-group-for-usr-local" "$scratch/group-probe"
    in_target -i "$deb"
    if chown root:staff "$scratch/group-probe" 2>/dev/null; then
        expect_local_folders "2775 root:staff"
    fi
    in_target -r vantrel-server
    [ ! -e "$target/usr/local/share/vantrel-server" ] || fail "removing the package left its folder under /usr/local"
    echo "dpkg: installed into a throwaway root and removed, nothing left but the help file put there"
else
    echo "dpkg: not root, so not installed into a throwaway root"
fi

# A new version in the record without a changelog entry for it stops the build before compiling.
sed -i 's/^FileVersion = .*/FileVersion = 9.9.9.9/' "$src/about/VantrelSrv.verinfo"
if (cd "$src" && dpkg-buildpackage -us -uc -b >"$scratch/mismatch.log" 2>&1); then
    fail "the package was built with the record at 9.9.9.9 and the changelog at $version"
fi
grep -q "debian/changelog is at $version, the version record (about/VantrelSrv.verinfo) at 9.9.9.9" "$scratch/mismatch.log" ||
    { tail -5 "$scratch/mismatch.log" >&2; fail "the mismatch was not named"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; debug symbols: $(basename "$dbgsym")"
