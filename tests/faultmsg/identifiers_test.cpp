// Loading the identifier table file: line numbering, the 1201-line and 16201-character limits,
// lines without a line end and lines longer than a name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "faultmsg/identifiers.h"
#include "iopkg/iopkg.h"
#include "tests/faultmsg/scratch.h"

namespace {

using faultmsg_test::ScratchDir;
using faultmsg_test::visible;

// Loads `contents` as the identifier table file and returns the table.
void load(const std::string& contents, faultmsg::IdentifierTable& table) {
    ScratchDir dir;
    const std::string path = dir.write("ids", contents);
    iopkg::IoPackage io;
    const int file = io.openNamed(path, iopkg::Mode::read, iopkg::Kind::text);
    table.load(io, file);
    io.close(file);
}

std::string nameOf(const faultmsg::IdentifierTable& table, long number) {
    std::string_view name;
    return table.find(number, name) ? std::string(name) : "<none>";
}

std::string lines(int count, const std::string& prefix = "n") {
    std::string text;
    for (int k = 0; k < count; ++k) text += prefix + std::to_string(k) + "\n";
    return text;
}

struct Case {
    std::string file;
    std::size_t count;
    std::vector<std::pair<long, std::string>> names;  // "<none>": outside the lines read
};

TEST(IdentifierTable, StoresOneNameALine) {
    const std::string long127(127, 'a');
    const Case cases[] = {
        {"", 0, {{0, "<none>"}, {-1, "<none>"}}},
        {"alpha\nbeta\n", 2, {{0, "alpha"}, {1, "beta"}, {2, "<none>"}, {-1, "<none>"}}},
        {"alpha\nbeta", 1, {{0, "alpha"}, {1, "<none>"}}},
        {"beta", 0, {{0, "<none>"}}},
        {"alpha\r\nbeta\r\n", 2, {{0, "alpha"}, {1, "beta"}}},
        {"\n\nx\n", 3, {{0, ""}, {1, ""}, {2, "x"}}},
        {lines(1201), 1201, {{0, "n0"}, {1200, "n1200"}, {1201, "<none>"}}},
        {lines(1300), 1201, {{1200, "n1200"}, {1201, "<none>"}, {1299, "<none>"}}},
        {long127 + "\nnext\n", 2, {{0, long127}, {1, "next"}}},
        {long127 + "bcdefg\nnext\n", 2, {{0, long127}, {1, "next"}}},
        {std::string(1000, 'z') + "\n\nnext\n",
         3,
         {{0, std::string(127, 'z')}, {1, ""}, {2, "next"}}},
        {std::string(1000, 'z'), 0, {{0, "<none>"}}},
    };
    for (const Case& c : cases) {
        faultmsg::IdentifierTable table;
        load(c.file, table);
        const std::string shown = visible(c.file.substr(0, 60));
        EXPECT_EQ(table.count(), c.count) << "file: " << shown;
        for (const auto& [number, name] : c.names) {
            EXPECT_EQ(nameOf(table, number), name) << "file: " << shown << " number " << number;
        }
    }
}

TEST(IdentifierTable, FullStoreCutsTheLastNameAndLeavesLaterOnesEmpty) {
    // 1201 names of 127 characters need 1201 * 128 characters; 126 fit whole (16128), the
    // 127th gets 73 store places, the last of which becomes its line end.
    std::string file;
    for (int k = 0; k < 1201; ++k) file += std::string(127, static_cast<char>('A' + k % 26)) + "\n";
    faultmsg::IdentifierTable table;
    load(file, table);
    EXPECT_EQ(table.count(), 1201u);
    EXPECT_EQ(nameOf(table, 125), std::string(127, 'A' + 125 % 26));
    EXPECT_EQ(nameOf(table, 126), std::string(72, 'A' + 126 % 26));
    EXPECT_EQ(nameOf(table, 127), "");
    EXPECT_EQ(nameOf(table, 1200), "");
}

}  // namespace
