#!/usr/bin/env bash
# Gathers the fuzzer's seeds: the committed corpus and, where scripts/install-deps fetched it, the
# help file that the Windows help compiler made (never committed, so copied here at build time).
# Arguments: the folder to fill, the committed corpus, the package cache.
set -euo pipefail
seeds=$1 corpus=$2 cache=$3

rm -rf "$seeds"
mkdir -p "$seeds"
cp "$corpus"/* "$seeds"/
for package in "$cache"/wx3.2-examples_*.deb; do
  [ -f "$package" ] || continue
  dpkg-deb --fsys-tarfile "$package" |
    tar -xO ./usr/share/doc/wx3.2-examples/examples/samples/help/doc.hlp >"$seeds/compiled.hlp"
done
