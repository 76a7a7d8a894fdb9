#!/usr/bin/env bash
# Times a whole compile against the front end alone: hvc.com (lexgram, semantic, faultmsg and
# coder, writing the program file) and lexgram by itself, on the generated 2 MB program that
# checks clean (lexgram_bench_gen --check-clean). The target: hvc at most 3 times lexgram.
# Appends one CSV line to RESULTS (created when missing):
#   compile,hvc,lexgram,<size in bytes>,<hvc seconds>,<lexgram seconds>
# and prints the same with the ratio.
#   bench/compile/run.sh RESULTS [BUILD_DIR [RUNS]]
#   (BUILD_DIR, by default build beside this folder's parent, holds bin/hvc.com, the passes
#   and bin/lexgram_bench_gen)
set -euo pipefail
results=$(realpath -m "${1:?usage: run.sh RESULTS [BUILD_DIR [RUNS]]}")
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:-$here/../../build}" && pwd)
runs=${3:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# hvc finds the passes through PATH; the drive tree is empty, so nothing else is found.
export PATH="$build/bin:$PATH" HVDRIVES="$work/drives"
"$build/bin/lexgram_bench_gen" p.hv 2000000 o --check-clean >/dev/null
hvc="$build/bin/hvc.com -o p.exe p.hv"
lexgram="$build/bin/lexgram p.hv p.tok p.ids"
out=$($hvc) || { echo "hvc failed on the generated program:"; echo "$out" | head; exit 1; }
[ -z "$out" ] && [ -x p.exe ] || { echo "hvc built nothing or spoke:"; echo "$out" | head; exit 1; }

median_s() {  # median_s NAME COMMAND: hyperfine's median, in seconds
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$1.json" "$2" \
    >/dev/null 2>"$1.log" || { cat "$1.log" >&2; exit 1; }
  jq '.results[0].median' "$1.json"
}

h=$(median_s hvc "$hvc")
l=$(median_s lexgram "$lexgram")
size=$(wc -c <p.hv)
echo "compile,hvc,lexgram,$size,$h,$l" >>"$results"
printf "%s bytes: hvc %.3f s, lexgram %.3f s, ratio %.2f (target <= 3)\n" "$size" "$h" "$l" \
  "$(awk -v a="$h" -v b="$l" 'BEGIN { print a / b }')"
