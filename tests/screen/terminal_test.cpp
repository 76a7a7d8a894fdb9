// Terminal layer behaviour that is the same in both builds, seen on the emulated screen and
// through the backend: key codes in raw and cooked mode, the Ctrl-C exits, echo, the cursor and
// the clearing and scrolling operations. Built once against each layer.
#include <gtest/gtest.h>

#include <utility>

#include "platform/bios/programend.h"
#include "tests/screen/testrig.h"

namespace screentest {
namespace {

using screen::Terminal;
namespace keys = screen::keys;

// Drives a Terminal over a scripted keyboard and an emulated screen, then checks what came back,
// what is shown and where the cursor rests. Tests load key words into the backend's queue and call
// initTerminal before the operations they check. A program exit surfaces as a thrown ProgramEnd,
// so a test can observe it and carry on. In the key table, a cooked value of -1 stands for a call
// that does not return.
struct KeyCase {
    bios::KeyWord word;
    int raw;
    int cooked;
};

TEST(Terminal, KeyCodes) {
    const KeyCase cases[] = {
        {bios::keyWord('a', 0x1E), 'a', 'a'},
        {bios::key::enter, keys::enter, keys::lineFeed},
        {bios::key::up, keys::upArrow, keys::upArrow},
        {bios::key::down, keys::downArrow, keys::downArrow},
        {bios::key::left, keys::leftArrow, keys::leftArrow},
        {bios::key::right, keys::rightArrow, keys::rightArrow},
        {bios::key::del, keys::del, keys::del},
        {bios::key::f1, keys::f1, keys::f1},
        {bios::key::f4, keys::f4, keys::f4},
        {bios::key::altC, keys::altC, keys::altC},
        {bios::keyWord(0xE9, 0), 0xE9, 0xE9},
        {bios::controlKey('c'), keys::ctrlC, -1},
        {0, keys::ctrlBreak, -1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key word " << std::hex << c.word);
        Rig rig;
        rig.terminal.initTerminal();
        rig.terminal.echoOff();
        rig.terminal.rawOn();
        // The word is queued directly because type() takes characters, while the table also holds
        // words such as 0 and the arrow keys.
        rig.backend.keys = {c.word};
        EXPECT_EQ(rig.terminal.getKey(), c.raw);
        // These keys end the program in cooked mode, which InterruptKeysEndACookedProgram covers.
        if (c.cooked < 0) continue;
        rig.terminal.rawOff();
        rig.backend.keys = {c.word};
        EXPECT_EQ(rig.terminal.getKey(), c.cooked);
    }
}

// In cooked mode an interrupt key ends the program: endTerminal (the cursor goes to row 24),
// then the backend finishes, then the run unwinds to main with status 1.
class FinishReportingBackend : public TestBackend {
public:
    void finish(const bios::TextScreen& screen) override {
        // Copies the cursor at the moment of the call, which shows whether endTerminal had already
        // moved it. The base is not called, so no "finish" event is recorded.
        finishedAt = {screen.cursorRow, screen.cursorColumn};
    }
    std::pair<int, int> finishedAt{-1, -1};
};

// Rig holds a plain TestBackend by value, so the reporting backend needs its own rig. Members
// stand in construction order: bios takes backend, and terminal takes bios and breakFlag.
struct ExitRig {
    FinishReportingBackend backend;
    bios::Bios bios{backend};
    dos::BreakFlag breakFlag;
    Terminal terminal{bios, breakFlag};
};

// The status the call ends the program with, or -1 when it returns.
template <class Call>
int endStatus(Call call) {
    // Only ProgramEnd is caught; the runtime_error thrown when the script runs out of keys still
    // fails the test.
    try {
        call();
    } catch (const bios::ProgramEnd& end) {
        return end.status;
    }
    return -1;
}

TEST(Terminal, InterruptKeysEndACookedProgram) {
    const bios::KeyWord interruptKeys[] = {bios::controlKey('c'), 0};
    for (bios::KeyWord word : interruptKeys) {
        SCOPED_TRACE(testing::Message() << "key word " << word);
        {
            ExitRig rig;
            rig.terminal.initTerminal();
            rig.terminal.moveCursor(3, 4);
            rig.backend.keys = {word};
            EXPECT_EQ(endStatus([&] { rig.terminal.getKey(); }), 1);
            EXPECT_EQ(rig.backend.finishedAt, std::make_pair(24, 0));
        }
        {
            ExitRig rig;
            rig.terminal.initTerminal();
            // keyWaiting() reports a key only while typedAhead is above 0, so queuing the word
            // alone would not make it count as waiting.
            rig.backend.typedAhead = 1;
            rig.backend.keys = {word};
            EXPECT_EQ(endStatus([&] { rig.terminal.checkInterrupt(); }), 1);
            EXPECT_EQ(rig.backend.finishedAt, std::make_pair(24, 0));
        }
    }
}

TEST(Terminal, CheckInterruptLeavesOtherKeysAndRawModeAlone) {
    Rig rig;
    rig.terminal.initTerminal();
    rig.terminal.echoOff();
    rig.backend.typedAhead = 1;
    rig.backend.type("x");
    rig.terminal.checkInterrupt();
    // The x must survive the check: had checkInterrupt swallowed it, the queue would be empty and
    // the backend would throw.
    EXPECT_EQ(rig.terminal.getKey(), 'x');

    rig.terminal.rawOn();
    rig.backend.type("\x03");
    rig.terminal.checkInterrupt();
    EXPECT_EQ(rig.terminal.getKey(), keys::ctrlC);
}

TEST(Terminal, EchoWritesTheKeyAtTheCursor) {
    Rig rig;
    rig.terminal.initTerminal();
    rig.terminal.rawOn();
    rig.terminal.moveCursor(22, 0);
    rig.backend.type("ab");
    rig.terminal.getKey();
    // Echo is on after initTerminal, so a was written at column 0 and moved the cursor to 1; b,
    // read next, must change neither.
    rig.terminal.echoOff();
    rig.terminal.getKey();
    EXPECT_EQ(screenRow(rig.bios.screen(), 22), "a");
    EXPECT_EQ(rig.terminal.cursorColumn(), 1);
}

TEST(Terminal, WritesClearsAndScrollsOnTheScreen) {
    Rig rig;
    Terminal& t = rig.terminal;
    t.initTerminal();
    for (int row = 0; row < 25; ++row) {
        t.moveCursor(row, 0);
        t.writeString("row " + std::to_string(row));
    }
    t.moveCursor(3, 2);
    t.clearToEndOfLine();
    EXPECT_EQ(screenRow(rig.bios.screen(), 3), "ro");
    EXPECT_EQ(t.cursorColumn(), 2);

    t.moveCursor(23, 4);
    t.clearToBottom();
    EXPECT_EQ(screenRow(rig.bios.screen(), 23), "row");
    EXPECT_EQ(screenRow(rig.bios.screen(), 24), "");
    EXPECT_EQ(rig.bios.screen().cursorRow, 23);
    EXPECT_EQ(rig.bios.screen().cursorColumn, 4);

    // Rows 7 to 10 move to 5 to 8, and rows 9 and 10 become blank. Rows 4 and 11 lie outside the
    // region and stay put.
    t.scrollRegionUp(5, 10, 2);
    EXPECT_EQ(screenDump(rig.bios.screen(), 4, 11),
              "row 4\nrow 7\nrow 8\nrow 9\nrow 10\n\n\nrow 11\n");
    // Row 5 turns blank, the others move down one, and the blank that was on row 10 drops out of
    // the region.
    t.scrollRegionDown(5, 10, 1);
    EXPECT_EQ(screenDump(rig.bios.screen(), 4, 11),
              "row 4\n\nrow 7\nrow 8\nrow 9\nrow 10\n\nrow 11\n");

    t.highlightOn();
    t.moveCursor(0, 0);
    t.writeChar('H');
    t.highlightOff();
    t.writeChar('i');
    EXPECT_TRUE(highlighted(rig.bios.screen(), 0, 0));
    EXPECT_FALSE(highlighted(rig.bios.screen(), 0, 1));

    t.clearScreen();
    EXPECT_EQ(screenDump(rig.bios.screen()), std::string(25, '\n'));
    EXPECT_EQ(t.cursorRow(), 0);
    EXPECT_EQ(t.cursorColumn(), 0);
}

TEST(Terminal, EndTerminalKeepsRawModeAndRestoresBreakChecking) {
    Rig rig;
    // AL=01 with DL=1 switches DOS break checking on. This comes before initTerminal, which reads
    // the state that endTerminal puts back.
    bios::Registers on;
    on.al = 0x01;
    on.dx = 1;
    rig.breakFlag.call(on);
    rig.terminal.initTerminal();
    rig.terminal.rawOn();
    EXPECT_FALSE(rig.breakFlag.checking());
    rig.terminal.endTerminal();
    EXPECT_TRUE(rig.terminal.raw());
    EXPECT_TRUE(rig.breakFlag.checking());
    EXPECT_EQ(rig.terminal.cursorRow(), 24);
    EXPECT_EQ(rig.terminal.cursorColumn(), 0);
}

}  // namespace
}  // namespace screentest
