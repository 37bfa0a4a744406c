#!/usr/bin/env bash
# The program's modal windows under a window manager ($1: none, openbox or xfwm4), as the window
# manager sees them: the port dialog, the box after it and the About window are each transient for
# the main window, of the dialog or utility type, modal, and show no icon. Minimising one never
# leaves the blocked main window alone on screen, and activating the main window brings the modal
# window back with the focus. Screenshots of each are left in $2 for a look by eye.
WM=$1 SHOTS=$2
source "$(dirname "$0")/lib.sh"
start_x
start_wm "$WM"
start_server

prop() { xprop -id "$1" -notype "$2" 2>/dev/null | sed -n 's/^[^=:]*[=:] *//p'; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
active() { [ "$(($(xprop -root -notype -f _NET_ACTIVE_WINDOW 32x '=$0\n' _NET_ACTIVE_WINDOW | cut -d= -f2)))" -eq "$1" ]; }
# $1 the picture's name, $2 the window it is about. A capture of the whole screen can show a box of
# Xvfb's black where it is drawn, so the window's own capture is laid over it at its place.
shot() {
  local x y
  sleep 0.3
  xwd -root -silent | convert xwd:- "$WORK/screen.png"
  xwd -id "$2" -silent | convert xwd:- "$WORK/window.png"
  x=$(xwininfo -id "$2" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$2" | awk '/Absolute upper-left Y/ {print $NF}')
  convert "$WORK/screen.png" "$WORK/window.png" -geometry "+$x+$y" -composite "$SHOTS/$1-$WM.png"
}

# $1 the modal window, $2 its title, $3 its window type.
expect_modal_hints() {
  [ "$(($(prop "$1" WM_TRANSIENT_FOR | awk '{print $NF}')))" -eq "$WINDOW" ] \
    || fail "$2 is transient for '$(prop "$1" WM_TRANSIENT_FOR)', not the main window"
  [[ $(prop "$1" _NET_WM_WINDOW_TYPE) == _NET_WM_WINDOW_TYPE_$3* ]] || fail "$2 is of type $(prop "$1" _NET_WM_WINDOW_TYPE)"
  [[ $(prop "$1" _NET_WM_STATE) == *_NET_WM_STATE_MODAL* ]] || fail "$2 is not modal: $(prop "$1" _NET_WM_STATE)"
}

# $1 the window, $2 its title: it gives the window manager an icon (without one, the window manager
# would draw the program's or its own), and every pixel of it is see-through.
expect_no_icon() {
  local icon
  icon=$(xprop -id "$1" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON)
  [[ $icon == _NET_WM_ICON=* ]] || fail "$2 has no icon of its own: $icon"
  # Width and height first, then one ARGB value a pixel.
  [ "$(echo "${icon#*=}" | tr ',' '\n' | tail -n +3 | grep -cv '^ *0$')" -eq 0 ] || fail "$2 has an icon that shows"
}

# $1 the modal window, $2 its title: what the window manager offers, what minimising does, and
# activating the main window.
expect_minimise_handled() {
  [ "$WM" = none ] && return 0
  local actions
  actions=$(prop "$1" _NET_WM_ALLOWED_ACTIONS)
  # openbox offers to minimise any window with a title bar, whatever the window asks for.
  if [ "$WM" = openbox ]; then
    [[ $actions == *MINIMIZE* ]] || fail "openbox no longer offers to minimise $2: see what it does now"
  else
    [[ $actions != *MINIMIZE* ]] || fail "$WM offers to minimise $2: $actions"
  fi
  xdotool windowminimize "$1"
  sleep 0.5
  if viewable "$WINDOW" && ! viewable "$1"; then fail "minimising $2 left the blocked main window alone"; fi
  xdotool windowactivate "$WINDOW" 2>/dev/null || true
  for _ in $(seq 100); do viewable "$1" && active "$1" && break; sleep 0.05; done
  viewable "$1" || fail "activating the main window did not bring $2 back"
  active "$1" || fail "activating the main window left $2 without the focus"
}

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+s
dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog"
expect_modal_hints "$dialog" "the port dialog" DIALOG
expect_no_icon "$dialog" "the port dialog"
shot port-dialog "$dialog"
expect_minimise_handled "$dialog" "the port dialog"

box=$(cancel_port_dialog "$dialog") || fail "Cancel in the port dialog gave no box"
expect_modal_hints "$box" "the error box" DIALOG
shot error-box "$box"
expect_minimise_handled "$box" "the error box"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do viewable "$box" 2>/dev/null || break; sleep 0.05; done

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+h a
about=$(wait_window '^About Vantrel$') || fail "Help > About did not open the About window"
expect_modal_hints "$about" "the About window" UTILITY
expect_no_icon "$about" "the About window"
shot about-window "$about"
expect_minimise_handled "$about" "the About window"
xdotool windowfocus --sync "$about"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^About Vantrel$' >/dev/null || break; sleep 0.05; done
xdotool search --onlyvisible --name '^About Vantrel$' >/dev/null && fail "Enter did not close the About window"
alive || fail "the program died"
echo "modal windows under $WM: transient, typed, modal, without icon; screenshots in $SHOTS"
