// The diagnostics of a scanner instance of the table machine that both front ends' scanners
// report alike: the codes 10 to 23 their table programs give, and their messages. Each scanner
// names the codes in its own names file and checks here that they agree.
#pragma once

#include <string_view>

#include "walk/program.h"

namespace walk {

namespace ScannerDiag {
inline constexpr Word EmptyString = 10;
inline constexpr Word StackOverflow = 20;  // the fatal ones: 20 and up
inline constexpr Word TooManyIdChars = 23;
}  // namespace ScannerDiag

// Message text of scanner diagnostic 10 to 23 (empty for any other code).
constexpr std::string_view scannerMessage(Word code) {
    switch (code) {
    case 10: return "String literal does not contain any characters";
    case 11: return "Illegal character in source ignored";
    case 12: return "Illegal character literal";
    case 13: return "Illegal extended character";
    case 14: return "Syntax error in include statement";
    case 15: return "Illegal integer literal";
    case 16: return "Integer literal too large";
    case 17: return "Comment ends at end of file";
    case 18: return "String literal ends at end of line";
    case 19: return "Token too long; truncated to 127 characters";
    case 20: return "Fatal compiler error (Scanner WALK stack overflow)";
    case 21: return "Include file nesting too deep";
    case 22: return "Too many identifiers";
    case 23: return "Too many identifiers (characters)";
    default: return {};
    }
}

}  // namespace walk
