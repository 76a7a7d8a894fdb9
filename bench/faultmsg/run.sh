#!/usr/bin/env bash
# Times faultmsg against sed replacing every code by one constant text, over the same generated
# 20 MB coded stream, in the same run. Each program writes once into a file and once into
# /dev/null; the best of several runs of each is printed with the ratio faultmsg/sed
# (target: at most 0.2).
#   bench/faultmsg/run.sh [BIN_DIR] [MEGABYTES] [RUNS]
# BIN_DIR holds faultmsg and faultmsg_streamgen (default: build/bin of the project, built Release).
set -euo pipefail

bin=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build/bin}
megabytes=${2:-20}
runs=${3:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/faultmsg_streamgen" "$work/stream" "$work/ids" "$megabytes"
echo "stream: $(stat -c %s "$work/stream") bytes, $(grep -c '#' "$work/stream") codes"
"$bin/faultmsg" "$work/ids" <"$work/stream" >"$work/out" || { echo "faultmsg failed" >&2; exit 1; }
echo "faultmsg output: $(stat -c %s "$work/out") bytes"

run_faultmsg() { "$bin/faultmsg" "$work/ids" <"$work/stream" >"$1"; }
run_sed() { sed -E 's/#[-+]?[0-9]+/Semantic error/g' "$work/stream" >"$1"; }

seconds() {  # wall-clock seconds of one call of "$@"
    local TIMEFORMAT=%R
    { time "$@" 2>/dev/null; } 2>&1
}

least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }

for target in file /dev/null; do
    destination=$target
    [[ $target == file ]] && destination=$work/out
    best_faultmsg=""
    best_sed=""
    for ((i = 0; i < runs; i++)); do
        best_faultmsg=$(least "$(seconds run_faultmsg "$destination")" "$best_faultmsg")
        best_sed=$(least "$(seconds run_sed "$destination")" "$best_sed")
    done
    awk -v t="$target" -v f="$best_faultmsg" -v s="$best_sed" -v n="$runs" 'BEGIN {
        ratio = (s > 0) ? f / s : 0
        printf "output to %-9s best of %d: faultmsg %.3f s, sed %.3f s, ratio %.3f (target 0.200: %s)\n",
               t, n, f, s, ratio, (ratio <= 0.2) ? "met" : "not met"
    }'
done
