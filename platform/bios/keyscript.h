// The key script of a headless run (the file named by WENKEYS): each character is the key with
// that character code, except the bracketed forms
//   <Enter> <Esc> <Tab> <BS> <Del> <Ins> <Up> <Down> <Left> <Right> <F1> <F2> <F3> <F4>
//   <Alt-c> <lt> (a literal "<") and <C-a> ... <C-z> (control keys),
// spelt exactly so. Line ends (carriage return, line feed) are dropped. A "<" that does not open
// one of these forms is an ordinary key, and what follows it is read as ordinary text again.
#pragma once

#include <string_view>
#include <vector>

#include "platform/bios/backend.h"

namespace bios {

std::vector<KeyWord> parseKeyScript(std::string_view script);

}  // namespace bios
