// The message table's contents beyond what its compile-time checks cover: the texts that codes
// share, and the ends of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "faultmsg/messages.h"

namespace {

TEST(MessageTable, CoversExactlyCodes10To164) {
    EXPECT_EQ(faultmsg::findMessage(9), nullptr);
    EXPECT_EQ(faultmsg::findMessage(165), nullptr);
    EXPECT_EQ(faultmsg::findMessage(-3), nullptr);
    // 65536 + 10 would find message 10 if the lookup cut the code to 16 bits.
    EXPECT_EQ(faultmsg::findMessage(65536 + 10), nullptr);
    for (long code = 10; code <= 164; ++code) {
        const faultmsg::Message* m = faultmsg::findMessage(code);
        // An assertion rather than an expectation, so that a missing entry ends the test before
        // `m` is dereferenced.
        ASSERT_NE(m, nullptr) << code;
        EXPECT_EQ(m->code, code);
        EXPECT_NE(std::string(m->first), "") << code;
        EXPECT_EQ(faultmsg::namesIdentifier(*m), code >= 29 && code <= 36) << code;
    }
}

TEST(MessageTable, OnlyTheKnownPairsShareASingleText) {
    std::map<std::string, std::vector<long>> codesByText;
    for (long code = 10; code <= 164; ++code) {
        const faultmsg::Message* m = faultmsg::findMessage(code);
        // Codes 29 to 36 are left out: their messages are built around an identifier, and those
        // for 31, 34 and 36 all begin with the word Symbol.
        if (!faultmsg::namesIdentifier(*m)) codesByText[std::string(m->first)].push_back(code);
    }
    std::vector<std::vector<long>> shared;
    for (const auto& [text, codes] : codesByText) {
        if (codes.size() > 1) shared.push_back(codes);
    }
    // The map yields the groups in order of their texts; sorting puts them in order of their
    // codes, as `expected` lists them.
    std::sort(shared.begin(), shared.end());
    const std::vector<std::vector<long>> expected{
        {42, 43}, {48, 49}, {85, 86}, {89, 90}, {103, 111}};
    EXPECT_EQ(shared, expected);
}

}  // namespace
