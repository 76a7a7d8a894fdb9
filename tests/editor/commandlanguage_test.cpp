// The command language in process: readCommand's two modes, parseRange and parseAddress, the
// empty-command and empty-buffer rules and marking-mode dispatch, on an Editor built around a
// scripted keyboard.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "inprocess.h"
#include "platform/bios/keys.h"

namespace editor {
namespace {

// Keys: each character is its key; "\x01U" "\x01D" "\x01L" "\x01R" are the arrows, "\x01" "1"
// F1, "\x01" "3" F3, "\x01" "c" Alt-C.
std::deque<bios::KeyWord> keysFor(const std::string& script) {
    std::deque<bios::KeyWord> out;
    // Turns a script into the key queue that readCommand drains. A "\x01" takes the character
    // after it as a selector, so the pair makes one key: ":a\x01Rb" is five keys. A selector with
    // no case below adds nothing to the queue.
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '\x01') {
            // The cast keeps a character above 0x7F from being sign-extended to a negative value
            // on its way to the key lookup.
            out.push_back(bios::keyForCharacter(static_cast<std::uint8_t>(script[i])));
            continue;
        }
        switch (script[++i]) {
        case 'U': out.push_back(bios::key::up); break;
        case 'D': out.push_back(bios::key::down); break;
        case 'L': out.push_back(bios::key::left); break;
        case 'R': out.push_back(bios::key::right); break;
        case '1': out.push_back(bios::key::f1); break;
        case '3': out.push_back(bios::key::f3); break;
        case 'c': out.push_back(bios::key::altC); break;
        }
    }
    return out;
}

// Builds the editor state by hand: tests put keys in backend.keys or text in ed.commandBuffer,
// call the parsing and dispatch steps themselves, and then look at the store, the range and the
// screen rows.
class CommandLanguage : public testing::InProcessEditor {
protected:
    void lines(int n, int current) { load(numberedLines(n), current); }

    std::string row(int r) { return screenRow(r); }
};

TEST_F(CommandLanguage, ReadCommandModes) {
    struct Case {
        std::string keys, buffer;
    };
    // One key alone becomes a command at once, while ':', '/' and "\x03" open a typed line. The
    // '/' stays in the buffer as part of the command and can be erased, so '/', backspace, "5"
    // leaves "5"; the ':' is not stored. Escape and the up arrow end a typed line just as Enter
    // does. Some literals are split because a hex escape takes in every hex digit after it:
    // "\x01c" would be one character.
    const std::vector<Case> cases = {
        {"\r", "+"},
        {"n", "/"},
        {"p", "?"},
        {"\x01L", "\x0E"},
        {"\x1B", "\x0E"},
        {"\x01"
         "1",
         "\x0E"},
        {"\x01"
         "3",
         "\xCD"},
        {"\x14", "\xCD"},
        {"\x01U", "\xC8"},
        {"\x01"
         "c",
         "\xAE"},
        {"\x05", "!"},
        {"d", "d"},
        {":\r", "."},
        {"/\r", "/"},
        {":5,$w x\r", "5,$w x"},
        {"\x03"
         "3d\r",
         "3d"},
        {"/ab\x1B", "/ab"},
        {":ab\x01U", "ab"},
        {":ab\x08z\r", "az"},
        {"/\x08"
         "5\r",
         "5"},
        {":a\x01R"
         "b\r",
         "a b"},
        {":a\x01L"
         "b\r",
         "b"},
        {":\tx\r", "    x"},
        {":a\x02"
         "b\r",
         "a!b"},
    };
    for (const auto& c : cases) {
        // The same editor serves all the cases, so readCommand has to replace whatever the case
        // before left in commandBuffer.
        backend.keys = keysFor(c.keys);
        ed.readCommand();
        EXPECT_EQ(ed.commandBuffer, c.buffer) << "keys: " << c.keys;
        EXPECT_TRUE(backend.keys.empty()) << "keys: " << c.keys;
    }
}

TEST_F(CommandLanguage, TypedLineLimits) {
    // The 77th character is echoed, the 78th stored but not shown, the 79th is too many.
    backend.keys = keysFor(":" + std::string(78, 'x') + "\r");
    ed.readCommand();
    EXPECT_EQ(ed.commandBuffer, std::string(78, 'x'));
    // The row is 80 columns: the colon, 77 characters and two blanks. The buffer holds one
    // character more than the screen shows.
    EXPECT_EQ(row(screen::commandRow), ":" + std::string(77, 'x') + "  ");

    backend.keys = keysFor(":" + std::string(79, 'x') + "\r");
    ed.readCommand();
    EXPECT_EQ(ed.commandBuffer, ".") << "a line that is too long becomes '.'";
    EXPECT_NE(row(screen::commandRow).find("?command too long"), std::string::npos);
    EXPECT_FALSE(backend.keys.empty()) << "the line ended at the 79th character";

    // Assigning a new queue also drops the Enter left over from the line that was too long. Here
    // the tab finds room for two characters, since 76 + 2 = 78, so it is cut to two blanks and the
    // line is not refused.
    backend.keys = keysFor(":" + std::string(76, 'x') + "\t\r");
    ed.readCommand();
    EXPECT_EQ(ed.commandBuffer, std::string(76, 'x') + "  ");
}

TEST_F(CommandLanguage, SingleKeyEcho) {
    lines(3, 1);
    ed.window.showMessage("kept");
    backend.keys = keysFor("\r");
    ed.readCommand();
    EXPECT_EQ(row(screen::messageRow).substr(0, 4), "kept") << "movement keys leave messages";
    backend.keys = keysFor("d");
    ed.readCommand();
    EXPECT_EQ(row(screen::commandRow).substr(0, 2), "d ");
    EXPECT_EQ(row(screen::messageRow), std::string(80, ' '));
}

TEST_F(CommandLanguage, RangesAndAddresses) {
    struct Case {
        int lines, current;
        std::string command;
        int first, last;
        bool given;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {10, 4, "d", 4, 4, false, "d"},        {10, 4, "5d", 5, 5, true, "d"},
        {10, 4, "5,d", 5, 10, true, "d"},      {10, 4, "5,", 5, 10, true, ""},
        {10, 4, ",d", 1, 10, true, "d"},       {10, 4, "$-1p", 9, 9, true, "p"},
        {10, 4, ".+3", 7, 7, true, ""},        {10, 4, "+++", 7, 7, true, ""},
        {10, 4, "+-", 6, 6, true, ""},         {10, 4, "--", 2, 2, true, ""},
        {10, 2, "-5", 1, 1, true, ""},         {10, 4, "0", 1, 1, true, ""},
        {10, 4, "999999", 10, 10, true, ""},   {10, 4, "99999999999999", 10, 10, true, ""},
        {10, 4, "2,+2w f", 2, 6, true, "w f"}, {10, 4, "+2+-x", 8, 8, true, "x"},
        {0, 0, "5", 0, 0, true, ""},           {0, 0, "-", 1, 1, true, ""},
    };
    for (const auto& c : cases) {
        // Store and window are emptied together, so the line count and current line come from this
        // case alone.
        ed.store.clear();
        ed.window.resetWindow();
        lines(c.lines, c.current);
        ed.commandBuffer = c.command;
        ed.parseRange();
        EXPECT_EQ(ed.range.first, c.first) << c.command;
        EXPECT_EQ(ed.range.last, c.last) << c.command;
        EXPECT_EQ(ed.range.given, c.given) << c.command;
        EXPECT_EQ(ed.commandBuffer, c.rest) << c.command;
    }
}

TEST_F(CommandLanguage, RangeBackwardsRunsOnFirstLine) {
    lines(10, 1);
    // The current line is 1, so the 3 printed by "=" can come only from the range, which was cut
    // down to its first address. The error does not cancel the command.
    ed.commandBuffer = "3,1=";
    ed.parseRange();
    EXPECT_EQ(ed.range.first, 3);
    EXPECT_EQ(ed.range.last, 3);
    EXPECT_NE(row(screen::commandRow).find("?range backwards"), std::string::npos);
    ed.dispatchCommand();
    EXPECT_EQ(row(screen::messageRow).substr(0, 2), "3 ");
}

TEST_F(CommandLanguage, EmptyCommandAndEmptyBuffer) {
    lines(3, 2);
    // An empty command steps to the next line: from 2 to 3, and then no further, as 3 is the last.
    ed.commandBuffer = "";
    ed.parseRange();
    ed.dispatchCommand();
    EXPECT_EQ(ed.store.currentNumber, 3);
    ed.commandBuffer = "";
    ed.parseRange();
    ed.dispatchCommand();
    EXPECT_EQ(ed.store.currentNumber, 3) << "the last line stays current";

    ed.store.clear();
    ed.window.resetWindow();
    for (const std::string c : {"d", "Q", "=", ";"}) {
        // The blanks overwrite text left by the pass before, so a match further down must come
        // from this command.
        ed.window.showError("          ");
        ed.commandBuffer = c;
        ed.parseRange();
        ed.dispatchCommand();
        // The refused command is replaced by "\x0E", the same value readCommand gives for Escape.
        // This matters for "Q", which would otherwise stay in the buffer as a request to quit.
        EXPECT_EQ(ed.commandBuffer, "\x0E") << c;
        EXPECT_NE(row(screen::commandRow).find("?no lines in file"), std::string::npos) << c;
    }
    ed.commandBuffer = "q";
    ed.parseRange();
    ed.dispatchCommand();
    EXPECT_EQ(ed.commandBuffer, "Q") << "q quits an empty buffer";
}

TEST_F(CommandLanguage, MarkingDispatch) {
    lines(10, 3);
    ed.commandBuffer = "m";
    ed.parseRange();
    ed.dispatchCommand();
    ASSERT_TRUE(ed.markingMode);
    for (const std::string& c : {std::string("\xD0"), std::string(""), std::string("\xC8")}) {
        ed.commandBuffer = c;
        ed.dispatchMarking();
    }
    EXPECT_EQ(ed.store.currentNumber, 4);
    for (const std::string c : {"x", "Q"}) {
        ed.window.showError("                        ");
        ed.commandBuffer = c;
        ed.dispatchMarking();
        EXPECT_NE(row(screen::commandRow).find("?marking ('m' to cancel)"), std::string::npos) << c;
        EXPECT_TRUE(ed.markingMode) << c;
        EXPECT_EQ(ed.commandBuffer, "\x0E") << c << ": a refused command does not end the loop";
    }
    std::vector<int> marked;
    int n = 1;
    for (LineRecord* r = ed.store.header.next; r != nullptr; r = r->next, ++n)
        if (r->marked) marked.push_back(n);
    EXPECT_EQ(marked, (std::vector<int>{3, 4}));
    ed.commandBuffer = "m";
    // The second "m" turns the marks into the range 3 to 4 and clears them from the records.
    ed.dispatchMarking();
    EXPECT_FALSE(ed.markingMode);
    EXPECT_EQ(ed.range.first, 3);
    EXPECT_EQ(ed.range.last, 4);
    for (LineRecord* r = ed.store.header.next; r != nullptr; r = r->next) EXPECT_FALSE(r->marked);
}

TEST_F(CommandLanguage, UnknownCommands) {
    lines(3, 1);
    for (const std::string c : {"!", "k"}) {
        ed.window.showError("              ");
        ed.commandBuffer = c;
        ed.parseRange();
        ed.dispatchCommand();
        EXPECT_NE(row(screen::commandRow).find("?bad command"), std::string::npos) << c;
    }
    EXPECT_EQ(ed.store.checkInvariants(), "");
}

TEST_F(CommandLanguage, OutOfSpaceWhileReading) {
    const std::string file = ::testing::TempDir() + "/wen_out_of_space.hv";
    std::ofstream(file) << "1\n2\n3\n4\n5\n" << std::string(250, 'x') << "\n";
    lines(2, 1);
    // Two allocations per line (record, text): room for three more lines.
    ed.store.limitAllocations(6);
    // readFile is called without parseRange, so the address is set by hand. It still returns true
    // when space runs out, and the lines already read stay: 2 + 3 = 5.
    ed.range.first = 1;
    EXPECT_TRUE(ed.readFile(file, false));
    EXPECT_NE(row(screen::commandRow).find("?out of space"), std::string::npos);
    EXPECT_EQ(ed.store.lineCount, 5);
    EXPECT_EQ(ed.statusText, file + " : 3 lines") << "the report counts the lines read";
    EXPECT_EQ(ed.store.checkInvariants(), "");

    // A long line that runs out of room part way keeps the pieces stored so far.
    ed.store.limitAllocations(-1);
    std::ofstream(file) << std::string(250, 'x') << "\n";
    // Four allocations hold two pieces, so the report says 2 lines although the file has one. The
    // text needs more pieces than that, or space would not run out.
    ed.store.limitAllocations(4);
    ed.readFile(file, false);
    EXPECT_EQ(ed.statusText, file + " : 2 lines");
    EXPECT_EQ(ed.store.checkInvariants(), "");
    std::filesystem::remove(file);
}

TEST(WorkFiles, NumbersAreClaimedOnce) {
    const std::string dir = ::testing::TempDir() + "/wen_claims";
    // Anything an interrupted run left behind would change which numbers are free.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // A claim lasts as long as its object. Two objects in one process must still exclude each
        // other, so b gets 1 while a holds 0.
        WorkClaim a, b;
        EXPECT_EQ(a.claim(dir), 0);
        EXPECT_EQ(b.claim(dir), 1);
        {
            WorkClaim c;
            EXPECT_EQ(c.claim(dir), 2);
        }
        // a and b still hold 0 and 1, so the lowest free number is the 2 that c gave up at the end
        // of its block.
        WorkClaim d;
        EXPECT_EQ(d.claim(dir), 2) << "a number is free again once its holder is gone";
    }
    {
        WorkClaim e;
        EXPECT_EQ(e.claim(dir), 0);
    }
    // A directory that does not exist guards nothing: 0, with no lock file made.
    WorkClaim missing;
    EXPECT_EQ(missing.claim(dir + "/nonexistent"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/nonexistent"));
    // A number whose work file is a link, or whose lock is, is passed over like a taken one.
    std::filesystem::create_symlink("/nonexistent", dir + "/wn000.err");
    // Creating a link fails if the name is taken, so any lock file from the earlier claims has to
    // go first.
    std::filesystem::remove(dir + "/wn001.lck");
    std::filesystem::create_symlink(dir + "/made", dir + "/wn001.lck");
    WorkClaim f;
    EXPECT_EQ(f.claim(dir), 2);
    // Opening the lock through the link to create it would have made this file.
    EXPECT_FALSE(std::filesystem::exists(dir + "/made"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace editor
