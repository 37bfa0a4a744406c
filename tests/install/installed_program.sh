#!/usr/bin/env bash
# Installs the build into a scratch prefix whose name needs quoting, checks the tree, its icons and its
# desktop entry, then starts the program the way a desktop menu does (through the entry, which runs the
# link in bin/) under an X server of its own, and checks where its help command looks for the help file.
# Arguments: the build folder, the program's 32 x 32 picture.
source "$(dirname "$0")/common.sh"
build=$1
picture=$2

prefix="$scratch/my \`pre\$fix\`"
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_tree "$prefix"
expect_program_link "$prefix"

# The manifest is what an uninstall removes: it must name every file and link the install made.
diff <(LC_ALL=C sort "$build/install_manifest.txt") \
     <(find "$prefix" \( -type f -o -type l \) | LC_ALL=C sort) >&2 ||
    fail "install_manifest.txt does not list exactly the installed files"

# Every size shows the program's own picture, each pixel repeated without smoothing.
expect_same_pixels() { # picture-file size what
    convert "$picture" -sample "$2x$2" "$scratch/expected.png"
    compare -metric AE "$scratch/expected.png" "$1" null: 2>/dev/null ||
        fail "$3 at $2 x $2 differs from the picture enlarged"
}
icons="$prefix/share/icons/hicolor"
for size in 32 64 128 256; do
    expect_same_pixels "$icons/${size}x$size/apps/vantrel-server.png" "$size" "the PNG icon"
done
for size in 32 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/vantrel-server.svg" -o "$scratch/svg.png"
    expect_same_pixels "$scratch/svg.png" "$size" "the SVG icon"
done

entry="$prefix/share/applications/vantrel-server.desktop"
# In a quoted Exec value, $ and ` take a backslash, which the key file's escaping doubles.
expect_desktop_entry "$entry" "\"$(printf '%s' "$prefix" | sed 's/[$`]/\\\\&/g')/bin/VantrelSrv\""

# The help viewer hands an existing help file to the desktop's opener, xdg-open; this one records it.
mkdir "$scratch/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$scratch/opened" >"$scratch/opener/xdg-open"
chmod +x "$scratch/opener/xdg-open"

start_xvfb
(cd / && PATH="$scratch/opener:$PATH" DISPLAY=$display QT_QPA_PLATFORM=xcb gio launch "$entry")
window=$(wait_for_window '^Vantrel Server') || fail "the program's window did not open"
pid=$(x xdotool getwindowpid "$window")
started+=("$pid")
[ "$(realpath "/proc/$pid/exe")" = "$(realpath "$prefix/lib/vantrel-server/VantrelSrv")" ] ||
    fail "the window belongs to $(realpath "/proc/$pid/exe"), not to the installed program"
[ "$(x xdotool getwindowname "$window")" = "Vantrel Server V.$VANTREL_VERSION" ] || fail "caption: $(x xdotool getwindowname "$window")"
x xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window does not carry the 32 x 32 icon"

# F1 in the main window, pressed again if the condition does not come true (the key may arrive before
# the window has taken the focus).
press_f1_until() {
    local _
    for _ in 1 2 3 4 5; do
        x xdotool windowfocus --sync "$window" key F1
        for _ in $(seq 20); do "$@" && return 0; sleep 0.1; done
    done
    return 1
}
help_window() { x xdotool search --onlyvisible --name '^Help$' 2>/dev/null | head -1 | grep .; }

# No help file yet: the viewer reports it in a window of its own and opens nothing.
press_f1_until help_window >/dev/null || fail "F1 with no help file opened no help viewer window"
[ ! -e "$scratch/opened" ] || fail "the opener was run for a missing help file"
x xdotool windowfocus --sync "$(help_window)" key Return

# A help file dropped into the install folder's Help/ is the one F1 opens.
touch "$prefix/lib/vantrel-server/Help/Vantrel.hlp"
press_f1_until test -s "$scratch/opened" || fail "F1 did not open the help file in the install folder's Help/"
path=$(head -1 "$scratch/opened")
[ "$(realpath -m "$path")" = "$(realpath "$prefix")/lib/vantrel-server/Help/Vantrel.hlp" ] ||
    fail "help path $path is not the install folder's Help/Vantrel.hlp"
kill -0 "$pid" || fail "the program ended after the help command"
echo "installed program: window open, help file $path"
