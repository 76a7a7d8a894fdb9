// The run-time library's routines (the rows of vm/library.h) and the state they keep: the
// program's input and output, its open files and the random sequence.
//
// Behaviour, as the include files document it:
// - Output goes to the machine's output; newLine writes a line feed. putInt, putLong and
//   filePutInt write the number right-aligned in the width, which is a minimum: a wider number
//   is written whole.
// - Input is read as text: carriage returns are dropped. getChar gives 0 at the end of input,
//   every time; endOfInput is true there. getLine stores the characters of the next line (as
//   many as the array holds; the rest of a longer line is read and dropped), its line end read
//   and not stored, the count in length, and the character 0 in the positions after them.
//   getInt skips blanks, tabs and line ends, takes an optional sign and decimal digits and
//   leaves the next character to be read; no digits or a value outside signedint is an error.
// - A string held in a `1 .. parameter` array (putString, appendText, filePutString, a file's
//   name) ends at its first character 0, or else with the array.
// - Files: openFile takes a DOS name (mapped as every program of the system maps names), a mode
//   (0 read, 1 write, 2 both) and gives the lowest free file number 1 .. 9. Failures
//   stop the program with "I/O error on file NAME: " and the reason, as the I/O package words it.
// - Strings: a stringValue holds at most 255 characters; making one longer is "value out of
//   range". compareStrings gives -1, 0 or 1 (by character codes; a prefix comes first);
//   findChar the first position of the character or 0.
// - Conversions: bases 2 .. 16, digits 0-9 and A-F (a-f read too); intToText and longToText
//   write the digits (a leading "-" when negative) at the start of the array, the character 0
//   after them, and their count in length, and stop with "value out of range" when the array is
//   too short. textToInt reads text(1 .. length): an optional sign and one or more digits; ok
//   tells whether that is all and the number a signedint (value 0 when not); a length outside
//   the array is "value out of range". digitValue gives 0 .. 15, or -1 for any other character.
// - Random numbers: a 32-bit linear congruential sequence, state 1 at the start; each number is
//   the upper 16 bits of state * 1103515245 + 12345; randomBelow(n) is that modulo n (n > 0).
// - The clock: readClock the local time of day, ticks the ticks since midnight (18.2 a second),
//   pause waits the given hundredths of a second of real time (none for 0 or less); no process
//   runs meanwhile and the virtual clock does not move.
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
