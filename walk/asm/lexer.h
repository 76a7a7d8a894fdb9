// The tokens of the table-source notation, and the error every stage of walkasm reports with.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace walkasm {

// A fault in a source: printed as "file:line: message" and the build stops.
struct SourceError : std::runtime_error {
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

enum class TokenKind { Name, Number, String, Colon, Comma, Equals, End /* of statement */, Eof };

struct Token {
    TokenKind kind;
    std::string text;  // name or string contents; number spelling
    long number = 0;   // for Number
    int line = 0;
};

// Splits source text into tokens. Line ends and ";" become End tokens (runs collapse to one);
// "#" starts a comment to the end of the line.
std::vector<Token> tokenize(const std::string& file, const std::string& text);

// Reads a whole file, or throws SourceError at line 0.
std::string readSource(const std::string& file);

}  // namespace walkasm
