#!/usr/bin/env bash
# Times a whole compile against the front end alone: hvc.com (lexgram, semantic, faultmsg and
# coder, writing the program file) and lexgram by itself, on the generated 2 MB program that
# checks clean (lexgram_bench_gen --check-clean). The target: hvc at most 3 times lexgram.
# Appends one CSV line to RESULTS (created when missing):
#   compile,hvc,lexgram,<size in bytes>,<hvc seconds>,<lexgram seconds>
# and prints the same with the ratio. Before it, a table of each pass as hvc runs it (lexgram,
# semantic and coder on their own inputs) and of hvc: the median, the mean user and system time,
# and the peak resident set and the minor page faults of one run (/usr/bin/time), so that
# memory touched shows beside the time it costs (semantic's target: at most lexgram's time).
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
declare -A step=(
  [lexgram]="$build/bin/lexgram p.hv p.tok p.ids"
  [semantic]="$build/bin/semantic p.tok p.ids p.chk"
  [coder]="$build/bin/coder p.chk q.exe"
  [hvc]="$build/bin/hvc.com -o p.exe p.hv"
)
for name in hvc lexgram semantic coder; do
  out=$(${step[$name]}) || { echo "$name failed on the generated program:"; echo "$out" | head
                               exit 1; }
  [ -z "$out" ] || { echo "$name spoke on the generated program:"; echo "$out" | head; exit 1; }
done
[ -x p.exe ] || { echo "hvc built nothing"; exit 1; }
cmp -s p.exe q.exe || { echo "coder alone and hvc wrote different program files"; exit 1; }

declare -A median
printf "%-9s %10s %8s %8s %10s %8s\n" pass "median ms" "user ms" "sys ms" "peak KB" faults
for name in lexgram semantic coder hvc; do
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$name.json" "${step[$name]}" \
    >/dev/null 2>"$name.log" || { cat "$name.log" >&2; exit 1; }
  read -r median[$name] user sys < <(jq -r \
    '.results[0] | "\(.median) \(.user * 1000) \(.system * 1000)"' "$name.json")
  read -r peak faults < <(/usr/bin/time -f "%M %R" ${step[$name]} 2>&1 >/dev/null | tail -n 1)
  printf "%-9s %10.1f %8.1f %8.1f %10s %8s\n" "$name" \
    "$(awk -v s="${median[$name]}" 'BEGIN { print s * 1000 }')" "$user" "$sys" "$peak" "$faults"
done

h=${median[hvc]}
l=${median[lexgram]}
size=$(wc -c <p.hv)
echo "compile,hvc,lexgram,$size,$h,$l" >>"$results"
printf "%s bytes: hvc %.3f s, lexgram %.3f s, ratio %.2f (target <= 3)\n" "$size" "$h" "$l" \
  "$(awk -v a="$h" -v b="$l" 'BEGIN { print a / b }')"
