#!/usr/bin/env bash
# The windows the program sizes itself fit the screen's available area at a large scale factor: the
# help window and the open-file dialog, frames included, lie within a screen of the size given.
# Arguments: the screen (WIDTHxHEIGHT), the scale factor, the window manager (none, openbox, xfwm4),
# a help source for halibut.
screen=$1
export QT_SCALE_FACTOR=$2
wm=$3
help_source=$4
source "$(dirname "$0")/lib.sh"

program_with_help "$help_source"
start_x "${screen}x24"
start_wm "$wm"
start_server "$WORK/program/VantrelSrv"

# Fails unless window $1, named $2, lies within the screen with its frame.
within_screen() {
  local X Y WIDTH HEIGHT extents left right top bottom
  # xdotool counts a reparented window's offset in its frame twice; xwininfo does not.
  read -r X Y WIDTH HEIGHT < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
  echo "$2: ${WIDTH}x$HEIGHT at $X,$Y, frame $left,$right,$top,$bottom on $screen at scale $QT_SCALE_FACTOR"
  ((X - left >= 0 && Y - top >= 0 && X + WIDTH + right <= ${screen%x*} && Y + HEIGHT + bottom <= ${screen#*x})) \
    || fail "$2 is not within the screen $screen"
}

# The window manager may place the window after it has been mapped: wait until it stands still.
sleep_until_still() {
  local before= now _
  for _ in $(seq 40); do
    now=$(xdotool getwindowgeometry "$1")
    [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.1
  done
}

xdotool windowfocus --sync "$WINDOW" key F1
help=$(wait_window '^Window Test Help$') || fail "F1 did not open the help window"
sleep_until_still "$help"
within_screen "$help" "the help window"
xdotool windowunmap "$help"

xdotool windowfocus --sync "$WINDOW" key alt+s
dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog"
xdotool windowfocus --sync "$dialog" type 8080
xdotool key Tab Return
files=$(wait_window '^Open$') || fail "the open-file dialog did not appear"
sleep_until_still "$files"
within_screen "$files" "the open-file dialog"
