/*
 * Collects all diagnostics in one growing text: each reporting method starts a line with the
 * position, adds its message and ends the line. The count of serious ones is kept alongside.
 */
#include "semantic/diagnostics.h"

namespace semantic {

void Diagnostics::start(const Position& at) {
    text_ += "Line ";
    text_ += std::to_string(at.line);
    text_ += " of ";
    text_ += at.file;
    text_ += ": ";
}

void Diagnostics::coded(const Position& at, int code) {
    start(at);
    text_ += '#';
    text_ += std::to_string(code);
    text_ += '\n';
    if (code != 10 && code != 11) ++serious_;
}

void Diagnostics::named(const Position& at, int code, std::uint16_t slot) {
    start(at);
    text_ += '#';
    text_ += std::to_string(code);
    text_ += ' ';
    text_ += std::to_string(slot);
    text_ += '\n';
    ++serious_;
}

void Diagnostics::plain(const Position& at, std::string_view text) {
    start(at);
    // Each "#" becomes a blank, since it would start a code sequence.
    for (char c : text) text_ += c == '#' ? ' ' : c;
    text_ += '\n';
    ++serious_;
}

}  // namespace semantic
