#!/usr/bin/env bash
# Builds the Debian package the way Debian's own tools do (dpkg-buildpackage with debhelper) from a copy
# of the source, so the source folder and its parent stay clean, then checks it with lintian, its
# control fields, computed dependencies, debug symbols and contents, and that a version record and
# changelog that disagree stop the build. Installing it system-wide stays a manual step.
# Arguments: the source folder, the expected version, the expected maintainer.
source "$(dirname "$0")/common.sh"
source_dir=$1
version=$2
maintainer=$3

src="$scratch/src"
mkdir "$src"
tar -C "$source_dir" --exclude-vcs --exclude='./build*' --exclude='./obj-*' -c . | tar -x -C "$src"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$scratch/build.log" 2>&1) ||
    { tail -40 "$scratch/build.log" >&2; fail "dpkg-buildpackage failed"; }
arch=$(dpkg --print-architecture)
deb="$scratch/vantrel-server_${version}_$arch.deb"
dbgsym="$scratch/vantrel-server-dbgsym_${version}_$arch.deb"
changes="$scratch/vantrel-server_${version}_$arch.changes"
for made in "$deb" "$dbgsym" "$changes"; do
    [ -f "$made" ] || fail "no $(basename "$made"); found: $(ls "$scratch")"
done

# lintian, everything shown: the package itself has nothing to say beyond its justified overrides;
# the upload as a whole (the debug symbols too) has no error and no warning.
lintian -EvIi --pedantic "$deb" 2>/dev/null >"$scratch/lintian" || true
! grep -E '^[EWIPX]: ' "$scratch/lintian" >&2 || fail "lintian reports the tags above for $(basename "$deb")"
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
[ -z "$(field Recommends)" ] || fail "Recommends is '$(field Recommends)', expected none"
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
# lintian overrides.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expect_tree_listing <(tree_of "$root/usr" | grep -Ev ' share/(doc|lintian)/' | sed 's/\.1\.gz$/.1/') "the package's tree"
for doc in doc/vantrel-server/copyright doc/vantrel-server/changelog.gz lintian/overrides/vantrel-server; do
    [ -f "$root/usr/share/$doc" ] || fail "no /usr/share/$doc"
done
expect_program_link "$root/usr"
expect_desktop_entry "$root/usr/share/applications/vantrel-server.desktop" '"/usr/bin/VantrelSrv"'
program="$root/usr/lib/vantrel-server/VantrelSrv"
file -L "$program" | grep -q ', stripped' || fail "the program is not stripped"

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

# A new version in the record without a changelog entry for it stops the build before compiling.
sed -i 's/^FileVersion = .*/FileVersion = 9.9.9.9/' "$src/about/VantrelSrv.verinfo"
if (cd "$src" && dpkg-buildpackage -us -uc -b >"$scratch/mismatch.log" 2>&1); then
    fail "the package was built with the record at 9.9.9.9 and the changelog at $version"
fi
grep -q "debian/changelog is at $version, the version record (about/VantrelSrv.verinfo) at 9.9.9.9" "$scratch/mismatch.log" ||
    { tail -5 "$scratch/mismatch.log" >&2; fail "the mismatch was not named"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; debug symbols: $(basename "$dbgsym")"
