#!/usr/bin/env bash
# Runs the command given in a mount namespace of its own where /etc/resolv.conf names one name
# server, 127.0.0.77, and /etc/hosts is a file of the run's own ("127.0.0.1 localhost"), so that a
# test decides what every name lookup finds and nothing it does reaches the machine's files. The
# command finds the server's address in VANTREL_PRIVATE_NAMESERVER and the hosts file, which it may
# rewrite, in VANTREL_PRIVATE_HOSTS. Exits with 77 (skipped) where no mount namespace can be made.
set -euo pipefail
if [ "${VANTREL_PRIVATE_MOUNTS:-}" != 1 ]; then
  unshare --mount true 2>/dev/null || { echo "no mount namespace can be made here: skipped"; exit 77; }
  VANTREL_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
files=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-resolver.XXXXXX")
trap 'rm -rf "$files"' EXIT
echo "nameserver 127.0.0.77" >"$files/resolv.conf"
echo "127.0.0.1 localhost" >"$files/hosts"
mount --bind "$files/resolv.conf" /etc/resolv.conf
mount --bind "$files/hosts" /etc/hosts
export VANTREL_PRIVATE_NAMESERVER=127.0.0.77 VANTREL_PRIVATE_HOSTS=$files/hosts
"$@"
