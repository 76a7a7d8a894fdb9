// The identifier table: keywords at start, hash and probe, case, limits, and its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iopkg/iopkg.h"
#include "lexgram/idtable.h"
#include "lexgram/tokens.h"
#include "tests/platform/dos/scratch.h"

namespace lexgram {
namespace {

using Status = IdentifierTable::Status;

TEST(IdentifierTable, KeywordsAreEnteredWithTheirCodes) {
    IdentifierTable t;
    EXPECT_EQ(t.usedSlots(), 75);
    for (std::size_t i = 0; i < tokens::keywordCount; ++i) {
        const std::string_view k = tokens::keywordSpellings[i];
        SCOPED_TRACE(std::string(k));
        const IdentifierTable::Lookup l = t.enter(k);
        EXPECT_EQ(l.status, Status::found);
        EXPECT_EQ(t.keywordCode(l.slot), tokens::firstKeyword + i);
        EXPECT_EQ(t.name(l.slot), k);
    }
    EXPECT_EQ(t.keywordCode(t.enter("BEGIN").slot), Token::Begin);
    EXPECT_EQ(t.keywordCode(t.enter("include").slot), 38);
    EXPECT_EQ(t.keywordCode(t.enter("beginning").slot), 0);
}

TEST(IdentifierTable, HashAndProbe) {
    // Slots worked out by hand from the hash and probe, with the 75 keywords in place:
    //   x: 120*8+1 = 961.  at (a keyword) holds 778 = 97*8+2, so ab probes on to
    //   778+778-1201 = 355 and ac, behind it, to 355+778 = 1133.
    struct Row {
        std::string name;
        std::uint16_t slot;
        Status status;
    };
    const std::string pa = "p" + std::string(126, 'a');  // 112*8+127 = 1023: home slot 0
    const Row rows[] = {
        {"x", 961, Status::entered},
        {"X", 961, Status::found},
        {"ab", 355, Status::entered},
        {"ac", 1133, Status::entered},
        {"AB", 355, Status::found},
        {"Count", 393, Status::entered},
        {"count", 393, Status::found},
        // Home slot 0 steps by 1.
        {pa, 0, Status::entered},
        {"p" + std::string(126, 'b'), 1, Status::entered},
        {"p" + std::string(126, 'c'), 2, Status::entered},
        {"P" + std::string(126, 'A'), 0, Status::found},
    };
    IdentifierTable t;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.substr(0, 12));
        const IdentifierTable::Lookup l = t.enter(r.name);
        EXPECT_EQ(l.slot, r.slot);
        EXPECT_EQ(l.status, r.status);
    }
    EXPECT_EQ(t.name(393), "Count");  // the spelling of the first occurrence
    EXPECT_EQ(t.name(0), pa);
    EXPECT_EQ(IdentifierTable::home('x', 1), 961);
}

TEST(IdentifierTable, NamesOfEveryLengthAreFoundInAnyCase) {
    // Names are looked at 8 characters at a time: lengths around 8 and 16, case changed in the
    // first and in a later word, names that differ only after the 8th character.
    IdentifierTable t;
    std::vector<std::pair<std::string, std::uint16_t>> entered;
    for (std::size_t length = 1; length <= 20; ++length) {
        for (char last : {'q', 'r'}) {
            std::string name;
            for (std::size_t i = 0; i + 1 < length; ++i) name += static_cast<char>('a' + i % 7);
            name += last;
            const IdentifierTable::Lookup l = t.enter(name);
            ASSERT_EQ(l.status, Status::entered) << name;
            entered.emplace_back(name, l.slot);
        }
    }
    for (const auto& [name, slot] : entered) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        std::string lastUpper = name;
        lastUpper.back() = static_cast<char>(lastUpper.back() - 'a' + 'A');
        for (const std::string& spelling : {name, upper, lastUpper}) {
            SCOPED_TRACE(spelling);
            const IdentifierTable::Lookup l = t.enter(spelling);
            EXPECT_EQ(l.status, Status::found);
            EXPECT_EQ(l.slot, slot);
            EXPECT_EQ(t.name(l.slot), name);
        }
    }
    // What the scanner asks: the entry gives the slot and keyword code, 0 for a new name.
    for (std::size_t i = 0; i < tokens::keywordCount; ++i) {
        std::string k(tokens::keywordSpellings[i]);
        for (char& c : k) c = static_cast<char>(c - 'a' + 'A');
        k.resize(k.size() + IdentifierTable::readSlack, 'x');  // readable bytes after the name
        const std::size_t length = tokens::keywordSpellings[i].size();
        SCOPED_TRACE(k.substr(0, length));
        const std::uint64_t e = t.findPadded(k.data(), length);
        ASSERT_NE(e, 0u);
        EXPECT_EQ(IdentifierTable::keywordOf(e), tokens::firstKeyword + i);
        EXPECT_EQ(IdentifierTable::slotOf(e), t.enter(k.substr(0, length)).slot);
    }
    const std::string fresh = "freshname" + std::string(IdentifierTable::readSlack, 'x');
    EXPECT_EQ(t.findPadded(fresh.data(), 9), 0u);
}

TEST(IdentifierTable, AllSlotsCanBeFilledAndStayFindable) {
    IdentifierTable t;
    std::vector<std::pair<std::string, std::uint16_t>> entered;
    for (int i = 0; t.usedSlots() < IdentifierTable::slotCount; ++i) {
        const std::string name = "v" + std::to_string(i);
        const IdentifierTable::Lookup l = t.enter(name);
        ASSERT_EQ(l.status, Status::entered) << name;
        entered.emplace_back(name, l.slot);
    }
    EXPECT_EQ(entered.size(), 1201u - 75u);
    // Full: a new name gets slot 0 and the failure; known names are still found.
    const IdentifierTable::Lookup full = t.enter("another");
    EXPECT_EQ(full.status, Status::tableFull);
    EXPECT_EQ(full.slot, 0);
    for (const auto& [name, slot] : entered) {
        const IdentifierTable::Lookup l = t.enter(name);
        EXPECT_EQ(l.status, Status::found);
        EXPECT_EQ(l.slot, slot);
    }
    EXPECT_EQ(t.enter("when").status, Status::found);
}

TEST(IdentifierTable, PoolLimit) {
    IdentifierTable t;
    Status last = Status::entered;
    int i = 0;
    for (; i < 200 && last == Status::entered; ++i) {
        std::string name = "n" + std::to_string(i);
        name.resize(127, 'z');
        last = t.enter(name).status;
    }
    ASSERT_EQ(last, Status::poolFull);
    EXPECT_LE(t.usedCharacters(), IdentifierTable::poolSize);
    EXPECT_GT(t.usedCharacters() + 127, IdentifierTable::poolSize);
    // The slot given for the name that did not fit stays empty; a short name still fits.
    std::string again = "n" + std::to_string(i - 1);
    again.resize(127, 'z');
    const IdentifierTable::Lookup l = t.enter(again);
    EXPECT_EQ(l.status, Status::poolFull);
    EXPECT_EQ(t.name(l.slot), "");
    if (t.usedCharacters() < IdentifierTable::poolSize) {
        EXPECT_EQ(t.enter("q").status, Status::entered);
    }
}

TEST(IdentifierTable, FileHas1201LinesOneSlotEach) {
    const scratch::Directory dir;
    const std::string path = dir / "ids.txt";
    IdentifierTable t;
    t.enter("Count");
    t.enter("count");
    t.enter("x");
    {
        iopkg::IoPackage io;
        const int f = io.openNamed(path, iopkg::Mode::write, iopkg::Kind::binary);
        t.write(io, f);
        io.close(f);
    }
    const std::string text = scratch::readAll(path);

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    EXPECT_EQ(start, text.size()) << "the last line ends with a line end";
    ASSERT_EQ(lines.size(), 1201u);
    EXPECT_EQ(lines[393], "Count");
    EXPECT_EQ(lines[961], "x");
    EXPECT_EQ(lines[778], "at");
    EXPECT_EQ(lines[779], "all");
    int named = 0;
    for (const std::string& l : lines) named += l.empty() ? 0 : 1;
    EXPECT_EQ(named, 75 + 2);
}

}  // namespace
}  // namespace lexgram
