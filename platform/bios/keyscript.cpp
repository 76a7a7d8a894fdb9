// Parser of the headless key script.
#include "platform/bios/keyscript.h"

#include <array>
#include <string_view>

#include "platform/bios/keys.h"

namespace bios {

namespace {

// Turns script text into key words in one left-to-right pass. At each "<" parseKeyScript asks
// bracketedForm for a key and the length it takes up; length 0 sends the character on to
// keyForCharacter. Nothing is rejected, so a misspelt form comes out as its separate characters.
struct NamedKey {
    std::string_view form;
    KeyWord key;
};

constexpr std::array<NamedKey, 16> namedKeys = {{
    {"<Enter>", key::enter},
    {"<Esc>", key::escape},
    {"<Tab>", key::tab},
    {"<BS>", key::backspace},
    {"<Del>", key::del},
    {"<Ins>", key::ins},
    {"<Up>", key::up},
    {"<Down>", key::down},
    {"<Left>", key::left},
    {"<Right>", key::right},
    {"<F1>", key::f1},
    {"<F2>", key::f2},
    {"<F3>", key::f3},
    {"<F4>", key::f4},
    {"<Alt-c>", key::altC},
    {"<lt>", keyWord('<', 0x33)},
}};

// The bracketed form at the start of `rest`: its key and length, or length 0 when there is none.
std::pair<KeyWord, std::size_t> bracketedForm(std::string_view rest) {
    // Table order does not matter: each form ends at its only ">", so none is a prefix of another.
    for (const NamedKey& named : namedKeys) {
        if (rest.starts_with(named.form)) return {named.key, named.form.size()};
    }
    // <C-a> ... <C-z>
    if (rest.size() >= 5 && rest.substr(0, 3) == "<C-" && rest[3] >= 'a' && rest[3] <= 'z' &&
        rest[4] == '>') {
        // For example "<C-c>" gives character 3 with scan 0x2E, the word 0x2E03.
        return {controlKey(rest[3]), 5};
    }
    return {0, 0};
}

}  // namespace

std::vector<KeyWord> parseKeyScript(std::string_view script) {
    std::vector<KeyWord> keys;
    std::size_t i = 0;
    while (i < script.size()) {
        char c = script[i];
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '<') {
            auto [key, length] = bracketedForm(script.substr(i));
            if (length > 0) {
                keys.push_back(key);
                i += length;
                continue;
            }
        }
        // Bytes are not decoded as UTF-8: a two-byte character gives two keys, both with scan 0.
        keys.push_back(keyForCharacter(static_cast<std::uint8_t>(c)));
        ++i;
    }
    return keys;
}

}  // namespace bios
