// "C" with the real compiler driver and its passes: the semantic pass's messages, expanded by
// faultmsg, land on the lines they name, a message about an include file on the line that
// includes it, and "E" steps from one to the next; a program that checks clean is built, and
// the notice is "Done".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "headless.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;

// An include file in the default include directory c:\varisk\hvincl.
void includeFile(const DriveTree& tree, const std::string& name, const std::string& text) {
    const std::filesystem::path dir = tree.root() + "/drives/c/varisk/hvincl";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
}

TEST(CheckMessages, SemanticErrorsInTheFileAndAnIncludeFile) {
    DriveTree tree;
    includeFile(tree, "lib",
                "procedure putOne (x : signedint) = external;\r\n"
                "const c : char := 1;\r\n");
    tree.write("a.hv",
               "include '%lib'\r\n"
               "var m : module\r\n"
               "    imports (putOne);\r\n"
               "    initially\r\n"
               "    begin\r\n"
               "        putOne(1, 2);\r\n"
               "    end;\r\n"
               "end m;\r\n");
    const Screen s = tree.run("pcwen", {"a.hv"}, "C");
    EXPECT_TRUE(s.rows[22].ends_with("2 errors detected (some serious)")) << s.dump();
    EXPECT_EQ(s.cursorRow, 0);
    EXPECT_EQ(s.marker(0), "E");
    EXPECT_EQ(s.rows[23], "Line 2 of %lib: Constant value is wrong type");
    EXPECT_EQ(s.marker(5), "E");

    const Screen e = tree.run("pcwen", {"a.hv"}, "CE");
    EXPECT_EQ(e.cursorRow, 5) << e.dump();
    EXPECT_EQ(e.text(e.cursorRow), "        putOne(1, 2);");
    EXPECT_EQ(e.rows[23], "Too many actual parameters");
    const Screen end = tree.run("pcwen", {"a.hv"}, "CEE");
    EXPECT_TRUE(end.rows[22].ends_with("?no more errors")) << end.dump();
}

TEST(CheckMessages, ACleanProgramIsBuilt) {
    DriveTree tree;
    tree.write("a.hv", "const limit := 10;\r\nvar m : module\r\n    imports (limit);\r\nend m;\r\n");
    const Screen s = tree.run("pcwen", {"a.hv"}, "C");
    EXPECT_TRUE(s.rows[22].ends_with("Done")) << s.dump();
    EXPECT_EQ(s.rows[23], "") << s.dump();
}

}  // namespace
}  // namespace editor
