#!/usr/bin/env bash
# The real program under Xvfb: Help > About chosen with the keys; the About window's title, size
# and place over the main window; the program's icon doubled on it, its white showing the panel
# through; Escape leaving it open and Enter closing it. A screenshot of the window is left at $1
# for a look by eye.
SHOT=$1
source "$(dirname "$0")/../e2e/lib.sh"
start_x
start_server

xdotool key --window "$WINDOW" alt+h a
about=$(wait_window '^About Vantrel$') || fail "Help > About did not open the About window"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
main_x=$X main_y=$Y main_w=$WIDTH main_h=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$about")"
[ "$WIDTH x $HEIGHT" = "459 x 169" ] || fail "About window is $WIDTH x $HEIGHT"
# Without a window manager the frames are empty, so outer and client sizes agree.
want_x=$(( main_x + (main_w - WIDTH) / 2 )) want_y=$(( main_y + (main_h - HEIGHT) / 2 ))
(( want_x < 0 )) && want_x=0
(( want_y < 0 )) && want_y=0
[ "$X,$Y" = "$want_x,$want_y" ] || fail "About window at $X,$Y, not at $want_x,$want_y"

# Icon pixel (x, y) is the 2 x 2 block at Image1's place (21, 29) + 2 (x, y).
pixel() { convert "$SHOT" -format "%[hex:p{$(( 21 + 2 * $1 + $3 )),$(( 29 + 2 * $2 + $4 ))}]" info:; }
block() { for d in "0 0" "1 0" "0 1" "1 1"; do pixel "$1" "$2" $d; echo; done | sort -u | tr -d '\n'; }
# The window may not have painted yet when it shows: captured until its icon's frame is there.
for _ in $(seq 50); do
  xwd -id "$about" -silent | convert xwd:- "$SHOT"
  [ "$(block 3 2)" = 000000 ] && break
  sleep 0.1
done
[ "$(block 20 15)" = 00FF00 ] || fail "the icon's green arrow is $(block 20 15)"
[ "$(block 3 2)" = 000000 ] || fail "the icon's black frame is $(block 3 2)"
ground=$(block 0 31)
[ ${#ground} -eq 6 ] && [ "$ground" != FFFFFF ] || fail "the see-through ground is $ground"
[ "$(block 4 3)" = "$ground" ] || fail "the icon's white pixel is $(block 4 3), not see-through"

# Real key presses to the focused About window: sent to it by id, the release of Enter would find
# the window already gone.
xdotool windowfocus --sync "$about"
xdotool key Escape
sleep 0.5
xdotool search --onlyvisible --name '^About Vantrel$' >/dev/null || fail "Escape closed the About window"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^About Vantrel$' >/dev/null || break; sleep 0.05; done
xdotool search --onlyvisible --name '^About Vantrel$' >/dev/null && fail "Enter did not close the About window"
alive || fail "the program died"
echo "About window shown and closed; screenshot at $SHOT"
