// Writes a large, syntactically valid Halvern program for timing lexgram.
//   lexgram_bench_gen OUT BYTES [TAG]
// The text is a run of modules, each with constants, a record type, a procedure and a function
// that use every kind of statement and most expression forms, until BYTES are written. Names
// cycle through a fixed set (prefixed by the letter TAG, default "u"), so the program uses fewer
// than 800 distinct identifiers; lines average about 60 characters.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int nameCycle = 110;  // 6 names per module index + the shared ones stay below 800

std::string unit(int n, char tag) {
    std::string k = std::string(1, tag) + std::to_string(n % nameCycle);
    std::string prev = std::string(1, tag) + std::to_string((n + nameCycle - 1) % nameCycle);
    std::string s;
    s += "{ module " + k + ": a counter with a small table and its checks }\n";
    s += "const c" + k + " := " + std::to_string(n % 1000) + " * 4 + 3 - 07F#16 div 2;\n";
    s += "type t" + k + " = record var count : signedint; var name : array 1 .. 10 of char;\n";
    s += "    var flags : set of 0 .. 15; var next : ^t" + k + " end record;\n";
    s += "var m" + k + " : module exports (p" + k + ", f" + k + ", g" + k + ");\n";
    s += "  var g" + k + " : signedint := c" + k + " + 1; var h" + k + " : boolean := false;\n";
    s += "  procedure p" + k + "(a : signedint, var b : t" + k +
         ", text : array 1 .. parameter of char) =\n";
    s += "    begin var i : signedint := 0; var ok : boolean; const limit := 100;\n";
    s += "      i := a + b.count * 3 - c" + k + " + (a - 1) * (a + 1) div 7 mod 5;\n";
    s += "      if i > 10 and not ok or h" + k +
         " -> i < 20 then b.name(1) := $a; b.name(2) := $$N\n";
    s += "      elseif i <= 0 or i = 5 then g" + k + " := i div 2 mod 7; h" + k + " := true\n";
    s += "      else i := -i; text(1) := chr(ord($0) + i mod 10); ok := i not in b.flags end if;\n";
    s += "      loop exit when i >= limit; i := i + ord(b.name(2)) + long(i) + signedint.size; end "
         "loop;\n";
    s += "      case i mod 4 of 0, 1 => ok := true; b.count := b.count + 1 end 0;\n";
    s += "        2 => ok := false; b.next := b.next end 2;\n";
    s += "        otherwise => ok := i >= 3; p" + prev +
         "(i, b, 'a string $N with $'quotes$'') end case;\n";
    s += "      begin var j : signedint := i * 2; assert(j >= 0); g" + k + " := j end;\n";
    s += "      return end p" + k + ";\n";
    s += "  function f" + k + "(x : signedint, y : longint) returns r : signedint =\n";
    s += "    begin r := x * x + 1 - y div 3; if r < 0 then r := 0 end if;\n";
    s += "      return(r + f" + prev + "(x - 1, y) * 2) end f" + k + ";\n";
    s += "  initially begin g" + k + " := 0; h" + k + " := g" + k + " = 0 end;\n";
    s += "end m" + k + ";\n\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lexgram_bench_gen OUT BYTES [TAG]\n");
        return 2;
    }
    long target = std::atol(argv[2]);
    char tag = argc > 3 ? argv[3][0] : 'u';
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    long written = 0;
    long lines = 0;
    for (int n = 0; written < target; ++n) {
        std::string s = unit(n, tag);
        std::fputs(s.c_str(), out);
        written += static_cast<long>(s.size());
        for (char c : s) lines += c == '\n';
    }
    std::fclose(out);
    std::printf("%s: %ld bytes, %ld lines\n", argv[1], written, lines);
    return 0;
}
