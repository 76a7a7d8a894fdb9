# Makes the C program of reflow_bench_cgen one that a C compiler accepts, for timing lexgram
# against `gcc -fsyntax-only`: the modules' names (u0 to u109) repeat every 110 modules, so each
# name gets the number of its round (u5 of the third round is u5_2); the first module's call of
# the module before it (u109 of the round before) and abort are declared at the top.
#   awk -f compilable.awk cgen.c > program.c
BEGIN {
    print "void abort(void); struct tu109_0r; void pu109_0r(int, struct tu109_0r *, char *);"
    print "int fu109_0r(int, long);"
}
/^\/\* module u[0-9]+:/ {
    module = substr($3, 2, length($3) - 2) + 0
    round = int(units / 110)
    units++
}
{
    rest = $0
    out = ""
    while (match(rest, /u[0-9]+/)) {
        j = substr(rest, RSTART + 1, RLENGTH - 1) + 0
        r = round
        if (module == 0 && j == 109) r = round - 1
        out = out substr(rest, 1, RSTART - 1) "u" j "_" (r < 0 ? "0r" : r)
        rest = substr(rest, RSTART + RLENGTH)
    }
    print out rest
}
