#!/usr/bin/env bash
# The paragrapher driver's memory: the largest resident set of one hvp.com run (with the reflow
# it starts) on a generated program of SIZE bytes (default 200 MB) and on a one-line program.
# hvp streams reflow's output and the new text through files, so the figure should not grow
# with the program (target: under 16 MB at 200 MB).
#   bench/drivers/run.sh BUILD_DIR [SIZE]
#   (BUILD_DIR holds bin/hvp.com, bin/reflow and bin/lexgram_bench_gen)
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [SIZE]}" && pwd)
size=${2:-200000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH="$build/bin:$PATH" HVDRIVES="$work/drives"

"$build/bin/lexgram_bench_gen" big.hv "$size" u >/dev/null
echo "const a := 1;" >small.hv
peak_kb() { /usr/bin/time -f "%M" "$build/bin/hvp.com" -n77 "$1" 2>&1 >/dev/null | tail -n 1; }
before=$(wc -c <big.hv)
big=$(peak_kb big.hv)
small=$(peak_kb small.hv)
printf "hvp peak RSS: %s KB on a %s-byte program (%s bytes rewritten), %s KB on a one-line one\n" \
  "$big" "$before" "$(wc -c <big.hv)" "$small"
