#!/usr/bin/env bash
# The manual page renders without a warning from man and groff and says what a user looks for; the
# software centres' metainfo passes appstreamcli's validation and carries the version record's release
# and the desktop entry's name. Both install paths install them (expected-tree.txt).
# Arguments: the built manual page, the built metainfo file, the expected version.
source "$(dirname "$0")/common.sh"
page=$1
metainfo=$2
version=$3

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$scratch/page" 2>"$scratch/warnings" ||
    fail "man could not render $page"
[ ! -s "$scratch/warnings" ] || { cat "$scratch/warnings" >&2; fail "man --warnings reports the lines above"; }
for heading in NAME SYNOPSIS DESCRIPTION "MEASURING A LINK" "PORT PRIVILEGE" FILES "SEE ALSO"; do
    grep -qx "$heading" "$scratch/page" || fail "the manual page has no $heading section"
done
for text in "Vantrel Server $version" /usr/lib/vantrel-server/Help/Vantrel.hlp \
            "setcap cap_net_bind_service=+ep /usr/lib/vantrel-server/VantrelSrv" \
            "curl(1), socat(1), pv(1), nc(1)"; do
    grep -qF "$text" "$scratch/page" || fail "the manual page does not say '$text'"
done
# The commands for measuring a link are the README's, which tests/e2e/measuring.sh runs against the program.
commands=0
while IFS= read -r command; do
    grep -qF -- "$command" "$scratch/page" || fail "the manual page lacks the README's command: $command"
    commands=$((commands + 1))
done < <(awk '/^## Measuring a link/ { on = 1; next } on && /^## / { exit } on && /^    / { sub(/^    /, ""); print }' \
             "$here/../../README.md")
[ "$commands" -eq 3 ] || fail "the README's measuring section has $commands commands, not 3"
[ "$(lexgrog "$page")" = "$page: \"VantrelSrv - serve a test file over TCP to measure a network link's throughput\"" ] ||
    fail "whatis reads the page as $(lexgrog "$page")"

appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/validation" 2>&1 ||
    { cat "$scratch/validation" >&2; fail "appstreamcli rejects $metainfo"; }
! grep -E '^[EWP]:' "$scratch/validation" >&2 || fail "appstreamcli has the remarks above"
xml() { xmllint --xpath "string($1)" "$metainfo"; }
[ "$(xml '/component/releases/release/@version')" = "$version" ] || fail "the release is $(xml '/component/releases/release/@version')"
[ "$(xml '/component/name')" = "Vantrel Server" ] || fail "the name is $(xml '/component/name')"
[ "$(xml "/component/launchable[@type='desktop-id']")" = vantrel-server.desktop ] || fail "the launchable is not the desktop entry"
[ -n "$(xml '/component/screenshots/screenshot/image')" ] || fail "no screenshot"
echo "manual page: $(wc -l <"$scratch/page") lines, no warning; metainfo: $(tail -1 "$scratch/validation")"
