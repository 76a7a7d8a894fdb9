// The TI Professional terminal layer issues exactly its calls (interrupts 49h, 4Ah and DOS 21h)
// with the register values of its table, registers it does not set keeping their last values.
#include "tests/screen/tracecase.h"

namespace screentest {
namespace {

// Pins down the exact interrupt calls of the TI terminal layer as formatted trace lines. Most
// operations are rows of a table run by runTraceCases, which gives each a fresh initialised rig,
// clears the trace after the setup and compares what the operation issues. Initialisation has its
// own test because the table clears those calls away. Registers carry over between calls, so an
// expected line may show values left by the setup.
TEST(TiTerminal, InitClearsAndReadsTheBreakState) {
    Rig rig;
    rig.terminal.initTerminal();
    EXPECT_EQ(rig.traceLines(), (std::vector<std::string>{
                                    "49h AH=13 AL=00 BX=0000 CX=0000 DX=0000",
                                    "21h AH=33 AL=00 BX=0000 CX=0000 DX=0000",
                                }));
    EXPECT_EQ(rig.terminal.currentAttribute(), 0x0F);
}

TEST(TiTerminal, CallsOfEveryOperation) {
    auto at = [](int row, int column) {
        return [=](Rig& r) { r.terminal.moveCursor(row, column); };
    };
    // DX packs the row in DH and the column in DL, so (5, 10) is 050A. clearScreen sets no
    // position: its 0707 is left from the setup's moveCursor. clearToBottom at (24, 10) writes 80
    // - 10 = 70 blanks, CX=0046, as row 24 is the last.
    runTraceCases({
        {"moveCursor", nullptr, at(5, 10), {"49h AH=02 AL=00 BX=0000 CX=0000 DX=050A"}},
        {"writeChar",
         nullptr,
         [](Rig& r) { r.terminal.writeChar('A'); },
         {"49h AH=0A AL=41 BX=0000 CX=0001 DX=0000", "49h AH=02 AL=41 BX=0000 CX=0001 DX=0001"}},
        {"backspace at column 0 goes to column -1",
         at(3, 0),
         [](Rig& r) { r.terminal.writeString("\bZ"); },
         {"49h AH=02 AL=00 BX=0000 CX=0000 DX=03FF", "49h AH=0A AL=5A BX=0000 CX=0001 DX=03FF",
          "49h AH=02 AL=5A BX=0000 CX=0001 DX=0300"}},
        {"every attribute change is a set-attribute call",
         nullptr,
         [](Rig& r) {
             // Colour and highlight change separately: colour 5 gives 0D, highlight adds 10h for
             // 1D, colour 6 keeps it in 1E, normalAttribute gives 1F, and only highlightOff brings
             // back 0F.
             r.terminal.setColour(5);
             r.terminal.highlightOn();
             r.terminal.setColour(6);
             r.terminal.normalAttribute();
             r.terminal.highlightOff();
         },
         {"49h AH=16 AL=00 BX=000D CX=0000 DX=0000", "49h AH=16 AL=00 BX=001D CX=0000 DX=0000",
          "49h AH=16 AL=00 BX=001E CX=0000 DX=0000", "49h AH=16 AL=00 BX=001F CX=0000 DX=0000",
          "49h AH=16 AL=00 BX=000F CX=0000 DX=0000"}},
        {"clearToEndOfLine at column 79 writes one blank",
         at(4, 79),
         [](Rig& r) { r.terminal.clearToEndOfLine(); },
         {"49h AH=0A AL=20 BX=0000 CX=0001 DX=044F", "49h AH=02 AL=20 BX=0000 CX=0001 DX=044F"}},
        {"clearToBottom",
         at(24, 10),
         [](Rig& r) { r.terminal.clearToBottom(); },
         {"49h AH=02 AL=00 BX=0000 CX=0000 DX=180A", "49h AH=0A AL=20 BX=0000 CX=0046 DX=180A",
          "49h AH=02 AL=20 BX=0000 CX=0046 DX=180A"}},
        {"clearScreen",
         at(7, 7),
         [](Rig& r) { r.terminal.clearScreen(); },
         {"49h AH=13 AL=00 BX=0000 CX=0000 DX=0707"}},
        {"scrollRegionUp moves rows top+n.. to top",
         nullptr,
         [](Rig& r) {
             // CL counts the rows moved, DL is the source row and BX the destination. Scrolling
             // rows 2 to 20 up by 3 moves 19 - 3 = 16 rows, so CX=5010, from row 5 to row 2.
             r.terminal.scrollRegionUp(0, 20, 1);
             r.terminal.scrollRegionUp(2, 20, 3);
         },
         {"49h AH=06 AL=00 BX=0000 CX=5014 DX=0001", "49h AH=06 AL=00 BX=0002 CX=5010 DX=0005"}},
        {"scrollRegionDown moves rows top.. to top+n",
         nullptr,
         [](Rig& r) { r.terminal.scrollRegionDown(0, 20, 3); },
         {"49h AH=06 AL=00 BX=0003 CX=5012 DX=0000"}},
        {"getKey",
         [](Rig& r) {
             r.backend.type("ab");
             r.terminal.echoOff();
         },
         [](Rig& r) {
             // The second read shows AL=61, the code of the a returned by the first.
             r.terminal.getKey();
             r.terminal.getKey();
         },
         {"4Ah AH=00 AL=00 BX=0000 CX=0000 DX=0000", "4Ah AH=00 AL=61 BX=0000 CX=0000 DX=0000"}},
        {"keyAvailable",
         nullptr,
         [](Rig& r) { r.terminal.keyAvailable(); },
         {"4Ah AH=01 AL=00 BX=0000 CX=0000 DX=0000"}},
        {"rawOn and rawOff",
         nullptr,
         [](Rig& r) {
             r.terminal.rawOn();
             // DX=0001 puts back the break state read at initialisation, which runTraceCases had
             // switched on.
             r.terminal.rawOff();
         },
         {"21h AH=33 AL=01 BX=0000 CX=0000 DX=0000", "21h AH=33 AL=01 BX=0000 CX=0000 DX=0001"}},
        {"endTerminal",
         [](Rig& r) { r.terminal.highlightOn(); },
         [](Rig& r) { r.terminal.endTerminal(); },
         {"49h AH=01 AL=00 BX=001F CX=600B DX=0000", "49h AH=16 AL=00 BX=000F CX=600B DX=0000",
          "49h AH=02 AL=00 BX=000F CX=600B DX=1800", "21h AH=33 AL=01 BX=0000 CX=0000 DX=0001"}},
    });
}

}  // namespace
}  // namespace screentest
