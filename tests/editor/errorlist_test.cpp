// The error list in process: readErrorFile on error files of every kind (diagnostics of the
// work source, of the current file and of include files, other output, chatter, the process
// table, malformed, binary and oversized lines, more messages than fit), clearErrors, and the
// next-error command with its "?no more errors".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "editor/commands.h"
#include "editor/errorlist.h"
#include "inprocess.h"
#include "platform/bios/keys.h"
#include "tests/platform/dos/scratch.h"

namespace editor {
namespace {

using testing::OutOfKeys;

const std::string work = "c:\\varisk\\tmp\\wn000.hv";  // the work source of wn000
// As many blanks as a short line must reach in length, so one appended run makes any short line at
// least that long.
const std::string blanks(errorlist::padLength, ' ');

// A line shorter than 22 characters as the reader keeps it: with 22 blanks appended.
std::string pad(const std::string& s) { return s.size() < errorlist::padLength ? s + blanks : s; }

using Attached = std::vector<std::pair<int, std::string>>;  // line number, message, in order

// The cases of a test share one editor. A typical case loads a text, writes an error file into the
// scratch directory, has readErrorFile attach its messages to the lines, and compares the chains
// read back from the store.
class ErrorList : public testing::InProcessEditor {
protected:
    scratch::Directory dir;

    void SetUp() override {
        InProcessEditor::SetUp();
        ed.fileName = "prog.hv";
    }

    // `n` lines "line k", except those given; line `current` current.
    void text(int n, int current, const std::vector<std::pair<int, std::string>>& special = {}) {
        std::vector<std::string> texts = numberedLines(n);
        // Line numbers count from 1 and the vector from 0. An entry outside 1 to n is ignored, so
        // a short text does not index past its end.
        for (const auto& [k, s] : special)
            if (k >= 1 && k <= n) texts[k - 1] = s;
        ed.window.resetWindow();
        load(texts, current);
    }

    // The standard text: 30 lines, line 5 includes %io, line 9 includes lib\util.hv.
    void standardText(int current = 2) {
        text(30, current, {{5, "include '%io';"}, {9, "include 'lib\\util.hv';"}});
    }

    // Each call writes to the same name, so a file must be read before the next one is made.
    std::string errorFile(const std::string& content) {
        const std::string name = dir / "wn000.err";
        scratch::writeAll(name, content);
        return name;
    }

    Attached attached() const {
        Attached out;
        int n = 0;
        for (const LineRecord* line = &ed.store.header; line != nullptr; line = line->next, ++n)
            for (const ErrorRecord* e = line->errors; e != nullptr; e = e->next)
                out.emplace_back(n, e->text);
        return out;
    }

    // Without its trailing blanks an empty row equals "", and a padded message compares without
    // its padding.
    std::string row(int r) {
        std::string s = screenRow(r);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    // The brackets show trailing blanks, which matter here because of the padding: {2, "x  "}
    // becomes "2: [x  ]". An empty list gives "".
    std::string describe(const Attached& a) {
        std::string s;
        for (const auto& [n, m] : a) s += std::to_string(n) + ": [" + m + "]\n";
        return s;
    }
};

// Diagnostics of the work source or current file go to their own line number, held within 1 to 30;
// those of an included file go to the line with the include, and everything else goes to the last
// line. The lowest line that received a message then becomes current.
TEST_F(ErrorList, AttachesEachKindOfLine) {
    struct Case {
        const char* name;
        std::string content;
        Attached expected;
        int current;  // afterwards
        bool foreign;
    };
    const std::string longName(60, 'f');
    const std::vector<Case> cases = {
        {"work source",
         "Line 12 of " + work + ": Syntax error at \";\"\r\n",
         {{12, "Syntax error at \";\""}},
         12,
         false},
        {"lowest line current",
         "Line 20 of " + work + ": late message\nLine 7 of " + work + ": early message\n",
         {{7, "early message"}, {20, "late message"}},
         7,
         false},
        {"current file",
         "Line 3 of prog.hv: not declared here\n",
         {{3, "not declared here"}},
         3,
         false},
        {"include file",
         "Line 4 of c:\\varisk\\hvincl\\io: Bad thing\n",
         {{5, "Line 4 of %io: Bad thing"}},
         5,
         true},
        {"include file not included",
         "Line 1 of c:\\varisk\\hvincl\\nothere: some message\n",
         {{30, "Line 1 of %nothere: some message"}},
         30,
         true},
        {"other file",
         "Line 2 of lib\\util.hv: Undeclared x\n",
         {{9, "Line 2 of lib\\util.hv: Undeclared x"}},
         9,
         true},
        {"other output",
         "Segmentation fault\nsomething quite a lot longer than that\n",
         {{30, pad("Segmentation fault")}, {30, "something quite a lot longer than that"}},
         30,
         false},
        {"malformed Line lines are other output",
         "Line x of " + work + ": m1\nLine 12 of " + work + " without a colon\nLine 12of " + work +
             ": m3\nLine  3 of " + work + ": m4\nLine 3 of : m5\n",
         {{30, "Line x of " + work + ": m1"},
          {30, "Line 12 of " + work + " without a colon"},
          {30, "Line 12of " + work + ": m3"},
          {30, "Line  3 of " + work + ": m4"},
          {30, pad("Line 3 of : m5")}},
         30,
         false},
        {"line 0 goes to line 1", "Line 0 of " + work + ": zero\n", {{1, "zero"}}, 1, false},
        {"beyond the end",
         "Line 99999999999999 of " + work + ": far away\nLine 31 of " + work + ": next one\n",
         {{30, "far away"}, {30, "next one"}},
         30,
         false},
        {"one line, file order",
         "Line 4 of " + work + ": one\nLine 4 of " + work + ": two\n",
         {{4, "one"}, {4, "two"}},
         4,
         false},
        {"short diagnostic keeps the padding",
         "Line 2 of prog.hv: x\n",
         {{2, "x" + blanks}},
         2,
         false},
        {"long message cut",
         "Line 6 of " + work + ": " + std::string(300, 'm') + "\n",
         {{6, std::string(140, 'm')}},
         6,
         false},
        {"long other output cut",
         std::string(400, 'o') + "\n",
         {{30, std::string(140, 'o')}},
         30,
         false},
        {"long file name cut to 50",
         "Line 2 of c:\\varisk\\hvincl\\" + longName + ": m\n",
         {{30, "Line 2 of %" + longName.substr(0, 50 - 17) + ": m"}},
         30,
         true},
        {"binary",
         std::string("\0\x01\xff\n", 4),
         {{30, std::string("\0\x01\xff", 3) + blanks}},
         30,
         false},
        {"no final line end", "Line 7 of " + work + ": last one", {{7, "last one"}}, 7, false},
        {"process table without the flag",
         "process\tmaxmem\n-------\t100\n",
         {{30, "process\tmaxmem" + std::string(22, ' ')}, {30, pad("-------\t100")}},
         30,
         false},
        {"empty file", "", {}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages, count and foreign flag of the previous case must go first, or they would be
        // taken for results of this one.
        ed.clearErrors();
        ed.store.clear();
        standardText();
        ed.readErrorFile(errorFile(c.content), false);
        EXPECT_EQ(describe(attached()), describe(c.expected));
        EXPECT_EQ(ed.errorCount, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(ed.store.currentNumber, c.current);
        EXPECT_EQ(ed.foreignErrors, c.foreign);
        EXPECT_EQ(ed.store.checkInvariants(), "");
    }
}

TEST_F(ErrorList, ChatterIsDropped) {
    const char* chatter[] = {
        "phase 2: allocation",
        "Object Modules [.OBJ]: wn000",
        "Run File [WN000.EXE]:",
        "List File [NUL.MAP]:",
        "Libraries [.LIB]: hvlib",
        "^C",
        "Do not change diskette in drive",
        "...",
        "The IBM Personal Computer Linker",
        "Line 3 of prog.hv: Microsoft says",  // even a diagnostic
        "Eagle",
        "Compaq",
        "Tandy",
        "Texas Instruments",
        "Copyright (C) 1984",
        "cannot open VM.TMP",
        "",
        "\r",
    };
    for (const char* line : chatter) {
        SCOPED_TRACE(line);
        ed.clearErrors();
        ed.store.clear();
        standardText(4);
        ed.readErrorFile(errorFile(std::string(line) + "\n"), false);
        EXPECT_EQ(describe(attached()), "");
        EXPECT_EQ(ed.errorCount, 0);
        EXPECT_EQ(ed.store.currentNumber, 4) << "the current line stays";
    }
    // Near misses are kept.
    ed.clearErrors();
    // Each differs slightly from a dropped text: a blank before "phase", and small letters in
    // "ibm" and "(c)". All three count as other output.
    ed.readErrorFile(errorFile(" phase\nibm\n(c)\n"), false);
    EXPECT_EQ(ed.errorCount, 3);
}

// With the flag set, the table goes to the descriptor instead of the error list. In these cases
// the copied lines contain a tab and the line that ends the table has none; that line is dropped
// from both, and reading goes on with messages after it.
TEST_F(ErrorList, ProcessTable) {
    struct Case {
        const char* name;
        std::string content;
        std::string copied;  // to the process table output
        Attached expected;
    };
    const std::vector<Case> cases = {
        {"table, dropped line, then messages",
         "process\tmaxmem\tused\n-------\t4000\t12\nmain\tterminated\t at line 5\n"
         "the line after the table\nLine 3 of " +
             work + ": after\n",
         "process\tmaxmem\tused\n-------\t4000\t12\nmain\tterminated\t at line 5\n",
         {{3, "after"}}},
        {"table to the end", "process\tmaxmem\n-------\t1\n", "process\tmaxmem\n-------\t1\n", {}},
        {"table ended by the last line", "process\tmaxmem\nshort\n", "process\tmaxmem\n", {}},
        {"a short line ends it",
         "process\tmaxmem\n-------\nLine 3 of " + work + ": kept\n",
         "process\tmaxmem\n",
         {{3, "kept"}}},
        {"messages before it",
         "Line 8 of " + work + ": before\nprocess\tmaxmem\n",
         "process\tmaxmem\n",
         {{8, "before"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.clearErrors();
        ed.store.clear();
        standardText();
        const std::string out = dir / "table.out";
        // The open below does not create the file, so it must exist; writing "" also removes what
        // the previous case copied.
        scratch::writeAll(out, "");
        ed.processTableOutput = ::open(out.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(ed.processTableOutput, 0);
        ed.readErrorFile(errorFile(c.content), true);
        ::close(ed.processTableOutput);
        EXPECT_EQ(scratch::readAll(out), c.copied);
        EXPECT_EQ(describe(attached()), describe(c.expected));
    }
}

TEST_F(ErrorList, IncludeDirectoryAsTheVariableGivesIt) {
    SettingsVariables variables;
    variables.includeDirectory = "e:\\lib\\";  // a trailing "\" doubles the separator
    ed.settings = buildSettings("c:\\varisk", variables);
    standardText();
    ed.readErrorFile(errorFile("Line 1 of e:\\lib\\\\io: doubled\nLine 1 of e:\\lib\\io: single\n"),
                     false);
    EXPECT_EQ(describe(attached()),
              describe({{5, "Line 1 of %io: doubled"}, {30, "Line 1 of e:\\lib\\io: single"}}));
}

TEST_F(ErrorList, UnreadableFileChangesNothing) {
    standardText(6);
    // A count that is not zero tells "left alone" from "reset".
    ed.errorCount = 4;
    ed.readErrorFile(dir / "missing.err", false);
    ed.readErrorFile(dir.path().string(), false);  // a directory
    EXPECT_EQ(ed.errorCount, 4);
    EXPECT_EQ(ed.store.currentNumber, 6);
    EXPECT_EQ(row(22), "");
}

TEST_F(ErrorList, OutOfSpaceKeepsWhatWasAttached) {
    standardText();
    std::string content;
    for (int n : {9, 4, 6, 2, 8}) content += "Line " + std::to_string(n) + " of " + work + ": m\n";
    ed.store.limitAllocations(3);
    ed.readErrorFile(errorFile(content), false);
    ed.store.limitAllocations(-1);
    EXPECT_EQ(ed.errorCount, 3);
    EXPECT_EQ(ed.store.currentNumber, 4);
    EXPECT_NE(row(22).find("?out of space"), std::string::npos) << row(22);
    EXPECT_EQ(ed.store.checkInvariants(), "");
}

TEST_F(ErrorList, ThousandsOfMessages) {
    text(2000, 1);
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        content += "Line " + std::to_string(2000 - i % 2000) + " of prog.hv: number " +
                   std::to_string(i) + "\n";
        content += "other output " + std::to_string(i) + "\n";
    }
    ed.readErrorFile(errorFile(content), false);
    EXPECT_EQ(ed.errorCount, 40000);
    EXPECT_EQ(ed.store.currentNumber, 1);
    // The last line's chain holds its diagnostics and every other-output line, in file order.
    const ErrorRecord* e = ed.store.header.next->errors;  // line 1
    for (int i = 1999; i < 20000; i += 2000, e = e->next) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text, "number " + std::to_string(i));
    }
    EXPECT_EQ(e, nullptr);
    const Attached all = attached();
    ASSERT_EQ(all.size(), 40000u);
    EXPECT_EQ(all.back(), (std::pair<int, std::string>{2000, pad("other output 19999")}));

    // Past the limit of one reading, the rest is refused as memory would be.
    content.clear();
    // Ten more than fit, so the count must stop exactly at the limit.
    for (int i = 0; i < errorlist::maxMessages + 10; ++i) content += "other output line\n";
    ed.clearErrors();
    ed.readErrorFile(errorFile(content), false);
    EXPECT_EQ(ed.errorCount, errorlist::maxMessages);
    EXPECT_NE(row(22).find("?out of space"), std::string::npos) << row(22);
}

TEST_F(ErrorList, ClearErrorsReleasesEveryLineAndTheHeader) {
    // An empty text: messages go to the header line, which clearErrors releases too.
    ed.readErrorFile(errorFile("Line 3 of " + work + ": m\nLine 1 of other.hv: n\n"), false);
    EXPECT_EQ(ed.errorCount, 2);
    EXPECT_NE(ed.store.header.errors, nullptr);
    EXPECT_TRUE(ed.foreignErrors);
    ed.clearErrors();
    EXPECT_EQ(ed.store.header.errors, nullptr);

    standardText();
    ed.readErrorFile(errorFile("Line 3 of " + work + ": m\nLine 1 of other.hv: n\n"), false);
    ed.window.updateWindow();
    EXPECT_EQ(row(2).substr(0, 1), "E");
    ed.clearErrors();
    EXPECT_EQ(describe(attached()), "");
    EXPECT_EQ(ed.errorCount, 0);
    EXPECT_FALSE(ed.foreignErrors);
    ed.store.gotoLine(3);
    // The "E" on the screen is out of date once the messages are gone, so clearing must also mark
    // the line for drawing.
    EXPECT_TRUE(ed.store.currentLine->needsRedraw);
}

TEST_F(ErrorList, NextError) {
    struct Case {
        const char* name;
        std::string typed;  // the command as typed, then Enter
        int start;
        std::vector<int> withMessages;
        int end;
        std::string shown;  // message row 23 afterwards
        bool noMore;        // "?no more errors"
    };
    const std::vector<Case> cases = {
        {"forward to the next", "E", 1, {3, 8}, 3, "at 3", false},
        {"N is the same", "N", 3, {3, 8}, 8, "at 8", false},
        {"skips to the last line", "E", 9, {3, 30}, 30, "at 30", false},
        {"the last line shows its messages again", "E", 30, {3, 30}, 30, "at 30", false},
        {"none later", "E", 8, {3, 8}, 8, "", true},
        {"none at all", "E", 1, {}, 1, "", true},
        {"an address is ignored", "20E", 2, {3, 25}, 3, "at 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.clearErrors();
        ed.store.clear();
        ed.window.resetWindow();
        text(30, c.start);
        std::string content;
        for (int n : c.withMessages)
            content +=
                "Line " + std::to_string(n) + " of " + work + ": at " + std::to_string(n) + "\n";
        ed.readErrorFile(errorFile(content), false);
        // Reading made the lowest line with a message current, so the start line is set again and
        // the marker moved to it before the command runs.
        ed.store.gotoLine(c.start);
        ed.window.moveCurrentMarker();
        // The whole command, with its colon and Enter, is queued before readCommand, which throws
        // when keys run out.
        for (char k : ":" + c.typed + "\r")
            backend.keys.push_back(bios::keyForCharacter(static_cast<std::uint8_t>(k)));
        ed.readCommand();
        ed.parseRange();
        ed.dispatchCommand();
        EXPECT_EQ(ed.store.currentNumber, c.end);
        EXPECT_EQ(row(23), c.shown);
        // Only the end of the row is compared, since other text may stand before the message.
        EXPECT_EQ(row(22).ends_with("?no more errors"), c.noMore) << row(22);
        EXPECT_EQ(ed.window.lastCurrentNumber(), c.end) << "the marker follows";
    }
}

TEST_F(ErrorList, TwoMessagesOfALineWithTheMorePrompt) {
    standardText(1);
    ed.readErrorFile(
        errorFile("Line 3 of " + work + ": the first one\nLine 3 of " + work + ": the second\n"),
        false);
    ed.store.gotoLine(1);
    ed.window.moveCurrentMarker();
    // nextError is called directly, without readCommand, so the command text is put in place by
    // hand.
    ed.commandBuffer = "E";
    try {
        ed.nextError();
        // Reached only if nextError returns without asking for a key; with no key queued the
        // prompt must end in OutOfKeys.
        FAIL() << "the more prompt waits for a key";
    } catch (const OutOfKeys&) {}
    EXPECT_EQ(row(23), "the first one");
    EXPECT_NE(row(24).find("[ More ... ]"), std::string::npos) << row(24);
    backend.keys.push_back(bios::keyForCharacter(' '));
    ed.window.showLineMessages();  // the same walk again, now with a key for the prompt
    EXPECT_EQ(row(23), "the second");
}

}  // namespace
}  // namespace editor
