#!/usr/bin/env bash
# Installs the build into a scratch prefix whose name needs quoting, checks the tree, its icons and its
# desktop entry, then starts the program the way a desktop menu does (through the entry, which runs the
# link in bin/) under an X server of its own, and checks what its help command does for a help file that is
# missing, one that is damaged and a real one in the install folder's Help/ (the texts of the viewer's
# window are checked in tst_helpviewer, the help window itself in tst_helpwindow).
# Arguments: the build folder, the program's 32 x 32 picture, a help source for halibut.
source "$(dirname "$0")/common.sh"
build=$1
picture=$2
help_source=$3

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
# Sizes between the multiples: the picture repeated to the next multiple, then averaged down, so that
# no pixel weighs more than another (repeating pixels unevenly would differ in hundreds of pixels).
# The 24 is drawn at its size, the same way; ImageMagick's box filter averages 4:3 otherwise.
expect_averaged_pixels() { # size multiple
    convert "$picture" -sample "$2x$2" -scale "$1x$1" "$scratch/expected.png"
    compare -metric AE -fuzz 1% "$scratch/expected.png" "$icons/$1x$1/apps/vantrel-server.png" null: 2>/dev/null ||
        fail "the PNG icon at $1 x $1 is not the picture at $2 x $2 averaged down"
}
expect_averaged_pixels 16 32
expect_averaged_pixels 48 64
[ "$(identify -format %wx%h "$icons/24x24/apps/vantrel-server.png")" = 24x24 ] || fail "the 24 x 24 icon is not 24 x 24"
for size in 32 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/vantrel-server.svg" -o "$scratch/svg.png"
    expect_same_pixels "$scratch/svg.png" "$size" "the SVG icon"
done

entry="$prefix/share/applications/vantrel-server.desktop"
# In a quoted Exec value, $ and ` take a backslash, which the key file's escaping doubles.
expect_desktop_entry "$entry" "\"$(printf '%s' "$prefix" | sed 's/[$`]/\\\\&/g')/bin/VantrelSrv\""

start_xvfb
(cd / && DISPLAY=$display QT_QPA_PLATFORM=xcb gio launch "$entry")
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
help_windows() { x xdotool search --onlyvisible --name '^Help$' 2>/dev/null || true; }
help_window() { help_windows | head -1 | grep .; }
# Closes the viewer's window as a person does (Return on its OK button).
close_help() {
    x xdotool windowfocus --sync "$(help_window)" key Return
    for _ in $(seq 50); do help_window >/dev/null || return 0; sleep 0.1; done
    fail "the help viewer's window did not close"
}
helpfile="$(realpath "$prefix")/lib/vantrel-server/Help/Vantrel.hlp"

# No help file yet: the viewer reports it in a window of its own and opens nothing. F1 again, from
# the main window, raises that window instead of stacking another.
press_f1_until help_window >/dev/null || fail "F1 with no help file opened no help viewer window"
for _ in 1 2; do
    x xdotool windowfocus --sync "$window" key F1
    for _ in $(seq 30); do [ "$(x xdotool getwindowfocus getwindowname 2>/dev/null)" = Help ] && break; sleep 0.1; done
    [ "$(x xdotool getwindowfocus getwindowname 2>/dev/null)" = Help ] || fail "F1 again did not bring the viewer's window back"
done
[ "$(help_windows | wc -l)" -eq 1 ] || fail "F1 three times left $(help_windows | wc -l) help viewer windows"
close_help

# A damaged help file dropped into the install folder's Help/: the viewer's window says what is wrong.
printf '\x3f\x5f\x03\x00' >"$prefix/lib/vantrel-server/Help/Vantrel.hlp"
press_f1_until help_window >/dev/null || fail "F1 with a damaged help file opened no help viewer window"
close_help

# A real help file there: the help window opens on it, captioned with the file's title.
halibut --winhelp="$helpfile" "$help_source" >/dev/null || fail "halibut could not compile $help_source"
title=$(sed -n 's/^\\title //p' "$help_source")
help_shown() { x xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -q .; }
press_f1_until help_shown || fail "F1 did not open the help window on the help file in the install folder's Help/"
[ -z "$(help_windows)" ] || fail "the viewer reported a failure although the help window shows the file"
kill -0 "$pid" || fail "the program ended after the help command"

# The capability to open low ports goes to the executable; setcap refuses the link in bin/.
if [ "$(id -u)" -eq 0 ]; then
    setcap cap_net_bind_service=+ep "$prefix/lib/vantrel-server/VantrelSrv" || fail "setcap on the installed executable failed"
    getcap "$prefix/lib/vantrel-server/VantrelSrv" | grep -q 'cap_net_bind_service=ep' || fail "the executable lacks the capability"
    ! setcap cap_net_bind_service=+ep "$prefix/bin/VantrelSrv" 2>/dev/null || fail "setcap accepted the link in bin/"
fi
echo "installed program: window open, help window on $helpfile"
