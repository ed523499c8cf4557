#!/bin/sh
# Writes the import fuzzer's seeds: the small pictures of the import tests, every format and
# layout, EXIF orientations and colour profiles, damaged ones included, and small bombs of
# every kind (hostile-*, of both generators), so that the fuzzer starts where decoding costs the most.
# Usage: fuzz/make-import-corpus.sh
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
../tests/import/make-pictures.py "$work"
../bench/make-hostile.py --seeds "$work" >/dev/null
../bench/make-hostile-extra.py --seeds "$work" >/dev/null
mkdir -p corpus-import
for f in "$work"/*.*; do
    case "$f" in *.icc) continue ;; esac
    # Large files make slow seeds; their layouts are in the small ones.
    [ "$(stat -c %s "$f")" -le 16384 ] && cp "$f" corpus-import/
done
ls corpus-import | wc -l
