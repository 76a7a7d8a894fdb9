// The error list's line rules: which lines of an error file are chatter of the compiler
// driver, the linker and the system, the run-time process table, and the parts of a
// diagnostic line ("Line ", number, " of ", file name, ": ", message). The reading itself and
// the attaching to lines is Editor::readErrorFile (errorlist.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor::errorlist {

constexpr std::size_t maxErrorLine = 255;  // characters of an error-file line that count
constexpr std::size_t padLength = 22;      // shorter lines get this many blanks appended
constexpr std::size_t maxFileName = 50;    // characters of a diagnostic's file name
// Records one reading attaches at most; a runaway child's error file ends there as if memory
// had run out.
constexpr std::int32_t maxMessages = 50000;

// Linker prompts and banners, system notices: lines that are never attached.
bool isChatter(std::string_view line);

// The first line of a run's process table: "process\tmaxmem".
bool startsProcessTable(std::string_view line);
// A line that belongs to the table after its first line.
bool continuesProcessTable(std::string_view line);

// A diagnostic line split into its parts. Only a line of the exact form "Line ", one or more
// decimal digits, " of ", a file name, ": " and the message is one; any other line beginning
// with "Line " counts as other output.
struct Diagnostic {
    std::int32_t line = 0;    // the number written, capped at INT32_MAX
    std::size_t ofAt = 0;     // position of the first "of"
    std::size_t colonAt = 0;  // position of the first ": "
    std::string file;         // the text between them, cut to maxFileName characters
};

std::optional<Diagnostic> parseDiagnostic(std::string_view line);

}  // namespace editor::errorlist
