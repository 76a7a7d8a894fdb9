#!/usr/bin/env bash
# The machine against lua5.4 on the same small programs, each in three forms beside this script:
# NAME.hv (Halvern), NAME.vma (the machine's text form, written as a code generator writes code)
# and NAME.lua: a sieve, recursive calls, a loop over an array, string building, and two
# processes passing values through a monitor against two coroutines. $N in a program is its size.
#   bench/vm/run.sh CSVFILE [BUILD_DIR]     (BUILD_DIR: default build/ of the project)
# Installs lua5.4 (and hyperfine) with apt-get when missing. Every program's output must equal
# its Lua twin's. Each figure is hyperfine's median of RUNS runs (default 10) after a warm-up.
# Appends to CSVFILE one line per measurement:
#   vm,<program>,lua5.4,<size>,<our_seconds>,<lua_seconds>
# where <program> is NAME for NAME.hv built with BUILD_DIR/bin/hvc.com (measured when the
# compiler is there and builds it) and NAME.vma for the assembled program (always measured),
# and prints the ratios (ours over Lua's; the target is at most 1.5).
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
# The include files as the installer lays them out: io4 also as io.
mkdir inc
cp "$here/../../dist/disk2/hvincl/"* inc/
cp inc/io4 inc/io

median_of() {  # median_of ROW: the median seconds of hyperfine's result row (1, 2)
  awk -F, -v row="$1" 'NR == row + 1 { print $4 }' times.csv
}

compiled() {  # compiled NAME SIZE: prog.exe from NAME.hv; false when it cannot be built
  [ -x "$build/bin/hvc.com" ] || return 1
  sed "s/\$N/$2/g" "$here/$1.hv" >prog.hv
  if ! PATH="$build/bin:$PATH" HVCINC="$work/inc" "$build/bin/hvc.com" -o prog.exe prog.hv \
      >compile.txt 2>&1; then
    echo "$1.hv does not build: $(head -n 1 compile.txt)"
    return 1
  fi
}

timed() {  # timed NAME SIZE LABEL: prog.exe against NAME.lua
  local name=$1 size=$2 label=$3 ours lua
  ours=$("$goexec" prog.exe)
  lua=$(lua5.4 "$here/$name.lua" "$size")
  [ "$ours" = "$lua" ] || { echo "$label $size: the outputs differ: '$ours' and '$lua'"; exit 1; }
  hyperfine -N --warmup 1 --runs "$runs" --export-csv times.csv \
    "$goexec prog.exe" "lua5.4 $here/$name.lua $size" >/dev/null 2>&1
  ours=$(median_of 1)
  lua=$(median_of 2)
  echo "vm,$label,lua5.4,$size,$ours,$lua" >>"$csv"
  printf "%-12s %8s   ours %8.4f s   lua5.4 %8.4f s   ratio %5.2f\n" "$label" "$size" "$ours" "$lua" \
    "$(awk -v a="$ours" -v b="$lua" 'BEGIN { print a / b }')"
}

measure() {  # measure NAME SIZE: compiled (when it builds) and assembled
  if compiled "$1" "$2"; then timed "$1" "$2" "$1"; fi
  "$gen" "$here/$1.vma" "$2" prog.exe
  timed "$1" "$2" "$1.vma"
}

# Two sizes each, so that the plots show how the time grows.
measure sieve 100
measure sieve 300
measure calls 28
measure calls 32
measure array 5000
measure array 20000
measure strings 1000000
measure strings 3000000
measure monitor 100000
measure monitor 1000000
