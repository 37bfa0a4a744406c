#!/usr/bin/env bash
# The real program under Xvfb with a help file in its folder, started from another folder that holds
# a different one, driven as a person does: F1 opens the help window (on the file beside the
# executable) on the contents topic; a jump followed by a click on its green text and by Tab and
# Enter; Back and Alt+Left; the index; the browse sequence by Alt+> and Alt+<; the text copied to the clipboard; a popup opened by a click
# and closed by Escape; and serving goes on meanwhile.
# Arguments: a help source for halibut, the writer of the popup fixture, the window manager (none,
# openbox).
help_source=$1
write_popup_fixture=$2
wm=$3
source "$(dirname "$0")/lib.sh"

# The program looks for Help/Vantrel.hlp beside its executable: a copy of its own gets one.
program_with_help "$help_source"
helpfile="$WORK/program/Help/Vantrel.hlp"
# Started from another folder that holds a help file of its own, which the program must not read.
mkdir -p "$WORK/elsewhere/Help"
"$write_popup_fixture" "$WORK/elsewhere/Help/Vantrel.hlp" || fail "the popup fixture was not written"
cd "$WORK/elsewhere"
start_x
start_wm "$wm"
start_server "$WORK/program/VantrelSrv"

# F1 in the main window until a window named $1 shows (the key may arrive before the window has
# taken the focus); prints its id.
press_f1_for() {
  local _
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$WINDOW" key F1
    wait_window "$1" 2 && return 0
  done
  return 1
}

if ! HELP=$(press_f1_for '^Window Test Help$'); then
  wait_window '^Popups and pictures$' 1 >/dev/null && fail "F1 opened the help file of the working folder"
  fail "F1 did not open the help window"
fi

# What the window's text holds, copied as a person does (Ctrl+A, Ctrl+C), its first line.
copied_first_line() {
  xdotool windowfocus --sync "$HELP" key ctrl+a ctrl+c
  local _ text
  for _ in $(seq 30); do
    text=$(xclip -o -selection clipboard 2>/dev/null | head -1) && [ -n "$text" ] && { echo "$text"; return 0; }
    sleep 0.1
  done
}
# Waits until the text's first line is $1.
expect_topic() {
  local _ seen
  for _ in $(seq 30); do
    seen=$(copied_first_line)
    [ "$seen" = "$1" ] && return 0
    printf '' | xclip -selection clipboard
    sleep 0.1
  done
  fail "$2: the help window shows '$seen', not '$1'"
}
# Clicks the first pixel of the window in the hotspots' green, the selection of the copy undone first.
click_green() {
  local at _
  xdotool windowfocus --sync "$HELP" key ctrl+Home
  for _ in $(seq 30); do
    at=$(xwd -id "$HELP" -silent | convert xwd:- txt:- | awk -F'[,: ]+' '/#008000/ && !found { print $1, $2; found = 1 }')
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || fail "no green hotspot in the help window"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$HELP" $at click 1
}

expect_topic "Window Test Help" "F1"
click_green
expect_topic "Chapter 1: Starting out" "a click on the first jump"
xdotool windowfocus --sync "$HELP" key alt+b
expect_topic "Window Test Help" "Back"
xdotool windowfocus --sync "$HELP" key ctrl+Home Tab Tab Return
expect_topic "Chapter 2: The end" "Tab, Tab and Enter"
xdotool windowfocus --sync "$HELP" key alt+Left
expect_topic "Window Test Help" "Alt+Left"
# The index's last entry is "test file", whose topic is the first chapter.
xdotool windowfocus --sync "$HELP" key alt+i End Return
expect_topic "Chapter 1: Starting out" "the index's last entry"
# The browse sequence by its keys, the shifted characters typed as a person types them.
xdotool windowfocus --sync "$HELP" key alt+greater
expect_topic "Section 1.1: The details" "Alt+>"
xdotool windowfocus --sync "$HELP" key alt+less
expect_topic "Chapter 1: Starting out" "Alt+<"
alive || fail "the program died in the help window"

# A file with a popup in place of the first: F1 reads it anew. The popup closes on Escape.
"$write_popup_fixture" "$helpfile" || fail "the popup fixture was not written"
HELP=$(press_f1_for '^Popups and pictures$') || fail "F1 did not show the changed help file"
click_green
popup=$(wait_window '^Help popup$') || fail "a click on the popup hotspot opened no popup"
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Help popup$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Help popup$' >/dev/null 2>&1 && fail "Escape did not close the popup $popup"

# The help window is no modal window: the main window still takes Start.
xdotool windowfocus --sync "$WINDOW" key alt+s
wait_window '^Port Selection$' >/dev/null || fail "Start did not open the port dialog while help was open"
alive || fail "the program died"
echo "help window: contents, click, Back, Tab and Enter, Alt+Left, index, Alt+> and Alt+<, copy, popup and Escape"
