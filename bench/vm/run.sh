#!/usr/bin/env bash
# The machine against lua5.4 on the same small programs (NAME.vma and its twin NAME.lua, beside
# this script): a sieve, recursive calls, a loop over an array, string building, and two
# processes passing values through a monitor against two coroutines.
#   bench/vm/run.sh CSVFILE [BUILD_DIR]     (BUILD_DIR: default build/ of the project)
# Installs lua5.4 (and hyperfine) with apt-get when missing. Each program's output must equal its
# Lua twin's. Each figure is hyperfine's median of RUNS runs (default 10) after a warm-up run.
# Appends to CSVFILE one line per measurement:
#   vm,<program>,lua5.4,<size>,<our_seconds>,<lua_seconds>
# and prints the ratios (ours over Lua's; the target is at most 1.5).
# The Halvern side is NAME.vma, in the machine's text form (built by vm_bench_programs), as the code
# generator writes it; once the compiler builds programs, the same programs come from sources.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
csv=${1:?usage: run.sh CSVFILE [BUILD_DIR]}
csv=$(cd "$(dirname "$csv")" && pwd)/$(basename "$csv")
build=$(cd "${2:-$here/../../build}" && pwd)
runs=${RUNS:-10}
goexec=$build/bin/goexec
gen=$build/bin/vm_bench_programs
for tool in "$goexec" "$gen"; do
  [ -x "$tool" ] || { echo "missing $tool: build the targets goexec and vm_bench_programs"; exit 1; }
done

install() {  # install PACKAGE: with apt-get, through sudo when not root
  if [ "$(id -u)" = 0 ]; then apt-get install -y "$1" >/dev/null; else sudo apt-get install -y "$1" >/dev/null; fi
}
command -v lua5.4 >/dev/null || install lua5.4
command -v hyperfine >/dev/null || install hyperfine

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median_of() {  # median_of CSV ROW: the median seconds of hyperfine's result row (1, 2)
  awk -F, -v row="$1" 'NR == row + 1 { print $4 }' times.csv
}

measure() {  # measure NAME SIZE
  local name=$1 size=$2 ours lua
  "$gen" "$here/$name.vma" "$size" prog.exe
  ours=$("$goexec" prog.exe)
  lua=$(lua5.4 "$here/$name.lua" "$size")
  [ "$ours" = "$lua" ] || { echo "$name $size: the outputs differ: '$ours' and '$lua'"; exit 1; }
  hyperfine -N --warmup 1 --runs "$runs" --export-csv times.csv \
    "$goexec prog.exe" "lua5.4 $here/$name.lua $size" >/dev/null 2>&1
  ours=$(median_of 1)
  lua=$(median_of 2)
  echo "vm,$name,lua5.4,$size,$ours,$lua" >>"$csv"
  printf "%-8s %9s   ours %8.4f s   lua5.4 %8.4f s   ratio %5.2f\n" "$name" "$size" "$ours" "$lua" \
    "$(awk -v a="$ours" -v b="$lua" 'BEGIN { print a / b }')"
}

measure sieve 5000000
measure calls 32
measure array 20000
measure strings 3000000
measure monitor 100000
measure monitor 1000000
