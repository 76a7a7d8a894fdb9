#!/bin/sh
# The global commands against vim, through the headless harness, on the text of
# bench_editor.sh (bigtext.awk) at 100 000 and 1 000 000 lines, where the word "word" stands on
# every tenth line:
#   substitute  pcwen  :g/word/s/word/other/  :w  Q
#               vim    g/word/s/word/other/   w!  q!
#   delete      pcwen  :g/word/d  :w  Q
#               vim    g/word/d   w!  q!
# and, to show the commands stay linear when most lines match, "subst-all" (g/line/s/line/LINE/,
# every line) and "delete-9/10" (g/value/d, nine lines in ten).
# Each program works on its own copy of the file; the two written files must be the same byte
# for byte. Shown: the median wall time (taken with date, in nanoseconds) and the median peak RSS
# (/usr/bin/time -v) of RUNS runs, their ratios to vim's, and per program the growth from
# 100 000 to 1 000 000 lines (about 10 when the time is linear in the size). The times are of
# whole runs: loading, the command, writing.
#
#   bench/editor/bench_global.sh [BIN_DIR] [RUNS]     (BIN_DIR defaults to build/bin)
# Build with -DCMAKE_BUILD_TYPE=Release first.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drives/c/varisk/tmp"

# measure COPY COMMAND...: RUNS runs, each on a fresh copy of big.hv named COPY; sets wall and
# rss to the medians.
measure() {
    copy=$1
    shift
    : > "$work/times"
    i=0
    while [ "$i" -lt "$runs" ]; do
        cp "$work/big.hv" "$work/$copy"
        t0=$(date +%s%N)
        (cd "$work" && /usr/bin/time -v "$@" 2> "$work/time.out" > /dev/null) || true
        t1=$(date +%s%N)
        w=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }')
        r=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.out")
        echo "$w $r" >> "$work/times"
        i=$((i + 1))
    done
    wall=$(sort -n "$work/times" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    rss=$(sort -n -k2 "$work/times" | awk '{ a[NR] = $2 } END { print a[int((NR + 1) / 2)] }')
}

printf '%-11s %9s  %8s %10s  %8s %10s  %9s %9s  %s\n' command lines "pcwen s" "pcwen kB" \
    "vim s" "vim kB" time/vim mem/vim "written files"
for lines in 100000 1000000; do
    awk -v lines="$lines" -f "$here/bigtext.awk" > "$work/big.hv"
    for op in substitute delete subst-all delete-9/10; do
        case $op in
        substitute) line='g/word/s/word/other/' ;;
        delete) line='g/word/d' ;;
        subst-all) line='g/line/s/line/LINE/' ;;
        delete-9/10) line='g/value/d' ;;
        esac
        printf ':%s<Enter>:w<Enter>Q' "$line" > "$work/keys"
        printf '%s\nw!\nq!\n' "$line" > "$work/vimcmds"
        measure pcwen.hv env HVDRIVES="$work/drives" WENKEYS="$work/keys" \
            WENSCREEN="$work/screen" "$bin/pcwen" pcwen.hv
        pw=$wall pr=$rss
        measure vim.hv sh -c 'vim -u NONE -i NONE -es vim.hv < vimcmds'
        vw=$wall vr=$rss
        if cmp -s "$work/pcwen.hv" "$work/vim.hv"; then
            same="the same ($(wc -l < "$work/pcwen.hv") lines)"
        else
            same="DIFFERENT"
        fi
        awk -v op="$op" -v n="$lines" -v pw="$pw" -v pr="$pr" -v vw="$vw" -v vr="$vr" \
            -v same="$same" 'BEGIN {
            printf "%-11s %9d  %8.3f %10d  %8.3f %10d  %9.2f %9.2f  %s\n",
                   op, n, pw, pr, vw, vr, pw / vw, pr / vr, same }'
        key=$(echo "$op" | tr -c 'a-z\n' '_')
        eval "${key}_${lines}_pcwen=$pw ${key}_${lines}_vim=$vw"
    done
done
for op in substitute delete subst-all delete-9/10; do
    key=$(echo "$op" | tr -c 'a-z\n' '_')
    eval "p1=\$${key}_100000_pcwen p2=\$${key}_1000000_pcwen v1=\$${key}_100000_vim v2=\$${key}_1000000_vim"
    awk -v op="$op" -v p1="$p1" -v p2="$p2" -v v1="$v1" -v v2="$v2" 'BEGIN {
        printf "%-11s time at 1 000 000 lines / time at 100 000: pcwen %.1f, vim %.1f\n",
               op, (p1 > 0 ? p2 / p1 : 0), (v1 > 0 ? v2 / v1 : 0) }'
done
echo "targets: time/vim at most 1.00, mem/vim at most 1.50, growth about 10 (linear)"
