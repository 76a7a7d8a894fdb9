# The text of the editor benchmarks: `lines` lines (awk -v lines=N) of 40 to 74 characters, some
# indented, CR LF line ends. Every tenth line holds the word "word" where the others hold
# "value", for the global commands.
BEGIN {
    srand(7);
    for (i = 1; i <= lines; i++) {
        n = 40 + int(rand() * 35);
        indent = (i % 7 == 0) ? "    " : ((i % 11 == 0) ? "  " : "");
        w = (i % 10 == 0) ? "word" : "value";
        s = sprintf("%sline %07d := %s + %d;  { some comment text here }", indent, i, w, i * 3);
        while (length(s) < n) s = s " more text";
        printf "%s\r\n", substr(s, 1, n);
    }
}
