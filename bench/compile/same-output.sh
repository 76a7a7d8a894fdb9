#!/usr/bin/env bash
# Checks that two builds of the compiler write the same files: every golden program of
# tests/programs, both demonstration programs and the generated programs that check clean (about
# 0.5, 1 and 2 MB) go through lexgram, semantic and coder of each build; semantic's messages and
# status, the checked-program files, coder's messages and the program files must be byte for byte
# the same. Run it before and after a change meant only to make the passes faster.
#   bench/compile/same-output.sh OLD_BIN NEW_BIN
#   (each a build's bin folder holding lexgram, semantic, coder and lexgram_bench_gen)
set -euo pipefail
old=$(cd "${1:?usage: same-output.sh OLD_BIN NEW_BIN}" && pwd)
new=$(cd "${2:?usage: same-output.sh OLD_BIN NEW_BIN}" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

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
  for build in old new; do
    bin=${!build}
    # A program a pass refuses writes no later file; then both builds must refuse it alike.
    "$bin/lexgram" "$name.hv" "$name.tok" "$name.ids" -I "inc\\" >/dev/null || true
    status=0
    "$bin/semantic" "$name.tok" "$name.ids" "$name.$build.chk" >"$name.$build.sem" || status=$?
    echo "status $status" >>"$name.$build.sem"
    if [ -e "$name.$build.chk" ]; then
      "$bin/coder" "$name.$build.chk" "$name.$build.exe" >"$name.$build.msg" 2>&1 || true
    fi
  done
  for kind in sem chk msg exe; do
    if [ -e "$name.old.$kind" ] || [ -e "$name.new.$kind" ]; then
      if ! cmp -s "$name.old.$kind" "$name.new.$kind"; then
        echo "differs: $name ($kind)"
        differ=$((differ + 1))
      fi
    fi
  done
  compared=$((compared + 1))
done
[ -z "${KEEP:-}" ] || echo "files kept in $work"
echo "$compared programs compared, $differ files differ"
[ "$differ" -eq 0 ]
