#!/usr/bin/env bash
# Help under a dark colour scheme (qt6ct's "darker" with Fusion, as a desktop user sets it): every
# run of the topic's text stands out from the background by 4.5:1, and the hotspots' green by 3:1,
# read through AT-SPI from the running program.
# Arguments: a help source for halibut.
help_source=$1
source "$(dirname "$0")/lib.sh"
scheme=/usr/share/qt6ct/colors/darker.conf
[ -f "$scheme" ] || fail "qt6ct is not installed"

program_with_help "$help_source"
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$scheme" \
  >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
export QT_QPA_PLATFORMTHEME=qt6ct
start_x
switch_on_accessibility
start_server "$WORK/program/VantrelSrv"

xdotool windowfocus --sync "$WINDOW" key F1
wait_window '^Window Test Help$' >/dev/null || fail "F1 did not open the help window"
for _ in $(seq 50); do
  runs=$(timeout 20 "${ATSPI[@]}" contrast 2>$WORK/atspi.err) && [ -n "$runs" ] && break
  sleep 0.1
done
[ -n "$runs" ] || fail "the topic's text could not be read: $(tail -3 "$WORK/atspi.err")"
echo "$runs"
grep -q '^[0-9.]*|True|' <<<"$runs" || fail "no hotspot is green"
while IFS='|' read -r ratio green text; do
  floor=4.5
  [ "$green" = True ] && floor=3
  awk -v r="$ratio" -v f="$floor" 'BEGIN {exit !(r >= f)}' || fail "'$text' stands out by $ratio only, not $floor"
done <<<"$runs"
# The scheme's background: a run of the file's black text would stand out by 1.93 only.
grep -q '^1\.93|' <<<"$runs" && fail "the file's black text was kept"
echo "under a dark scheme the topic's text stands out by 4.5:1 and its hotspots by 3:1"
