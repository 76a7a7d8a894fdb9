// Test support for the scanner: a scratch directory to run in, and a printer that drives a
// fresh scanner to the end of its input and writes every token as text, the oracle of the
// scanner tests:
//   file(NAME)  new-file token         L7        line-start token for line 7
//   id(x)       identifier             kw(begin:Begin) keyword (by its code), source text
//   int(T=k:h:l) integer literal, text T, value kind, high and low word
//   chr(T) str(T) character and string literal (text in escaped form: $N $E $F $T $$ ...)
//   ( := ..     symbols by their spelling          EOF       end of file
// Diagnostics are collected as the lines the pass writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "iopkg/iopkg.h"
#include "lexgram/diagnostics.h"
#include "lexgram/idtable.h"
#include "lexgram/scanner.h"
#include "lexgram/tokens.h"
#include "tests/platform/dos/scratch.h"

namespace lexgram::testing {

// Runs each test in a fresh scratch directory, so that file names in tokens and diagnostics
// are short relative names.
class ScratchDir : public ::testing::Test {
protected:
    static void write(const std::string& name, const std::string& bytes) {
        std::filesystem::path p(name);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) { return scratch::readAll(name); }

    scratch::Directory dir_;
    scratch::WorkingDirectory inside_{dir_.path()};
};

inline std::string escapedText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\0': out += "$E"; break;
        case '\n': out += "$N"; break;
        case '\f': out += "$F"; break;
        case '\t': out += "$T"; break;
        case '$': out += "$$"; break;
        default: out += c;
        }
    }
    return out;
}

inline std::string describe(const Scanner& s) {
    const walk::Word code = s.code();
    const std::string text(s.text());
    switch (code) {
    case Token::Ident: return "id(" + text + ")";
    case Token::IntLit: {
        const TokenValue& v = s.value();
        return "int(" + text + "=" + std::to_string(v.kind) + ":" + std::to_string(v.high) + ":" +
               std::to_string(v.low) + ")";
    }
    case Token::CharLit: return "chr(" + escapedText(text) + ")";
    case Token::StringLit: return "str(" + escapedText(text) + ")";
    case Token::NewFile: return "file(" + text + ")";
    case Token::LineStart: return "L" + std::to_string(s.value().low);
    case Token::EndOfFile: return "EOF";
    default: break;
    }
    if (code >= tokens::firstKeyword && code <= tokens::lastKeyword)
        return "kw(" + std::string(tokens::spelling(code)) + ":" + text + ")";
    const std::string_view spelling = tokens::spelling(code);
    if (!spelling.empty()) return std::string(spelling);
    return "?" + std::to_string(code);
}

struct ScanResult {
    std::string tokens;       // described tokens, separated by blanks
    std::string diagnostics;  // the diagnostic lines as written
    bool aborted = false;
};

// Scans `mainFile` to the end (at most `limit` tokens, so that a runaway scanner fails the test
// instead of hanging it) with a fresh identifier table unless `ids` is given.
inline ScanResult scanFile(const std::string& mainFile, const std::string& includeDir = "",
                           IdentifierTable* ids = nullptr, std::size_t limit = 200000) {
    ScanResult r;
    {
        iopkg::IoPackage io;
        const int diagFile =
            io.openNamed("diagnostics.out", iopkg::Mode::write, iopkg::Kind::binary);
        Diagnostics diagnostics(io, diagFile);
        IdentifierTable own;
        Scanner scanner(io, diagnostics, ids ? *ids : own);
        scanner.setMainFile(mainFile);
        if (!includeDir.empty()) scanner.setIncludeDirectory(includeDir);
        for (std::size_t n = 0; n < limit; ++n) {
            scanner.next();
            if (!r.tokens.empty()) r.tokens += ' ';
            r.tokens += describe(scanner);
            // The pass asks for no token after the one during which it was aborted.
            if (scanner.code() == Token::EndOfFile || diagnostics.aborted()) break;
        }
        scanner.closeAll();
        r.aborted = diagnostics.aborted();
        io.close(diagFile);
    }
    std::ifstream in("diagnostics.out", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    r.diagnostics = s.str();
    return r;
}

}  // namespace lexgram::testing
