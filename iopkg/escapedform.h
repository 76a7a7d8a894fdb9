// The escaped form of the text of character and string literals: NUL "$E", line feed "$N", form
// feed "$F", "$" "$$", quote "$'", and in a character literal also space "$S" and tab "$T". The
// letters the scanners read after "$" and the writer of the pass programs. Inline, for the hot
// loops that put every literal through them.
//
// A writer of source text may ask for tab as "$T" in strings too: the environment's file reader
// expands a real tab to blanks, which would change the string when the text is read back.
#pragma once

#include <string_view>

namespace iopkg {

// Writes `text` in escaped form at p and returns the end: at most twice the text's length. With
// `tabEscaped`, a tab is "$T" in a string as well.
inline char* putEscaped(char* p, std::string_view text, bool charLiteral, bool tabEscaped = false) {
    for (char c : text) {
        char letter = 0;
        switch (c) {
        case '\0': letter = 'E'; break;
        case '\n': letter = 'N'; break;
        case '\f': letter = 'F'; break;
        case '$': letter = '$'; break;
        case '\'': letter = '\''; break;
        case ' ': letter = charLiteral ? 'S' : 0; break;
        case '\t': letter = charLiteral || tabEscaped ? 'T' : 0; break;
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

// The character that escape letter `letter` stands for ("E" NUL, "F" form feed, "N" line feed,
// "S" space, "T" tab); "?" for any other.
inline constexpr char escapedCharacter(unsigned char letter) {
    switch (letter) {
    case 'E': return '\0';
    case 'F': return '\f';
    case 'N': return '\n';
    case 'S': return ' ';
    case 'T': return '\t';
    default: return '?';
    }
}

}  // namespace iopkg
