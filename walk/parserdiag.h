// The diagnostics of a parser instance of the table machine that every host reports alike: the
// codes its table program and the machine's syntax-error handling give, and their messages.
#pragma once

#include <string_view>

#include "walk/program.h"

namespace walk {

namespace ParserDiag {
inline constexpr Word SyntaxError = 1;      // "Syntax error at " + the token display
inline constexpr Word UnexpectedEnd = 2;    // "Syntax error (unexpected end of file)"
inline constexpr Word Extraneous = 3;       // "Syntax error (extraneous program text)"
inline constexpr Word NestingTooDeep = 10;  // fatal
}  // namespace ParserDiag

// Message text of parser diagnostic 1, 2, 3 or 10 (empty for any other code).
constexpr std::string_view parserMessage(Word code) {
    switch (code) {
    case ParserDiag::SyntaxError: return "Syntax error at ";
    case ParserDiag::UnexpectedEnd: return "Syntax error (unexpected end of file)";
    case ParserDiag::Extraneous: return "Syntax error (extraneous program text)";
    case ParserDiag::NestingTooDeep: return "Nesting too deep";
    default: return {};
    }
}

}  // namespace walk
