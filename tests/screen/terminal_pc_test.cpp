// The IBM PC terminal layer issues exactly its calls (interrupts 10h, 16h and DOS 21h) with the
// register values of its table, registers it does not set keeping their last values.
#include "tests/screen/tracecase.h"

namespace screentest {
namespace {

using screen::Terminal;

// The calls set video mode 3, 80 by 25 text, select page 0 and ask DOS for its Ctrl-Break flag.
// The layer then starts with grey on black, echo on and raw mode off.
TEST(PcTerminal, InitClearsInTextModeAndReadsTheBreakState) {
    Rig rig;
    rig.terminal.initTerminal();
    EXPECT_EQ(rig.traceLines(), (std::vector<std::string>{
                                    "10h AH=00 AL=03 BX=0000 CX=0000 DX=0000",
                                    "10h AH=05 AL=00 BX=0000 CX=0000 DX=0000",
                                    "21h AH=33 AL=00 BX=0000 CX=0000 DX=0000",
                                }));
    EXPECT_EQ(rig.terminal.currentAttribute(), 0x07);
    EXPECT_TRUE(rig.terminal.echo());
    EXPECT_FALSE(rig.terminal.raw());
}

// Each case has a name, an optional preparation, the operation and the calls expected from it.
// Calls made by the preparation are not listed, but the registers and cursor it leaves behind show
// in the operation's calls.
TEST(PcTerminal, CallsOfEveryOperation) {
    // The inner lambda copies row and column because it runs after this call has returned. The
    // result serves as a preparation or as the operation itself.
    auto at = [](int row, int column) {
        return [=](Rig& r) { r.terminal.moveCursor(row, column); };
    };
    // DH is the row and DL the column, so (5, 10) gives DX=050A. Function 09h writes without
    // moving the cursor, hence the 02h after each character. Column -1 is FF in DL, and the next
    // character brings it to 0 without changing the row. Clearing to the end of a line writes 80
    // less the column: 1 blank at 79, 50 hex at 0. clearToBottom from (23, 70) writes 10 blanks,
    // then 80 on row 24, and puts the cursor back.
    runTraceCases({
        {"moveCursor", nullptr, at(5, 10), {"10h AH=02 AL=00 BX=0000 CX=0000 DX=050A"}},
        {"writeChar",
         nullptr,
         [](Rig& r) { r.terminal.writeChar('A'); },
         {"10h AH=09 AL=41 BX=0007 CX=0001 DX=0000", "10h AH=02 AL=41 BX=0007 CX=0001 DX=0001"}},
        {"writeString",
         at(2, 3),
         [](Rig& r) { r.terminal.writeString("ab"); },
         {"10h AH=09 AL=61 BX=0007 CX=0001 DX=0203", "10h AH=02 AL=61 BX=0007 CX=0001 DX=0204",
          "10h AH=09 AL=62 BX=0007 CX=0001 DX=0204", "10h AH=02 AL=62 BX=0007 CX=0001 DX=0205"}},
        {"line feed",
         at(3, 5),
         [](Rig& r) { r.terminal.writeChar('\n'); },
         {"10h AH=02 AL=00 BX=0000 CX=0000 DX=0400"}},
        {"carriage return",
         at(3, 5),
         [](Rig& r) { r.terminal.writeChar('\r'); },
         {"10h AH=02 AL=00 BX=0000 CX=0000 DX=0300"}},
        {"backspace at column 0 goes to column -1",
         at(3, 0),
         [](Rig& r) { r.terminal.writeString("\bZ"); },
         {"10h AH=02 AL=00 BX=0000 CX=0000 DX=03FF", "10h AH=09 AL=5A BX=0007 CX=0001 DX=03FF",
          "10h AH=02 AL=5A BX=0007 CX=0001 DX=0300"}},
        {"setColour and highlight only change the write attribute",
         nullptr,
         [](Rig& r) {
             // Neither this nor highlightOn makes a call. They show in BL at the next write, where
             // colour 5 with the highlight bit 08 gives 0D.
             r.terminal.setColour(5);
             r.terminal.highlightOn();
             r.terminal.writeChar('x');
         },
         {"10h AH=09 AL=78 BX=000D CX=0001 DX=0000", "10h AH=02 AL=78 BX=000D CX=0001 DX=0001"}},
        {"setColour keeps the highlight bit",
         [](Rig& r) { r.terminal.highlightOn(); },
         [](Rig& r) {
             // The colour replaces only the low three bits: 0F becomes 0E for the first character,
             // and 06 once the highlight is off.
             r.terminal.setColour(6);
             r.terminal.writeChar('x');
             r.terminal.highlightOff();
             r.terminal.writeChar('y');
         },
         {"10h AH=09 AL=78 BX=000E CX=0001 DX=0000", "10h AH=02 AL=78 BX=000E CX=0001 DX=0001",
          "10h AH=09 AL=79 BX=0006 CX=0001 DX=0001", "10h AH=02 AL=79 BX=0006 CX=0001 DX=0002"}},
        {"normalAttribute keeps the highlight bit",
         [](Rig& r) {
             r.terminal.setColour(5);
             r.terminal.highlightOn();
         },
         [](Rig& r) {
             // The colour goes from 5 back to 7 while bit 08 stays, so BL is 0F and not 07.
             r.terminal.normalAttribute();
             r.terminal.writeChar('y');
         },
         {"10h AH=09 AL=79 BX=000F CX=0001 DX=0000", "10h AH=02 AL=79 BX=000F CX=0001 DX=0001"}},
        {"clearToEndOfLine at column 79 writes one blank",
         at(4, 79),
         [](Rig& r) { r.terminal.clearToEndOfLine(); },
         {"10h AH=09 AL=20 BX=0007 CX=0001 DX=044F", "10h AH=02 AL=20 BX=0007 CX=0001 DX=044F"}},
        {"clearToEndOfLine at column 0 writes 80",
         at(4, 0),
         [](Rig& r) { r.terminal.clearToEndOfLine(); },
         {"10h AH=09 AL=20 BX=0007 CX=0050 DX=0400", "10h AH=02 AL=20 BX=0007 CX=0050 DX=0400"}},
        {"clearToBottom",
         at(23, 70),
         [](Rig& r) { r.terminal.clearToBottom(); },
         {"10h AH=02 AL=00 BX=0000 CX=0000 DX=1746", "10h AH=09 AL=20 BX=0007 CX=000A DX=1746",
          "10h AH=02 AL=20 BX=0007 CX=000A DX=1800", "10h AH=09 AL=20 BX=0007 CX=0050 DX=1800",
          "10h AH=02 AL=20 BX=0007 CX=0050 DX=1746"}},
        {"clearScreen homes the layer's cursor",
         at(7, 7),
         [](Rig& r) {
             // No 02h call follows, as setting the mode homes the BIOS cursor itself. DX therefore
             // still holds the old 0707 when 'Q' is written, and the move to 0001 afterwards shows
             // that the layer counts from (0, 0).
             r.terminal.clearScreen();
             r.terminal.writeChar('Q');
         },
         {"10h AH=00 AL=03 BX=0000 CX=0000 DX=0707", "10h AH=05 AL=00 BX=0000 CX=0000 DX=0707",
          "10h AH=09 AL=51 BX=0007 CX=0001 DX=0707", "10h AH=02 AL=51 BX=0007 CX=0001 DX=0001"}},
        {"scrollRegionUp",
         nullptr,
         [](Rig& r) { r.terminal.scrollRegionUp(0, 20, 1); },
         {"10h AH=06 AL=01 BX=0700 CX=0000 DX=144F"}},
        {"scrollRegionDown keeps BL",
         [](Rig& r) { r.terminal.writeChar('A'); },
         [](Rig& r) { r.terminal.scrollRegionDown(2, 20, 3); },
         {"10h AH=07 AL=03 BX=0707 CX=0200 DX=144F"}},
        {"getKey echoes",
         [](Rig& r) { r.backend.type("a"); },
         [](Rig& r) { r.terminal.getKey(); },
         {"16h AH=00 AL=00 BX=0000 CX=0000 DX=0000", "10h AH=09 AL=61 BX=0007 CX=0001 DX=0000",
          "10h AH=02 AL=61 BX=0007 CX=0001 DX=0001"}},
        {"getKey keeps AL from the last key",
         [](Rig& r) {
             r.backend.type("ab");
             // With echo on, the write of the first key would stand between the two reads.
             r.terminal.echoOff();
         },
         [](Rig& r) {
             r.terminal.getKey();
             // AL is 61 at this call because the first read returned 'a' there and nothing has
             // changed it since.
             r.terminal.getKey();
         },
         {"16h AH=00 AL=00 BX=0000 CX=0000 DX=0000", "16h AH=00 AL=61 BX=0000 CX=0000 DX=0000"}},
        {"keyAvailable",
         nullptr,
         [](Rig& r) { r.terminal.keyAvailable(); },
         {"16h AH=01 AL=00 BX=0000 CX=0000 DX=0000"}},
        {"rawOn and rawOff",
         nullptr,
         [](Rig& r) {
             // Both use DOS function 33h with AL=01, which sets the Ctrl-Break flag from DL: 0 for
             // raw mode, 1 on leaving it.
             r.terminal.rawOn();
             r.terminal.rawOff();
         },
         {"21h AH=33 AL=01 BX=0000 CX=0000 DX=0000", "21h AH=33 AL=01 BX=0000 CX=0000 DX=0001"}},
        {"endTerminal writes a 0 in the normal attribute",
         [](Rig& r) {
             // The attribute is made 0D first, so the 07 in BL can come only from endTerminal,
             // which drops both colour and highlight. The character goes to row 24, column 0, and
             // the Ctrl-Break flag is set to 1.
             r.terminal.setColour(5);
             r.terminal.highlightOn();
         },
         [](Rig& r) { r.terminal.endTerminal(); },
         {"10h AH=02 AL=00 BX=0000 CX=0000 DX=1800", "10h AH=09 AL=00 BX=0007 CX=0001 DX=1800",
          "21h AH=33 AL=01 BX=0000 CX=0000 DX=0001"}},
        {"checkInterrupt in raw mode calls nothing",
         [](Rig& r) {
             r.terminal.rawOn();
             // A Ctrl-C is already waiting, yet not even the keyboard status is asked for: raw
             // mode is tested before any call, and the key is left to the program.
             r.backend.typedAhead = 1;
             r.backend.type("\x03");
         },
         [](Rig& r) { r.terminal.checkInterrupt(); },
         {}},
        {"checkInterrupt leaves an ordinary key waiting",
         [](Rig& r) {
             // Outside raw mode the key is looked at with function 01h, which leaves it in the
             // buffer. No 00h call follows for an 'a', so a later getKey can still read it.
             r.backend.typedAhead = 1;
             r.backend.type("a");
         },
         [](Rig& r) { r.terminal.checkInterrupt(); },
         {"16h AH=01 AL=00 BX=0000 CX=0000 DX=0000"}},
    });
}

}  // namespace
}  // namespace screentest
