// The help command through headless runs: which file each form of "h" shows, the pager's pages,
// its stop keys and limits, the full redraw after it, "?can't open " for a missing file, and the
// shipped help files themselves (plain DOS text that fits the pager's 79 columns).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;
namespace fs = std::filesystem;

constexpr char hitReturn[] = " [Hit return to continue]";
constexpr char more[] = " [ More ... ]";

// The default help directory of the tree (c:\varisk\wenhelp\), created with the given files.
void writeHelp(const DriveTree& tree, const std::string& name, const std::string& bytes,
               const std::string& directory = "/drives/c/varisk/wenhelp") {
    fs::create_directories(tree.root() + directory);
    std::ofstream(tree.root() + directory + "/" + name, std::ios::binary) << bytes;
}

// "line 1" ... "line n", CR LF ends.
std::string numberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

bool endsWith(const std::string& row, const std::string& tail) {
    return row.size() >= tail.size() &&
           row.compare(row.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Help, TopicChoosesTheFile) {
    DriveTree tree;
    writeHelp(tree, "help", "general help\r\n");
    for (const char topic : {'e', 'i', 'l'})
        writeHelp(tree, std::string("help.") + topic, std::string("topic ") + topic + "\r\n");
    tree.write("a.hv", "one\r\ntwo\r\n");

    struct Case {
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"h", "general help"},           {":h<Enter>", "general help"},
        {":h z<Enter>", "general help"}, {":h E<Enter>", "general help"},
        {":h l<Enter>", "topic l"},      {":hl<Enter>", "topic l"},
        {":h   e<Enter>", "topic e"},    {":hi<Enter>", "topic i"},
        {":h lz<Enter>", "topic l"},     {":h zl<Enter>", "general help"},
    };
    for (const Case& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(s.rows[0], c.shown) << c.keys << "\n" << s.dump();
        EXPECT_EQ(s.rows[1], "") << c.keys;
        EXPECT_EQ(s.rows[24], hitReturn) << c.keys << "\n" << s.dump();
    }
    // Also on an empty text, and in the other build.
    EXPECT_EQ(tree.run("pcwen", {}, "h").rows[0], "general help");
    EXPECT_EQ(tree.run("tiwen", {"a.hv"}, ":h i<Enter>").rows[0], "topic i");
}

TEST(Help, HelpDirectoryFromTheEnvironment) {
    DriveTree tree;
    writeHelp(tree, "help.e", "docs on d\r\n", "/drives/d/docs");
    const Screen s = tree.run("pcwen", {}, ":h e<Enter>", {"WENHLP=d:\\docs"});
    EXPECT_EQ(s.rows[0], "docs on d") << s.dump();

    // A missing file names the file it looked for.
    const Screen missing = tree.run("pcwen", {}, "h", {"WENHLP=d:\\docs"});
    EXPECT_TRUE(endsWith(missing.rows[22], "?can't open d:\\docs\\help")) << missing.dump();
}

TEST(Help, MissingFileLeavesTheWindow) {
    DriveTree tree;
    writeHelp(tree, "help", "general help\r\n");
    tree.write("a.hv", "alpha\r\nbeta\r\n");
    const Screen before = tree.run("pcwen", {"a.hv"}, "");
    const Screen s = tree.run("pcwen", {"a.hv"}, ":h i<Enter>");
    EXPECT_TRUE(endsWith(s.rows[22], "?can't open c:\\varisk\\wenhelp\\help.i")) << s.dump();
    for (int row = 0; row <= 21; ++row) EXPECT_EQ(s.rows[row], before.rows[row]) << row;

    // Without any help directory at all.
    DriveTree bare;
    const Screen none = bare.run("pcwen", {}, "h");
    EXPECT_TRUE(endsWith(none.rows[22], "?can't open c:\\varisk\\wenhelp\\help")) << none.dump();
}

TEST(Help, PagesOf24LinesLongLinesGoOnInTheNextRow) {
    DriveTree tree;
    std::string text = numberedLines(60);
    // Line 30 is longer than a row; line 31 is longer than the read buffer; line 32 is exactly
    // a row wide and takes one row.
    text.replace(text.find("line 30\r\n"), 9, std::string(100, 'x') + "\r\n");
    text.replace(text.find("line 31\r\n"), 9, std::string(300, 'y') + "\r\n");
    text.replace(text.find("line 32\r\n"), 9, std::string(79, 'w') + "\r\n");
    writeHelp(tree, "help", text);
    tree.write("a.hv", "alpha\r\n");

    for (const char* program : {"pcwen", "tiwen"}) {
        Screen s = tree.run(program, {"a.hv"}, "h");
        EXPECT_EQ(s.rows[0], "line 1") << program;
        EXPECT_EQ(s.rows[23], "line 24") << program;
        EXPECT_EQ(s.rows[24], more) << program << "\n" << s.dump();

        // Each row shows at most 79 characters; the rest of a line follows on the next rows.
        s = tree.run(program, {"a.hv"}, "h ");
        EXPECT_EQ(s.rows[0], "line 25") << program << "\n" << s.dump();
        EXPECT_EQ(s.rows[5], std::string(79, 'x')) << program;
        EXPECT_EQ(s.rows[6], std::string(21, 'x')) << program;
        for (int row = 7; row <= 9; ++row) EXPECT_EQ(s.rows[row], std::string(79, 'y')) << row;
        EXPECT_EQ(s.rows[10], std::string(63, 'y')) << program;
        EXPECT_EQ(s.rows[11], std::string(79, 'w')) << program;
        EXPECT_EQ(s.rows[12], "line 33") << program;
        EXPECT_EQ(s.rows[23], "line 44") << program;
        EXPECT_EQ(s.rows[24], more) << program;

        // The last page: the rows after the file's end are blank.
        s = tree.run(program, {"a.hv"}, "h <Enter>");
        EXPECT_EQ(s.rows[0], "line 45") << program << "\n" << s.dump();
        EXPECT_EQ(s.rows[15], "line 60") << program;
        EXPECT_EQ(s.rows[16], "") << program;
        EXPECT_EQ(s.rows[23], "") << program;
        EXPECT_EQ(s.rows[24], hitReturn) << program;

        // Any key after the last page brings the window back as it was.
        const Screen before = tree.run(program, {"a.hv"}, "");
        s = tree.run(program, {"a.hv"}, "h <Enter>x");
        for (int row = 0; row <= 21; ++row)
            EXPECT_EQ(s.rows[row], before.rows[row]) << program << " row " << row << "\n"
                                                     << s.dump();
        EXPECT_EQ(s.cursorRow, before.cursorRow) << program;
    }
}

// A help file without line ends, or a device that never ends: its rows fill pages, and the
// page prompt reads keys as for any file.
TEST(Help, EndlessFilePages) {
    DriveTree tree;
    tree.write("a.hv", "alpha\r\n");
    writeHelp(tree, "help", std::string(79 * 30, 'z'));
    fs::create_directories(tree.root() + "/drives/d/dev");
    fs::create_symlink("/dev/zero", tree.root() + "/drives/d/dev/help");

    Screen s = tree.run("pcwen", {"a.hv"}, "h");
    EXPECT_EQ(s.rows[0], std::string(79, 'z')) << s.dump();
    EXPECT_EQ(s.rows[23], std::string(79, 'z'));
    EXPECT_EQ(s.rows[24], more);
    s = tree.run("pcwen", {"a.hv"}, "h ");
    EXPECT_EQ(s.rows[5], std::string(79, 'z')) << s.dump();
    EXPECT_EQ(s.rows[6], "");
    EXPECT_EQ(s.rows[24], hitReturn);

    const std::vector<std::string> device = {"WENHLP=d:\\dev"};
    s = tree.run("pcwen", {"a.hv"}, "h", device);
    EXPECT_EQ(s.rows[24], more) << s.dump();
    s = tree.run("pcwen", {"a.hv"}, "h   ", device);
    EXPECT_EQ(s.rows[24], more) << s.dump();
    s = tree.run("pcwen", {"a.hv"}, "h  q", device);
    EXPECT_EQ(s.rows[24], hitReturn) << s.dump();
    s = tree.run("pcwen", {"a.hv"}, "h  q<Enter>", device);
    EXPECT_EQ(s.rows[0], "\u25BA alpha") << s.dump();
}

TEST(Help, StopKeysEndThePaging) {
    DriveTree tree;
    writeHelp(tree, "help", numberedLines(60));
    tree.write("a.hv", "alpha\r\n");
    const Screen before = tree.run("pcwen", {"a.hv"}, "");
    struct Case {
        const char* key;
        bool stops;
    };
    const Case cases[] = {
        {"q", true}, {"<Del>", true}, {"<Esc>", true}, {"Q", false}, {"x", false}, {"<C-c>", false},
    };
    for (const Case& c : cases) {
        const std::string keys = std::string("h") + c.key;
        const Screen s = tree.run("pcwen", {"a.hv"}, keys);
        if (c.stops) {
            // The page stays, the hit-return prompt follows; its key redraws the window.
            EXPECT_EQ(s.rows[0], "line 1") << c.key << "\n" << s.dump();
            EXPECT_EQ(s.rows[24], hitReturn) << c.key << "\n" << s.dump();
            const Screen after = tree.run("pcwen", {"a.hv"}, keys + "z");
            for (int row = 0; row <= 21; ++row)
                EXPECT_EQ(after.rows[row], before.rows[row]) << c.key << " row " << row;
        } else {
            EXPECT_EQ(s.rows[0], "line 25") << c.key << "\n" << s.dump();
            EXPECT_EQ(s.rows[24], more) << c.key;
        }
    }
}

TEST(Help, AtMost1000Lines) {
    DriveTree tree;
    writeHelp(tree, "help", numberedLines(1100));
    // 1000 lines are 41 full pages and 16 lines.
    const Screen s = tree.run("pcwen", {}, "h" + std::string(41, ' '));
    EXPECT_EQ(s.rows[0], "line 985") << s.dump();
    EXPECT_EQ(s.rows[15], "line 1000");
    EXPECT_EQ(s.rows[16], "");
    EXPECT_EQ(s.rows[24], hitReturn);
}

TEST(Help, ReadsDosText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;  // the first rows shown
    };
    const std::vector<Case> cases = {
        {"ends at Ctrl-Z",
         "a\r\nb\r\n\x1A"
         "hidden\r\n",
         {"a", "b", ""}},
        {"line feeds alone", "a\nb\n", {"a", "b", ""}},
        {"no final line end", "a\r\nlast", {"a", "last", ""}},
        {"empty lines kept", "a\r\n\r\nc\r\n", {"a", "", "c", ""}},
        {"empty file", "", {"", ""}},
    };
    DriveTree tree;
    for (const Case& c : cases) {
        writeHelp(tree, "help", c.bytes);
        const Screen s = tree.run("pcwen", {}, "h");
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(s.rows[row], c.rows[row]) << c.name << " row " << row << "\n" << s.dump();
        EXPECT_EQ(s.rows[24], hitReturn) << c.name;
    }
}

// The shipped files: each opens through its topic and is DOS text the pager shows whole.
TEST(Help, ShippedFiles) {
    struct Case {
        const char* name;
        const char* keys;
    };
    const Case cases[] = {
        {"help", "h"},
        {"help.e", ":h e<Enter>"},
        {"help.i", ":h i<Enter>"},
        {"help.l", ":h l<Enter>"},
    };
    const std::string shippedDirectory = std::string(HV_SOURCE_DIR) + "/editor/help";
    DriveTree tree;
    for (const Case& c : cases) {
        std::ifstream in(shippedDirectory + "/" + c.name, std::ios::binary);
        ASSERT_TRUE(in) << c.name;
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        ASSERT_FALSE(text.empty()) << c.name;
        EXPECT_TRUE(text.ends_with("\r\n")) << c.name;

        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            std::string line = text.substr(start, end - start);
            EXPECT_TRUE(line.ends_with('\r')) << c.name << " line " << lines.size() + 1;
            if (line.ends_with('\r')) line.pop_back();
            lines.push_back(line);
        }
        EXPECT_LE(lines.size(), 1000u) << c.name;
        // Each pager page of 24 lines starts with its title, "page N of M" at its right end,
        // and the pages count up to M.
        const std::size_t pages = (lines.size() + 23) / 24;
        for (std::size_t page = 0; page < pages; ++page) {
            const std::string& title = lines[page * 24];
            const std::string number =
                "page " + std::to_string(page + 1) + " of " + std::to_string(pages);
            EXPECT_TRUE(title.ends_with(number)) << c.name << " line " << page * 24 + 1 << ": "
                                                 << title << " (expected " << number << ")";
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 79u) << c.name << " line " << i + 1;
            for (const char ch : lines[i])
                EXPECT_TRUE(ch >= ' ' && ch <= '~')
                    << c.name << " line " << i + 1 << ": character " << int(ch);
        }

        const Screen s = tree.run("pcwen", {}, c.keys, {"WENHLP=" + shippedDirectory});
        std::string first = lines.at(0);
        while (!first.empty() && first.back() == ' ') first.pop_back();
        EXPECT_EQ(s.rows[0], first) << c.name << "\n" << s.dump();
        EXPECT_TRUE(s.rows[24] == more || s.rows[24] == hitReturn) << c.name << "\n" << s.dump();
    }
}

}  // namespace
}  // namespace editor
