// Writes a C program of the size and shape of the front end's generated benchmark program, for
// timing clang-format beside reflow on the same amount of text.
//   reflow_bench_cgen OUT BYTES
// Each unit mirrors one module of that program: a comment, a constant, a record type (struct), a
// few variables, a procedure with an if-elseif-else, a loop, a case (switch) and a nested block,
// and a function; lines of about 60 characters, most statements several to a line, as there.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string unit(int n) {
    const std::string k = "u" + std::to_string(n % 110);
    const std::string prev = "u" + std::to_string((n + 109) % 110);
    std::string s;
    s += "/* module " + k + ": a counter with a small table and its checks */\n";
    s += "enum { c" + k + " = " + std::to_string(n % 1000) + " * 4 + 3 - 0x7F / 2 };\n";
    s += "struct t" + k + " { int count; char name[10];\n";
    s += "    unsigned short flags; struct t" + k + " *next; };\n";
    s += "static int g" + k + " = c" + k + " + 1; static int h" + k + " = 0;\n";
    s += "void p" + k + "(int a, struct t" + k + " *b,\n";
    s += "    char *text) {\n";
    s += "    int i = 0; int ok; const int limit = 100;\n";
    s += "      i = a + b->count * 3 - c" + k + " + (a - 1) * (a + 1) / 7 % 5;\n";
    s += "      if ((i > 10 && !ok) || h" + k +
         " || i < 20) { b->name[1] = 'a'; b->name[2] = '\\n';\n";
    s += "      } else if (i <= 0 || i == 5) { g" + k + " = i / 2 % 7; h" + k + " = 1;\n";
    s += "      } else { i = -i; text[1] = (char)((int)'0' + i % 10); ok = !(b->flags & i); }\n";
    s += "      for (;;) { if (i >= limit) break; i = i + b->name[2] + (long)i + sizeof(int); }\n";
    s += "      switch (i % 4) { case 0: case 1: ok = 1; b->count = b->count + 1; break;\n";
    s += "        case 2: ok = 0; b->next = b->next; break;\n";
    s += "        default: ok = i >= 3; p" + prev + "(i, b, \"a string \\n with 'quotes'\"); }\n";
    s += "      { int j = i * 2; if (!(j >= 0)) abort(); g" + k + " = j; }\n";
    s += "      return; }\n";
    s += "  int f" + k + "(int x, long y)\n";
    s += "    { int r = x * x + 1 - y / 3; if (r < 0) { r = 0; }\n";
    s += "      return r + f" + prev + "(x - 1, y) * 2; }\n";
    s += "  void init" + k + "(void) { g" + k + " = 0; h" + k + " = g" + k + " == 0; }\n\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: reflow_bench_cgen OUT BYTES\n");
        return 2;
    }
    const long target = std::atol(argv[2]);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    long written = 0;
    long lines = 0;
    for (int n = 0; written < target; ++n) {
        const std::string s = unit(n);
        std::fputs(s.c_str(), out);
        written += static_cast<long>(s.size());
        for (char c : s) lines += c == '\n';
    }
    std::fclose(out);
    std::printf("%s: %ld bytes, %ld lines\n", argv[1], written, lines);
    return 0;
}
