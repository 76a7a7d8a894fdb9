// The program file: what the code generator writes and goexec runs, in memory and on disk.
//
// On disk (all numbers little-endian 32-bit words, a text is its length and then its bytes):
//   1. The launcher line "#!/usr/bin/env goexec.exe" and a line feed. It makes a program file
//      a program of the host: `prog.exe args` (a program kept beside its source, or the work
//      program of a `.k` source) starts goexec with the default memory requirement, as
//      `goexec prog.exe args` would. The launcher is named goexec.exe, as the environment and
//      the installed system find it on PATH. The writer makes the file executable; the loader
//      skips a first line that begins with "#!" (at most 255 bytes), so one without it loads too.
//   2. The magic "HVPF" and the version word (programFileVersion).
//   3. The global data size in bytes, then the constants (a text: the bytes of every string
//      and array constant, addressed by STRING).
//   4. The code: a count and that many words (see vm/opcodes.h).
//   5. The routines: a count; each its name, entry position, parameter words, local bytes and
//      result words (0 for a procedure, 1 for a function).
//   6. The processes: a count; each its name, its module's name, its start routine and its
//      memory requirement in bytes (0: the launcher's, `=N` of goexec, by default 3000).
//   7. The initially parts: a count and the routine of each, in the order they run.
//   8. The monitors: a count and each one's name.
//   9. The external references: a count and each one's name, bound by name to the run-time
//      library (vm/library.h) when the program is loaded.
//  10. The source files: a count and each one's name as the diagnostics name it.
//  11. The line table: a count; each entry a code position, a file index and a line number,
//      in increasing position; an instruction belongs to the last entry at or before it.
// Nothing may follow. A file that breaks any of this is refused with one line (loadProgram);
// whether the code itself is sound is the verifier's question (vm/verify.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

inline constexpr std::string_view launcherLine = "#!/usr/bin/env goexec.exe\n";
inline constexpr std::string_view programMagic = "HVPF";
inline constexpr std::uint32_t programFileVersion = 1;

struct Routine {
    std::string name;
    std::int32_t entry = 0;
    std::int32_t paramWords = 0;
    std::int32_t localBytes = 0;
    std::int32_t resultWords = 0;
};

struct ProcessEntry {
    std::string name;
    std::string module;
    std::int32_t routine = 0;
    std::int32_t memory = 0;  // bytes; 0: the launcher's default
};

struct LineMark {
    std::int32_t position = 0;
    std::int32_t file = 0;
    std::int32_t line = 0;
};

struct Program {
    std::int32_t globalBytes = 0;
    std::string constants;
    std::vector<std::int32_t> code;
    std::vector<Routine> routines;
    std::vector<ProcessEntry> processes;
    std::vector<std::int32_t> initially;
    std::vector<std::string> monitors;
    std::vector<std::string> externals;
    std::vector<std::string> files;
    std::vector<LineMark> lines;
};

// The bytes of the file, launcher line included.
std::string encodeProgram(const Program& program);

struct LoadResult {
    Program program;
    std::string error;  // empty when loaded
};

// Reads the bytes of a program file. On failure `error` is one line without the file's name:
// "not a Halvern program file", "made for another version of the machine (version N)" or
// "damaged at byte N".
LoadResult decodeProgram(std::string_view bytes);

// Writes the file and makes it executable; false when it cannot be written. Never through a
// link: a new name is created exclusively, only a regular file of this user's is replaced (the
// rules of dos::createWithoutLinks), so a link planted in a shared directory is refused.
bool writeProgramFile(const std::string& path, const Program& program);

// Reads and decodes the file of a DOS name (dos::openFile); a file that cannot be opened or
// read, or a directory, is "cannot be read".
LoadResult readProgramFile(std::string_view dosName);

// The source position of a code position: the last line mark at or before it (file -1 and
// line 0 when there is none).
LineMark lineAt(const Program& program, std::int32_t position);

}  // namespace vm
