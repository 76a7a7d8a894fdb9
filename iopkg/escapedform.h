// The escaped form in which the pass programs write the text of character and string literals:
// NUL "$E", line feed "$N", form feed "$F", "$" "$$", quote "$'", and in a character literal
// also space "$S" and tab "$T". Inline, for the writers that put every literal through it.
#pragma once

#include <string_view>

namespace iopkg {

// Writes `text` in escaped form at p and returns the end: at most twice the text's length.
inline char* putEscaped(char* p, std::string_view text, bool charLiteral) {
    for (char c : text) {
        char letter = 0;
        switch (c) {
        case '\0': letter = 'E'; break;
        case '\n': letter = 'N'; break;
        case '\f': letter = 'F'; break;
        case '$': letter = '$'; break;
        case '\'': letter = '\''; break;
        case ' ': letter = charLiteral ? 'S' : 0; break;
        case '\t': letter = charLiteral ? 'T' : 0; break;
        default: break;
        }
        if (letter != 0) {
            *p++ = '$';
            *p++ = letter;
        } else {
            *p++ = c;
        }
    }
    return p;
}

}  // namespace iopkg
