#!/bin/bash
# Runs the fuzz targets of a fuzz build for a while, each in fork mode with two workers, from a
# seed corpus made of the project's own sources.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [WORK_DIR] [TARGET...]
# TARGET is one of lexgram reflow walk faultmsg keyscript editor errorfile semantic coder
# (default: all, run side by side).
# WORK_DIR (default: a new directory under /tmp) gets per target a corpus, the inputs that
# failed (art/) and the log. Scratch files go to /dev/shm when it exists.
set -euo pipefail
build=$(realpath "$1")
seconds=$2
work=${3:-$(mktemp -d /tmp/hvfuzz.XXXXXX)}
shift $(( $# >= 3 ? 3 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lexgram reflow walk faultmsg keyscript editor errorfile semantic coder)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch_base=/tmp
[ -d /dev/shm ] && scratch_base=/dev/shm
bin_dir=$build/tests/fuzz
[ -d "$bin_dir" ] || bin_dir=$build/fuzz
# The two parts of a seed are cut at the bytes 0 1 2 (a shell variable cannot hold a NUL, so
# printf writes them).

seed() {  # seed TARGET DIR
    local n=0
    case $1 in
    lexgram)
        for f in "$source_dir"/examples/*.hv "$source_dir"/examples/*/*.hv; do
            [ -f "$f" ] || continue
            for form in 0 1 2; do
                n=$((n + 1)); { printf "\\$form"; cat "$f"; } > "$2/seed$n"
            done
        done ;;
    reflow)
        for f in "$source_dir"/examples/*.hv "$source_dir"/tests/reflow/*.hv; do
            [ -f "$f" ] || continue
            for form in 0 1; do
                n=$((n + 1)); { printf "\\$form"; cat "$f"; } > "$2/seed$n"
            done
        done ;;
    faultmsg)
        local ids=$'alpha\nbeta\nc2\n\nn4\n'
        for codes in '#29 1 x' $'#1\n#2 #36 4 #155 #999 #-3' $'text #  +7 more\n#30\n 2' '##'; do
            n=$((n + 1)); printf '%s\000\001\002%s' "$ids" "$codes" > "$2/seed$n"
        done ;;
    walk)  # the table programs of the tree: a host byte, a seed, the words walkasm wrote
        for f in "$build"/lexgram/*Table.cpp "$build"/tests/walk/*Table.cpp; do
            [ -f "$f" ] || continue
            n=$((n + 1))
            python3 - "$f" "$2/seed$n" "$n" <<'PY'
import re, struct, sys
text = open(sys.argv[1]).read()
body = text[text.index("words[] = {"):text.index("};")]
words = [int(w) for w in re.findall(r"\b\d+\b", body)][:1024]
with open(sys.argv[2], "wb") as out:
    out.write(bytes([int(sys.argv[3]) % 4]) + bytes(range(1, 9)))
    out.write(b"".join(struct.pack("<H", w) for w in words))
PY
        done ;;
    keyscript)
        printf '%s' 'ab<Enter><Esc><C-a><lt><Alt-c>:w x<Enter><F1><F4><Up><Down><Del><Ins><BS><C-z' \
            > "$2/seed1" ;;
    editor)
        for f in "$source_dir"/examples/*.hv; do
            n=$((n + 1))
            { cat "$f"; printf '\000\001\002%s' '$<Up>>[:1,3w x<Enter>:e x<Enter>m<Down>w y<Enter>:r a.hv<Enter>'; } \
                > "$2/seed$n"
        done
        # Line editing and the text commands.
        n=$((n + 1))
        { cat "$source_dir/examples/"*.hv | head -n 40; printf '\000\001\002%s' \
            'cab<Ins>xy<BS>^<Tab><F3><F4><F2><C-t><C-u><Del><C-r>q<Enter>  z<Up><Up>w<Down><Left>'
          printf '%s' 'i<Esc>a<Enter><Up><Right>:2,5j<Enter>:1,3t<Enter>$u<Down>m<Down>t<Down>m<Down>j'; } \
            > "$2/seed$n" ;;
    errorfile)
        local text=$'include \'%io\';\nline two\ninclude \'b.hv\';\n'
        for errors in $'Line 2 of c:\\varisk\\tmp\\wn000.hv: Syntax error at ";"\nLine 0 of a.hv: x\n' \
            $'Line 4 of c:\\varisk\\hvincl\\io: m\nLine 1 of b.hv: n\nRun File [X.EXE]:\nother\n' \
            $'process\tmaxmem\n-------\t10\nmain\tterminated\t at line 2\ndropped\nLine 1 of a.hv: y'; do
            n=$((n + 1)); { printf '%s' "$text"; printf '\000\001\002%s' "$errors"; } > "$2/seed$n"
        done ;;
    semantic)  # what the build's lexgram writes for the demos and examples: table, mark, stream
        [ -x "$build/bin/lexgram" ] || return 0  # no seeds without it
        local inc=$2/inc
        mkdir -p "$inc"
        cp "$source_dir"/dist/disk2/hvincl/* "$inc"/
        cp "$inc/io4" "$inc/io"
        for f in "$source_dir"/dist/disk3/hvdemo/*.hv "$source_dir"/examples/*.hv; do
            [ -f "$f" ] || continue
            n=$((n + 1))
            "$build/bin/lexgram" "$f" "$2/t.tok" "$2/t.ids" -I "$inc/" > /dev/null || true
            { cat "$2/t.ids"; printf '\000\001\002'; cat "$2/t.tok"; } > "$2/seed$n"
        done
        rm -rf "$inc" "$2/t.tok" "$2/t.ids" ;;
    coder)  # the checked programs the build's lexgram and semantic make of the golden programs
        [ -x "$build/bin/lexgram" ] && [ -x "$build/bin/semantic" ] || return 0
        local inc=$2/inc f
        mkdir -p "$inc"
        cp "$source_dir"/dist/disk2/hvincl/* "$inc"/
        cp "$inc/io4" "$inc/io"
        for f in "$inc"/pc*; do cp "$f" "$inc/$(basename "$f" | cut -c3-)"; done
        for f in "$source_dir"/tests/programs/*.hv "$source_dir"/dist/disk3/hvdemo/*.hv; do
            [ -f "$f" ] || continue
            n=$((n + 1))
            "$build/bin/lexgram" "$f" "$2/t.tok" "$2/t.ids" -I "$inc/" > /dev/null 2>&1 &&
                "$build/bin/semantic" "$2/t.tok" "$2/t.ids" "$2/seed$n" > /dev/null 2>&1 || true
        done
        rm -rf "$inc" "$2/t.tok" "$2/t.ids" ;;
    esac
}

pids=()
for t in "${targets[@]}"; do
    dir=$work/$t
    mkdir -p "$dir/corpus" "$dir/seed" "$dir/art" "$scratch_base/hvfuzz-$t"
    seed "$t" "$dir/seed"
    max_len=65536
    [ "$t" = editor ] && max_len=8192
    TMPDIR=$scratch_base/hvfuzz-$t "$bin_dir/${t}_fuzz" -fork=2 -ignore_crashes=1 \
        -ignore_timeouts=1 -ignore_ooms=1 -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
        -max_total_time="$seconds" -artifact_prefix="$dir/art/" "$dir/corpus" "$dir/seed" \
        > "$dir/log" 2>&1 &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done
for t in "${targets[@]}"; do
    rm -rf "${scratch_base:?}/hvfuzz-$t"
    echo "$t: $(ls "$work/$t/art" | wc -l) failing inputs; $(grep -E "^#[0-9]+" "$work/$t/log" | tail -n 1)"
done
echo "results in $work"
