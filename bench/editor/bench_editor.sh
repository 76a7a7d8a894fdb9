#!/bin/sh
# The environment against vim on a large file, through the headless harness: load a
# 1 000 000-line DOS text file (about 57 MB), move to its end, write it back, quit. Both
# programs are timed and their peak memory taken with /usr/bin/time -v; the median of RUNS runs
# is shown. Then the bytes that the console backend writes to a real terminal (tmux) for a
# one-line scroll at the window's edge, next to those of a full redraw.
#
#   bench/editor/bench_editor.sh [BIN_DIR] [RUNS]     (BIN_DIR defaults to build/bin)
# Build with -DCMAKE_BUILD_TYPE=Release first.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drives/c/varisk/tmp"

# The file: 1 000 000 lines of 40 to 74 characters, some indented, CR LF line ends.
awk -v lines=1000000 -f "$here/bigtext.awk" > "$work/big.hv"
echo "file: $(wc -l < "$work/big.hv") lines, $(wc -c < "$work/big.hv") bytes"

printf ':$<Enter>:w<Enter>Q' > "$work/keys"
printf '$\nw\nq\n' > "$work/vimcmds"

# measure NAME COMMAND...: RUNS runs; prints the median wall time and the median peak RSS.
measure() {
    name=$1
    shift
    : > "$work/times"
    i=0
    while [ "$i" -lt "$runs" ]; do
        cp "$work/big.hv" "$work/file.hv"
        (cd "$work" && /usr/bin/time -v "$@" 2> "$work/time.out" > /dev/null) || true
        wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.out" |
               awk -F: '{ print ($1 * 60) + $2 }')
        rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.out")
        echo "$wall $rss" >> "$work/times"
        i=$((i + 1))
    done
    wall=$(sort -n "$work/times" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    rss=$(sort -n -k2 "$work/times" | awk '{ a[NR] = $2 } END { print a[int((NR + 1) / 2)] }')
    printf '%-6s  wall %6.2f s   peak RSS %8d kB\n' "$name" "$wall" "$rss"
    eval "${name}_wall=$wall ${name}_rss=$rss"
}

measure pcwen env HVDRIVES="$work/drives" WENKEYS="$work/keys" WENSCREEN="$work/screen" \
    "$bin/pcwen" file.hv
lines=$(wc -l < "$work/file.hv")
same=$(cmp -s "$work/file.hv" "$work/big.hv" && echo "byte for byte the same as read" || echo "different")
measure vim vim -u NONE -i NONE -es file.hv < "$work/vimcmds"
echo "pcwen wrote $lines lines, $same"
awk -v pw="$pcwen_wall" -v vw="$vim_wall" -v pr="$pcwen_rss" -v vr="$vim_rss" 'BEGIN {
    printf "time pcwen/vim %.2f (target at most 1.00), memory pcwen/vim %.2f (target at most 1.00)\n",
           pw / vw, pr / vr }'
# What the text itself takes in pcwen: each line's characters and length byte in the text
# pool, and its line record (four words: next, prev, errors, and the text's address with the
# two flags).
bytes=$(wc -c < "$work/big.hv")
awk -v lines="$lines" -v bytes="$bytes" -v pr="$pcwen_rss" 'BEGIN {
    text = (bytes - 2 * lines + lines) / 1024; records = lines * 32 / 1024
    printf "pcwen: texts %d kB + line records %d kB = %d kB; the rest of its peak %d kB\n",
           text, records, text + records, pr - text - records }'

# Terminal output for a one-line scroll at the window's edge.
if command -v tmux > /dev/null 2>&1; then
    awk 'BEGIN { for (i = 1; i <= 60; i++) printf "line %d\r\n", i }' > "$work/small.hv"
    sock="wenbench$$"
    tmux -L "$sock" -f /dev/null new-session -d -s b -x 80 -y 25 -c "$work" \
        "env HVDRIVES=$work/drives TERM=xterm-256color $bin/pcwen small.hv; sleep 30"
    sleep 1
    tmux -L "$sock" send-keys -t b ':21' Enter
    sleep 0.5
    tmux -L "$sock" pipe-pane -o -t b "cat > $work/scroll.bytes"
    tmux -L "$sock" send-keys -t b Down
    sleep 0.5
    tmux -L "$sock" pipe-pane -t b
    tmux -L "$sock" pipe-pane -o -t b "cat > $work/redraw.bytes"
    tmux -L "$sock" send-keys -t b C-r
    sleep 0.5
    tmux -L "$sock" pipe-pane -t b
    tmux -L "$sock" kill-server
    echo "terminal bytes for a one-line scroll at the bottom edge: $(wc -c < "$work/scroll.bytes")"
    od -c "$work/scroll.bytes" | sed 's/^/    /'
    echo "terminal bytes for a full redraw (Ctrl-R), for comparison: $(wc -c < "$work/redraw.bytes")"
else
    echo "tmux not installed: terminal bytes not measured"
fi
