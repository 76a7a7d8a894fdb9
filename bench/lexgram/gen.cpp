// Writes a large Halvern program for timing the compiler's passes.
//   lexgram_bench_gen OUT BYTES [TAG] [--check-clean]
// The text is a run of units, each with constants, a record type, a procedure and a function
// that use every kind of statement and most expression forms, until BYTES are written; lines
// average about 60 characters and the program uses fewer than 800 distinct identifiers.
// - Plain (the default): each unit is a top-level module; names cycle through a fixed set
//   (prefixed by the letter TAG, default "u"), so the program is syntactically valid but not a
//   program that checks clean (names repeat and are not imported).
// - --check-clean: a program that also passes the semantic checks: shared declarations at the
//   top level, then top-level modules (named by TAG and a number) of up to unitsPerGroup nested
//   modules each. A nested module imports what it uses (the shared names and the module before
//   it) and calls that module's exported routines; names are reused only in separate scopes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

// The check-clean program: shared declarations at the top level.
std::string cleanHead() {
    std::string s;
    s += "{ shared by every unit: a constant, a set type and a linked record }\n";
    s += "const base := 7;\n";
    s += "type bits = set of 0 .. 15;\n";
    s += "type item = forward;\n";
    s += "var items : collection of item;\n";
    s += "type item = record var count : signedint; var name : array 1 .. 10 of char;\n";
    s += "    var flags : bits; var next : ^items end record;\n\n";
    return s;
}

constexpr int unitsPerGroup = 40;

// Unit n of the check-clean program: the nested module u<j> (j = n mod unitsPerGroup) of its
// group. Unit 0 of a group calls its own routines where the others call the module before them.
std::string cleanUnit(int n) {
    const int j = n % unitsPerGroup;
    const std::string k = "u" + std::to_string(j);
    const std::string prev = "u" + std::to_string(j - 1);
    const std::string callP = j == 0 ? "p" : prev + ".p";
    const std::string callF = j == 0 ? "f" : prev + ".f";
    const std::string prevG = j == 0 ? "g" : prev + ".g";
    std::string s;
    s += "  { unit " + std::to_string(n) + ": a counter with a small table and its checks }\n";
    s += "  var " + k + " : module\n";
    s += "    imports (base, bits, item, var items" + (j == 0 ? "" : ", var " + prev) + ");\n";
    s += "    exports (p, f, g);\n";
    s += "    const c := " + std::to_string(n % 1000) + " * 4 + 3 - 07F#16 div 2 + base;\n";
    s += "    var g : signedint := c + 1; var h : boolean := false;\n";
    s += "    procedure p (a : signedint, var b : item,\n";
    s += "                 text : packed array 1 .. parameter of char) =\n";
    s += "      begin var i : signedint := 0; var ok : boolean; const limit := 100;\n";
    s += "        i := a + b.count * 3 - c + (a - 1) * (a + 1) div 7 mod 5;\n";
    s += "        if i > 10 and not ok or h -> i < 20 then b.name(1) := $a; b.name(2) := $$N\n";
    s += "        elseif i <= 0 or i = 5 then g := i div 2 mod 7; h := true\n";
    s += "        else i := -i; b.name(3) := chr(ord($0) + i mod 10); ok := i not in b.flags\n";
    s += "        end if;\n";
    s += "        loop exit when i >= limit; i := i + ord(b.name(2)) + long(i) + signedint.size;\n";
    s += "        end loop;\n";
    s += "        case i mod 4 of 0, 1 => ok := true; b.count := b.count + 1 end 0;\n";
    s += "          2 => ok := false; b.flags := bits(1, 2) + b.flags end 2;\n";
    s += "          otherwise => ok := i >= 3; b.name(4) := text(1);\n";
    s += "            " + callP + "(i, b, 'a string $N with $'quotes$'') end case;\n";
    s += "        if b.next = items.nil then items.new(b.next) end if;\n";
    s += "        begin var j : signedint := i * 2; assert(j >= 0); g := j end;\n";
    s += "        return end p;\n";
    s += "    function f (x : signedint, y : longint) returns r : signedint =\n";
    s += "      begin var v : longint := x * x + 1 - y div 3 + " + prevG + ";\n";
    s += "        if v < 0 then v := 0 end if; if x <= 0 then return (v) end if;\n";
    s += "        return (v + " + callF + "(x - 1, y) * 2) end f;\n";
    s += "    initially begin g := 0; h := g = 0 end;\n";
    s += "  end " + k + ";\n\n";
    return s;
}

std::string groupOpen(int group, char tag) {
    return "var " + std::string(1, tag) + std::to_string(group) +
           " : module\n  imports (base, bits, item, var items);\n\n";
}

std::string groupClose(int group, char tag) {
    return "end " + std::string(1, tag) + std::to_string(group) + ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lexgram_bench_gen OUT BYTES [TAG] [--check-clean]\n");
        return 2;
    }
    long target = std::atol(argv[2]);
    char tag = 'u';
    bool checkClean = false;
    for (int a = 3; a < argc; ++a) {
        if (std::string_view(argv[a]) == "--check-clean")
            checkClean = true;
        else
            tag = argv[a][0];
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    long written = 0;
    long lines = 0;
    auto put = [&](const std::string& s) {
        std::fputs(s.c_str(), out);
        written += static_cast<long>(s.size());
        for (char c : s) lines += c == '\n';
    };
    if (checkClean) {
        put(cleanHead());
        int n = 0;
        for (int group = 0; written < target; ++group) {
            put(groupOpen(group, tag));
            for (int j = 0; j < unitsPerGroup && written < target; ++j) put(cleanUnit(n++));
            put(groupClose(group, tag));
        }
    } else {
        for (int n = 0; written < target; ++n) put(unit(n, tag));
    }
    std::fclose(out);
    std::printf("%s: %ld bytes, %ld lines\n", argv[1], written, lines);
    return 0;
}
