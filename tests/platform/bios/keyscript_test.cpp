// The headless key script, and the decoding of terminal key sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios/keydecoder.h"
#include "platform/bios/keys.h"
#include "platform/bios/keyscript.h"

namespace bios {
namespace {

struct ScriptCase {
    std::string script;
    std::vector<KeyWord> keys;
};

TEST(KeyScript, ParsesCharactersAndBracketedForms) {
    const ScriptCase cases[] = {
        {"", {}},
        {"a1 ", {0x1E61, 0x0231, 0x3920}},
        {"Q\n", {0x1051}},
        {"<Enter><Esc><Tab><BS>", {0x1C0D, 0x011B, 0x0F09, 0x0E08}},
        {"<Del><Ins><Up><Down><Left><Right>", {0x5300, 0x5200, 0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"<F1><F2><F3><F4><Alt-c>", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x2E00}},
        {"<lt><C-a><C-z><C-c>", {0x333C, 0x1E01, 0x2C1A, 0x2E03}},
        {"ab\r\ncd\n", {0x1E61, 0x3062, 0x2E63, 0x2064}},
        // Line ends inside a form break it: the pieces are ordinary keys.
        {"<En\nter>", {0x333C, 0x1245, 0x316E, 0x1474, 0x1265, 0x1372, 0x343E}},
        // Anything else in brackets is ordinary text, spelt exactly or not at all.
        {"<x>", {0x333C, 0x2D78, 0x343E}},
        {"<enter>", {0x333C, 0x1265, 0x316E, 0x1474, 0x1265, 0x1372, 0x343E}},
        {"<C-A>", {0x333C, 0x2E43, 0x0C2D, 0x1E41, 0x343E}},
        {"<<Up>", {0x333C, 0x4800}},
        {"<", {0x333C}},
        {"<F5>", {0x333C, 0x2146, 0x0635, 0x343E}},
        {"\x01\x7F\x82", {0x1E01, 0x0E7F, 0x0082}},
    };
    for (const ScriptCase& c : cases) {
        EXPECT_EQ(parseKeyScript(c.script), c.keys) << "script: \"" << c.script << "\"";
    }
}

struct DecodeCase {
    std::string bytes;
    std::optional<KeyWord> key;
    std::size_t left;  // bytes not taken
};

TEST(KeyDecoder, DecodesTerminalSequences) {
    const DecodeCase cases[] = {
        {"a", 0x1E61, 0},
        {"\r", key::enter, 0},
        {"\x7F", key::backspace, 0},
        {"\x08", key::backspace, 0},
        {"\x03", 0x2E03, 0},
        {"\x1B", key::escape, 0},
        {"\x1B"
         "c",
         key::altC, 0},
        {"\x1B[A", key::up, 0},
        {"\x1BOB", key::down, 0},
        {"\x1B[C"
         "x",
         key::right, 1},
        {"\x1BOD", key::left, 0},
        {"\x1BOP", key::f1, 0},
        {"\x1B[14~", key::f4, 0},
        {"\x1B[[B", key::f2, 0},
        {"\x1B[2~", key::ins, 0},
        {"\x1B[3~", key::del, 0},
        {"\x1B[5;2~", std::nullopt, 0},     // a sequence the PC keyboard lacks: no key
        {"\x1B[200~  x", pasteStart, 3},  // the marks around pasted text
        {"\x1B[201~", pasteEnd, 0},
        {"\x1B[202~", std::nullopt, 0},
        {"\xC3\xA9", 0x0082, 0},            // é is PC 82h
        {"\xE2\x96\x88", 0x00DB, 0},        // █
        {"\xE2\x82\xAC", std::nullopt, 0},  // € is not in the PC character set
        {"", std::nullopt, 0},
    };
    for (const DecodeCase& c : cases) {
        std::size_t at = 0;
        ByteSource next = [&](int) {
            return at < c.bytes.size() ? static_cast<unsigned char>(c.bytes[at++]) : -1;
        };
        EXPECT_EQ(decodeKey(next, 0), c.key) << "bytes: " << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.bytes.size() - at, c.left) << "bytes: " << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace bios
