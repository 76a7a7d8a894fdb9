#!/usr/bin/env bash
# Times reflow side by side with clang-format, lexgram and `wc -w`:
#   - reflow and lexgram on the front end's generated program of about 2 MB;
#   - clang-format on a C program of the same size and shape (reflow_bench_cgen);
#   - wc -w on the Halvern program.
# A batch is RUNS back-to-back runs whose wall time /usr/bin/time measures, divided by RUNS;
# batches of the four alternate, BATCHES of each, and each figure is the median batch (so that a
# busy moment of the machine counts once). It checks first that reflow formats the program
# without diagnostics, keeps every token and gives the same text when run on its own output.
# Memory: the largest resident set of one reflow run on the 2 MB program and on a one-line one.
#   bench/reflow/run.sh BUILD_DIR [RUNS [BATCHES]]
#   (BUILD_DIR holds bin/reflow, bin/lexgram, bin/lexgram_bench_gen and bin/reflow_bench_cgen)
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [RUNS [BATCHES]]}" && pwd)
runs=${2:-10}
batches=${3:-5}
reflow=$build/bin/reflow
lexgram=$build/bin/lexgram
gen=$build/bin/lexgram_bench_gen
cgen=$build/bin/reflow_bench_cgen
clang_format=$(command -v clang-format || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$gen" big.hv 2000000 u >/dev/null
"$cgen" big.c "$(wc -c <big.hv)" >/dev/null
echo "const a := 1;" >small.hv

"$reflow" big.hv >once.hv 2>err.txt || { echo "reflow failed on big.hv"; cat err.txt; exit 1; }
[ ! -s err.txt ] && ! grep -q "^Line " once.hv || { echo "diagnostics on big.hv"; exit 1; }
[ "$(tr -d ' \t\r\n' <big.hv | md5sum)" = "$(tr -d ' \t\r\n' <once.hv | md5sum)" ] ||
  { echo "reflow changed the program's text"; exit 1; }
"$reflow" once.hv >twice.hv
cmp -s once.hv twice.hv || { echo "formatting the formatted program changed it"; exit 1; }
echo "input: big.hv $(wc -c <big.hv) bytes, $(wc -l <big.hv) lines, $(wc -w <big.hv) words;" \
     "big.c $(wc -c <big.c) bytes, $(wc -l <big.c) lines"

per_run() {  # per_run CMD...: milliseconds per run over $runs runs
  local total
  total=$( { /usr/bin/time -f "%e" bash -c 'for ((i = 0; i < '"$runs"'; i++)); do "$@" >/dev/null; done' _ "$@"; } 2>&1 )
  awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.1f", t * 1000 / n }'
}
peak_kb() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

per_run wc -w big.hv >/dev/null  # warm the page cache
w="" r="" l="" c=""
for ((b = 0; b < batches; b++)); do
  w="$w $(per_run wc -w big.hv)"
  r="$r $(per_run "$reflow" big.hv)"
  l="$l $(per_run "$lexgram" big.hv a.tok a.ids)"
  [ -n "$clang_format" ] && c="$c $(per_run "$clang_format" big.c)"
done
w=$(echo $w | median); r=$(echo $r | median); l=$(echo $l | median)
printf "wc -w %8s ms   reflow %8s ms   lexgram %8s ms\n" "$w" "$r" "$l"
printf "reflow / wc -w %6s   reflow / lexgram %6s (target at most 1.5)\n" \
  "$(ratio "$r" "$w")" "$(ratio "$r" "$l")"
if [ -n "$clang_format" ]; then
  c=$(echo $c | median)
  printf "clang-format %8s ms on big.c   clang-format / reflow %6s (target at least 20)\n" \
    "$c" "$(ratio "$c" "$r")"
else
  echo "clang-format not found: no comparison"
fi
printf "reflow peak RSS: %s KB on big.hv, %s KB on a one-line program\n" \
  "$(peak_kb "$reflow" big.hv)" "$(peak_kb "$reflow" small.hv)"
