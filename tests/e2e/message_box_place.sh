#!/usr/bin/env bash
# The program's error message boxes open centred on the screen, not on the main window they are modal
# for, under a window manager ($1: none or openbox): the main window is moved towards a corner first,
# then the port dialog is cancelled ("Server did not start!") and the open-file dialog is cancelled
# ("No file was selected"). The centre measured is the box's outer one, its frame included.
WM=$1
source "$(dirname "$0")/lib.sh"
start_x
start_wm "$WM"
start_server

read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')

# "left right top bottom" of the frame the window manager drew around window $1; zeros without one.
frame_extents() {
    local extents
    extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS = //p' | tr -d ,)
    echo "${extents:-0 0 0 0}"
}

# The outer centre of window $1, as "x y".
outer_center() {
    local x y width height left right top bottom
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "x=" $NF} /Absolute upper-left Y/ {print "y=" $NF}
        /Width:/ {print "width=" $NF} /Height:/ {print "height=" $NF}')"
    read -r left right top bottom < <(frame_extents "$1")
    echo $((x - left + (width + left + right) / 2)) $((y - top + (height + top + bottom) / 2))
}

# Box $1 (named $2 in messages) is centred on the screen, within the rounding of halves.
# The window manager may still be settling the frame: the place is looked at until it is right.
expect_screen_centred() {
    local x y _
    for _ in $(seq 100); do
        read -r x y < <(outer_center "$1")
        [ $((x - screen_width / 2)) -ge -2 ] && [ $((x - screen_width / 2)) -le 2 ] &&
            [ $((y - screen_height / 2)) -ge -2 ] && [ $((y - screen_height / 2)) -le 2 ] && return 0
        sleep 0.05
    done
    fail "$2 is centred at $x,$y, not on the screen's centre $((screen_width / 2)),$((screen_height / 2))"
}

close_box() {
    xdotool windowfocus --sync "$1"
    xdotool key Return
    for _ in $(seq 100); do xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0; sleep 0.05; done
    fail "the box did not close"
}

xdotool windowmove --sync "$WINDOW" 900 600 || fail "the main window could not be moved"
read -r main_x main_y < <(outer_center "$WINDOW")

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog"
box=$(cancel_port_dialog "$dialog") || fail "Cancel in the port dialog gave no box"
expect_screen_centred "$box" "the box after the port dialog"
close_box "$box"

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog again"
xdotool windowfocus --sync "$dialog"
xdotool key Tab Return
files=$(wait_window '^Open$') || fail "the open-file dialog did not appear"
xdotool windowfocus --sync "$files"
xdotool key Escape
box=$(wait_window '^Error$') || fail "cancelling the open-file dialog gave no box"
expect_screen_centred "$box" "the box after the open-file dialog"
close_box "$box"
alive || fail "the program died"
echo "message boxes under $WM centred on the screen, the main window's centre at $main_x,$main_y"
