#!/usr/bin/env bash
# Times the semantic pass against lexgram on generated programs that check clean
# (lexgram_bench_gen --check-clean), at three sizes: about 0.5, 1 and 2 MB. For each size it
# prints the median time of each pass (hyperfine, RUNS runs after a warm-up), semantic's time
# over lexgram's, and the peak resident set of one run of each (/usr/bin/time), with semantic's
# peak per MB of source, so that linear growth of its memory shows as a steady figure.
# The targets: semantic takes at most lexgram's time on the 2 MB program (ratio <= 1), and its
# memory grows at most linearly with the source. Appends one CSV line a size to RESULTS
# (created when missing):
#   semantic,semantic,lexgram,<size in bytes>,<semantic seconds>,<lexgram seconds>
#   bench/semantic/run.sh RESULTS [BUILD_DIR [RUNS]]
#   (BUILD_DIR, by default build beside this folder's parent, holds bin/lexgram, bin/semantic
#   and bin/lexgram_bench_gen)
set -euo pipefail
results=$(realpath -m "${1:?usage: run.sh RESULTS [BUILD_DIR [RUNS]]}")
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:-$here/../../build}" && pwd)
runs=${3:-10}
lexgram=$build/bin/lexgram
semantic=$build/bin/semantic
gen=$build/bin/lexgram_bench_gen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The two passes as the compiler driver runs them, on NAME.hv (words split at blanks, so the
# build directory's path holds none).
command() {
  case $1 in
    lexgram) echo "$lexgram $2.hv $2.tok $2.ids" ;;
    semantic) echo "$semantic $2.tok $2.ids $2.chk" ;;
  esac
}

check() {  # check PASS NAME: the pass must give no message and status 0 on the program
  local out
  out=$($(command "$1" "$2")) || { echo "$1 failed on $2.hv:"; echo "$out" | head; exit 1; }
  [ -z "$out" ] || { echo "$1 reports on $2.hv:"; echo "$out" | head; exit 1; }
}

median_ms() {  # median_ms PASS NAME: hyperfine's median of one pass, in milliseconds
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$2.$1.json" \
    "$(command "$1" "$2")" >/dev/null 2>"$2.$1.log" || { cat "$2.$1.log" >&2; exit 1; }
  jq '.results[0].median * 1000 | . * 10 | round / 10' "$2.$1.json"
}

peak_kb() { /usr/bin/time -f "%M" $(command "$1" "$2") 2>&1 >/dev/null | tail -n 1; }

printf "%-9s %7s %12s %13s %6s %12s %13s %14s\n" size lines "lexgram ms" "semantic ms" ratio \
  "lexgram KB" "semantic KB" "semantic KB/MB"
for bytes in 500000 1000000 2000000; do
  name=p$bytes
  "$gen" "$name.hv" "$bytes" o --check-clean >/dev/null
  check lexgram "$name"
  check semantic "$name"
  l=$(median_ms lexgram "$name")
  s=$(median_ms semantic "$name")
  lk=$(peak_kb lexgram "$name")
  sk=$(peak_kb semantic "$name")
  size=$(wc -c <"$name.hv")
  echo "semantic,semantic,lexgram,$size,$(awk -v m="$s" 'BEGIN { print m / 1000 }'),$(awk -v m="$l" 'BEGIN { print m / 1000 }')" >>"$results"
  printf "%-9s %7s %12s %13s %6s %12s %13s %14s\n" "$size" "$(wc -l <"$name.hv")" "$l" "$s" \
    "$(awk -v a="$s" -v b="$l" 'BEGIN { printf "%.2f", a / b }')" "$lk" "$sk" \
    "$(awk -v k="$sk" -v b="$size" 'BEGIN { printf "%.0f", k / (b / 1000000) }')"
done
