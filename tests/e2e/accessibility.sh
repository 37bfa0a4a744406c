#!/usr/bin/env bash
# What a screen reader finds, read through AT-SPI on a session bus of the test's own with
# accessibility switched on, as a screen reader sets it: the log and the port field named (and
# letters typed there with Alt or Super held kept out of it), the help window a frame with its
# caption, its topic a text with its hotspots as links, Tab onto one announcing it, a link pressed
# through AT-SPI opening its topic, and the browse buttons named for what they do. Nothing of the
# buses outlives the test.
# Arguments: a help source for halibut, the close request's sender.
help_source=$1
WMCLOSE=$2
source "$(dirname "$0")/lib.sh"

program_with_help "$help_source"
start_x

switch_on_accessibility

start_server "$WORK/program/VantrelSrv"

# Waits until the program's objects include a line matching the pattern $1; fails with $2.
expect_object() {
  local _ objects
  for _ in $(seq 50); do
    objects=$(timeout 20 "${ATSPI[@]}" tree) && grep -qE "$1" <<<"$objects" && return 0
    sleep 0.1
  done
  echo "$objects" >&2
  fail "$2"
}

expect_object '^[0-9]+ text\|Log\|.*Text' "the log is not a text named Log"

xdotool windowfocus --sync "$WINDOW" key alt+s
dialog=$(wait_window '^Port Selection$') || fail "Start did not open the port dialog"
expect_object '^[0-9]+ text\|Select a TCP port to be used by the server to accept connections from the clients\. Keep in mind that some ports might be already in use by the system\.\|' \
  "the port field is not named by the dialog's explanation"
# Letters typed with Alt or Super held are refused as any other: the field keeps its text.
xdotool windowfocus --sync "$dialog" key alt+x super+s alt+shift+s 2
expect_object '^[0-9]+ text\|Select a TCP port[^|]*\|[^|]*\|2$' "letters typed with Alt or Super held entered the port field"
box=$(cancel_port_dialog "$dialog") || fail "Cancel did not lead to the error box"
xdotool windowfocus --sync "$box" key Return

xdotool windowfocus --sync "$WINDOW" key F1
help=$(wait_window '^Window Test Help$') || fail "F1 did not open the help window"
expect_object '^1 frame\|Window Test Help\|' "the help window is not a frame named by its caption"
expect_object '^[0-9]+ push button\|Previous topic\|' "<< is not named for what it does"
expect_object '^[0-9]+ push button\|Next topic\|' ">> is not named for what it does"
expect_object '^[0-9]+ document frame\|\|[^|]*Text[^|]*\|Window Test Help Written for the help window.s tests\. Chapter 1: Starting out' "the topic is not a text holding the contents"
expect_object '^[0-9]+ link\|Chapter 1: Starting out\|[^|]*Action' "the first hotspot is not a link that can be pressed"
expect_object '^[0-9]+ link\|Chapter 2: The end\|' "the second hotspot is not a link"

xdotool windowfocus --sync "$help"
focused=$(timeout 20 "${ATSPI[@]}" focus Tab)
[ "$focused" = "link|Chapter 1: Starting out" ] || fail "Tab onto the first hotspot announced '$focused'"
timeout 20 "${ATSPI[@]}" press "Chapter 2: The end" || fail "the link could not be pressed"
expect_object '^[0-9]+ document frame\|\|[^|]*\|.*The last chapter\.' "pressing the link did not open its topic"

close_server
echo "the log, the port field, the help window, its topic and its links are found, named and pressed"
