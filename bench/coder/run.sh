#!/usr/bin/env bash
# Times each pass of a compile and the whole of it on the generated 2 MB program that checks
# clean (lexgram_bench_gen --check-clean): lexgram, semantic and coder one after the other on
# their own inputs, as hvc.com runs them, and hvc.com itself. For each it prints the median
# (hyperfine, RUNS runs after a warm-up) and the mean user and system time, and the peak resident
# set and the minor page faults of one run (/usr/bin/time), so that memory touched shows beside
# the time it costs. The targets: semantic at most lexgram's time, hvc at most 3 times lexgram.
#   bench/coder/run.sh BUILD_DIR [RUNS]
#   (BUILD_DIR holds bin/hvc.com, the passes and bin/lexgram_bench_gen)
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# hvc finds the passes through PATH; the drive tree is empty, so nothing else is found.
export PATH="$build/bin:$PATH" HVDRIVES="$work/drives"
"$build/bin/lexgram_bench_gen" p.hv 2000000 o --check-clean >/dev/null
declare -A step=(
  [lexgram]="$build/bin/lexgram p.hv p.tok p.ids"
  [semantic]="$build/bin/semantic p.tok p.ids p.chk"
  [coder]="$build/bin/coder p.chk p.exe"
  [hvc]="$build/bin/hvc.com -o q.exe p.hv"
)
for name in lexgram semantic coder hvc; do
  out=$(${step[$name]}) || { echo "$name failed:"; echo "$out" | head; exit 1; }
  [ -z "$out" ] || { echo "$name spoke:"; echo "$out" | head; exit 1; }
done
cmp -s p.exe q.exe || { echo "coder and hvc wrote different program files"; exit 1; }

printf "%-9s %10s %8s %8s %10s %8s\n" pass "median ms" "user ms" "sys ms" "peak KB" faults
for name in lexgram semantic coder hvc; do
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$name.json" "${step[$name]}" \
    >/dev/null 2>"$name.log" || { cat "$name.log" >&2; exit 1; }
  read -r median user sys < <(jq -r \
    '.results[0] | "\(.median * 1000) \(.user * 1000) \(.system * 1000)"' "$name.json")
  read -r peak faults < <(/usr/bin/time -f "%M %R" ${step[$name]} 2>&1 >/dev/null | tail -n 1)
  printf "%-9s %10.1f %8.1f %8.1f %10s %8s\n" "$name" "$median" "$user" "$sys" "$peak" "$faults"
done
