#!/usr/bin/env bash
# Checks that two builds of the semantic pass give the same output: every program of
# tests/programs, the demonstration programs and the generated programs that check clean (about
# 0.5, 1 and 2 MB) go through lexgram once and through the semantic pass of each build, and its
# messages, status and checked-program file must be byte for byte the same. Run it before and
# after a change meant only to make the pass faster.
#   bench/semantic/same-output.sh OLD_BIN NEW_BIN
#   (each a build's bin folder holding semantic; NEW_BIN also lexgram and lexgram_bench_gen)
set -euo pipefail
old=$(cd "${1:?usage: same-output.sh OLD_BIN NEW_BIN}" && pwd)
new=$(cd "${2:?usage: same-output.sh OLD_BIN NEW_BIN}" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The include files as the installer lays them out for the IBM PC.
mkdir "$work/inc"
for f in "$source"/dist/disk2/hvincl/*; do
  name=$(basename "$f")
  cp "$f" "$work/inc/$name"
  case $name in pc*) cp "$f" "$work/inc/${name#pc}" ;; esac
done
cp "$source/dist/disk2/hvincl/io4" "$work/inc/io"

cd "$work"
for bytes in 500000 1000000 2000000; do
  "$new/lexgram_bench_gen" "gen$bytes.hv" "$bytes" o --check-clean >/dev/null
done
compared=0 differ=0
for hv in "$source"/tests/programs/*.hv "$source"/dist/disk3/hvdemo/*.hv gen*.hv; do
  name=$(basename "$hv" .hv)
  [ "$hv" -ef "$name.hv" ] || cp "$hv" "$name.hv"
  "$new/lexgram" "$name.hv" "$name.tok" "$name.ids" -I "inc\\" >/dev/null || true
  [ -e "$name.tok" ] || continue
  for build in old new; do
    bin=${!build}
    status=0
    "$bin/semantic" "$name.tok" "$name.ids" "$name.$build.chk" >"$name.$build.sem" || status=$?
    echo "$status" >>"$name.$build.sem"
  done
  for kind in sem chk; do
    if [ -e "$name.old.$kind" ] || [ -e "$name.new.$kind" ]; then
      if ! cmp -s "$name.old.$kind" "$name.new.$kind"; then
        echo "differs: $name ($kind)"
        differ=$((differ + 1))
      fi
    fi
  done
  compared=$((compared + 1))
done
echo "$compared programs compared, $differ files differ"
[ "$differ" -eq 0 ]
