#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its control fields, its computed dependencies and
# its contents. Installing it system-wide stays a manual step.
# Arguments: the build folder, the expected version, the expected maintainer.
source "$(dirname "$0")/common.sh"
build=$1
version=$2
maintainer=$3

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
arch=$(dpkg --print-architecture)
deb="$scratch/out/vantrel-server_${version}_$arch.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); found: $(ls "$scratch/out")"

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() { # name value
    [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', expected '$2'"
}
expect_field Package vantrel-server
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Maintainer "$maintainer"
expect_field Section net
expect_field Recommends xdg-utils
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

dpkg-deb -x "$deb" "$scratch/root"
expect_tree "$scratch/root/usr"
expect_program_link "$scratch/root/usr"
expect_desktop_entry "$scratch/root/usr/share/applications/vantrel-server.desktop" '"/usr/bin/VantrelSrv"'
program="$scratch/root/usr/lib/vantrel-server/VantrelSrv"
file -L "$program" | grep -q ', stripped' || fail "the program is not stripped"

# Stripping kept the program's version record, and the package says what the record says.
objcopy --dump-section .vs_version_info="$scratch/record" "$program" "$scratch/copy" ||
    fail "the packaged program lost its version record"
record_string() { strings -el "$scratch/record" | grep -A1 -x "$1" | sed -n 2p; }
[ "$(record_string FileVersion)" = "$version" ] || fail "the record's FileVersion is $(record_string FileVersion)"
[[ $maintainer == "$(record_string CompanyName) <"* ]] || fail "the record's CompanyName is $(record_string CompanyName)"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
