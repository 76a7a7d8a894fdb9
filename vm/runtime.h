// The run-time library's routines (the rows of vm/library.h) and the state they keep: the
// program's input and output, its open files and the random sequence.
//
// Behaviour, as the include files document it:
// - Output goes to the machine's output; newLine writes a line feed. putInt, putLong and
//   filePutInt write the number right-aligned in the width, which is a minimum: a wider number
//   is written whole.
// - Input is read as text: carriage returns are dropped. getChar gives 0 at the end of input;
//   endOfInput is true there. getLine stores the characters of the next line (as many as the
//   array holds; the rest of a longer line is skipped), its line end consumed, and the count in
//   length. getInt skips blanks, tabs and line ends, takes an optional sign and decimal digits
//   and hands the next character back; no digits or a value outside signedint is an error.
// - Files: openFile takes a DOS name (mapped as every program of the system maps names), a mode
//   (0 read, 1 write, 2 both) and gives the file number 1 .. 9. Failures stop the program with
//   "I/O error on file NAME: " and the reason, as the I/O package words it.
// - Strings: a stringValue holds at most 255 characters; making one longer is "value out of
//   range". compareStrings gives -1, 0 or 1 (by character codes; a prefix comes first);
//   findChar the first position of the character or 0.
// - Conversions: bases 2 .. 16, digits 0-9 and A-F; intToText and longToText write the digits
//   (a leading "-" when negative) at the start of the array and their count in length, and
//   stop with "value out of range" when the array is too short. textToInt reads an optional
//   sign and digits between blanks; ok is false (and the value 0) when the text is anything
//   else or the value leaves signedint. digitValue gives 0 .. 15, or -1 for any other character.
// - Random numbers: a 32-bit linear congruential sequence, seed 1 at the start; nextRandom gives
//   0 .. 65535, randomBelow(n) 0 .. n-1 (n must be positive).
// - The clock: readClock the local time of day, ticks the ticks since midnight (18.2 a second),
//   pause waits the given hundredths of a second (none for a negative count).
#pragma once

#include "vm/faults.h"
#include "vm/library.h"
#include "vm/memory.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace vm {

struct LibraryError {
    Fault fault;
    std::string message;  // the whole message when not empty, else the fault's own
};

class Runtime {
public:
    Runtime(std::FILE* input, std::FILE* output) : in_(input), out_(output) {}
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs routine `id` on its argument words (in the order they were pushed); a function's
    // value goes to `result`.
    std::optional<LibraryError> call(LibraryId id, Memory& memory, const std::int32_t* args,
                                     std::int32_t& result);

private:
    struct OpenFile {
        std::FILE* file = nullptr;
        std::string name;
    };
    int readChar(std::FILE* f);  // carriage returns dropped; EOF at the end
    std::optional<LibraryError> fileOf(std::int32_t number, OpenFile*& file);

    std::FILE* in_;
    std::FILE* out_;
    std::array<OpenFile, maxOpenFiles> files_{};
    std::uint32_t random_ = 1;
};

}  // namespace vm
