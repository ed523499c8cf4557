#!/bin/sh
# The slowest pictures within the import's point limits (bench/make-limit-pictures.py: PNGs of
# photo-like cost, 8 and 16 bits, interlaced, with a colour profile), each converted RUNS times,
# against the 2 s every input must keep; the decoding alone (bench/decoder_floor) beside it.
# Usage: bench/compare-limits.sh [BUILD_DIR] [RUNS] [POINTS WIDE_POINTS]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-3}
CONVERT=$(realpath "$BUILD/tamrilo-convert")
FLOOR=$(realpath "$BUILD/bench/decoder_floor")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The limits as the core has them, unless given.
POINTS=${3:-$(sed -n 's/.*kMaxImportPoints = \(.*\);/\1/p' import/Import.h)}
WIDE=${4:-$(sed -n 's/.*kMaxWidePngPoints = \(.*\);/\1/p' import/Import.h)}
eval_points() {
    /usr/bin/python3 -c "import re, sys; print(eval(re.sub(r'std::uint64_t\{(\d+)\}', r'\1', sys.argv[1])))" "$1"
}
/usr/bin/python3 bench/make-limit-pictures.py "$work" "$(eval_points "$POINTS")" "$(eval_points "$WIDE")" >"$work/list"
while read -r name width x height; do
    f="$work/$name.png"
    hyperfine -N --runs "$RUNS" --export-json "$work/t.json" -n tamrilo "$CONVERT $f" \
        -n floor "$FLOOR $f" --output=null >/dev/null 2>&1
    /usr/bin/python3 - "$work/t.json" "$name" "$width" "$height" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
t, f = r["tamrilo"]["median"], r["floor"]["median"]
print("%-26s %5s x %-5s %.2f s (slowest %.2f s), decoding alone %.2f s  %s" % (
    sys.argv[2], sys.argv[3], sys.argv[4], t, r["tamrilo"]["max"], f,
    "within 2 s" if r["tamrilo"]["max"] <= 2 else "ABOVE 2 s"))
PY
done <"$work/list"
