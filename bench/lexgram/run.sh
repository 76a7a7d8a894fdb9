#!/usr/bin/env bash
# Times lexgram against `wc -w` on the same input, side by side:
#   1. one generated program of about 2 MB (at most 60 000 lines, at most 800 identifiers);
#   2. a main file that includes a dozen such 2 MB parts through -I.
# A batch is RUNS back-to-back runs whose wall time /usr/bin/time measures, divided by RUNS;
# batches of `wc -w` and of lexgram alternate, BATCHES of each, and each figure is the median
# batch (so that a busy moment of the machine counts once). The ratio is lexgram's median over
# wc's. The memory figure is the largest resident set of one lexgram run.
#   bench/lexgram/run.sh BUILD_DIR [RUNS [BATCHES]]
#   (BUILD_DIR holds bin/lexgram and bin/lexgram_bench_gen)
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-20}
batches=${3:-5}
lexgram=$build/bin/lexgram
gen=$build/bin/lexgram_bench_gen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$gen" big.hv 2000000 u >/dev/null
mkdir parts
for i in 01 02 03 04 05 06 07 08 09 10 11 12; do cp big.hv parts/part$i; done
: >main.hv
for i in 01 02 03 04 05 06 07 08 09 10 11 12; do echo "include '%part$i'" >>main.hv; done
cat parts/part* >all.hv

check() {  # the input must be a clean program: no diagnostics, status 0
  local out
  out=$("$lexgram" "$@" a.tok a.ids ${INC:+-I parts/}) || { echo "lexgram failed on $1"; exit 1; }
  [ -z "$out" ] || { echo "diagnostics on $1:"; echo "$out" | head; exit 1; }
}
check big.hv
INC=1 check main.hv
lines=$(wc -l <big.hv)
ids=$(($(tr -d "\r" <a.ids | grep -c .) - 75))
echo "input: big.hv $(wc -c <big.hv) bytes, $lines lines, $ids identifiers;" \
     "main.hv includes 12 parts, $(wc -c <all.hv) bytes"
[ "$lines" -le 60000 ] && [ "$ids" -le 800 ] || { echo "input outside the limits"; exit 1; }

per_run() {  # per_run CMD...: milliseconds per run over $runs runs
  local total
  total=$( { /usr/bin/time -f "%e" bash -c 'for ((i = 0; i < '"$runs"'; i++)); do "$@" >/dev/null; done' _ "$@"; } 2>&1 )
  awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.1f", t * 1000 / n }'
}
peak_kb() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

report() {  # report NAME WC_FILE LEXGRAM_ARGS...
  local name=$1 wcfile=$2; shift 2
  per_run wc -w "$wcfile" >/dev/null  # warm the page cache
  local w="" l="" b
  for ((b = 0; b < batches; b++)); do
    w="$w $(per_run wc -w "$wcfile")"
    l="$l $(per_run "$lexgram" "$@")"
  done
  w=$(echo $w | median)
  l=$(echo $l | median)
  printf "%-10s wc -w %8s ms   lexgram %8s ms   ratio %5s   lexgram peak RSS %s KB\n" \
    "$name" "$w" "$l" "$(awk -v a="$l" -v b="$w" 'BEGIN { printf "%.2f", a / b }')" \
    "$(peak_kb "$lexgram" "$@")"
}
report "2 MB" big.hv big.hv a.tok a.ids
report "12 x 2 MB" all.hv main.hv a.tok a.ids -I parts/
