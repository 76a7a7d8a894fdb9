// Decoding of the bytes a terminal sends for a key into a PC key word, for the times the console
// is handed to a child program and curses is not reading the keyboard, and for what follows an
// ESC that curses did not take as the start of a key it knows. Knows the sequences of
// the usual terminals (xterm and its kin, the Linux console, screen/tmux) in both cursor-key
// modes: arrows, F1 to F4, Ins, Del, Home, End, Page Up and Down; ESC then "c" is Alt-C;
// UTF-8 characters become their PC codes; the bracketed-paste marks are recognised too.
#pragma once

#include <functional>
#include <optional>

#include "platform/bios/backend.h"

namespace bios {

// The next byte from the terminal, waiting at most `timeoutMs` milliseconds (-1: for ever);
// -1 when none came.
using ByteSource = std::function<int(int timeoutMs)>;

// How long the bytes of one key sequence may lag behind its ESC.
constexpr int escapeDelayMs = 25;

// Not keys: the marks a terminal in bracketed-paste mode sends before pasted text (ESC [200~)
// and after it (ESC [201~). decodeKey returns them like keys; the console takes them out of the
// keys it delivers and notes which keys came between them. No PC key has these scan codes.
constexpr KeyWord pasteStart = 0xFE00;
constexpr KeyWord pasteEnd = 0xFF00;

// Reads one key (or paste mark). None when the bytes read are no key (an unknown sequence, a
// character the PC character set lacks) or when no byte came within `firstTimeoutMs`.
std::optional<KeyWord> decodeKey(const ByteSource& next, int firstTimeoutMs);

// The same for the bytes after an ESC that has been read already: Esc itself when none
// follows in time.
std::optional<KeyWord> decodeAfterEscape(const ByteSource& next);

}  // namespace bios
