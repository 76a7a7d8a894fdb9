/*
 * Checks TextLineReader against a second, much simpler implementation of the same line rules. Each
 * text goes to a scratch file, is read back in pieces of limited size, and the joined lines are
 * compared with those split from the string in memory, both with and without Ctrl-Z as the end. A
 * second test covers nextLine, which keeps only the start of a long line. The tests own the file
 * handle: they open it, lend it to the reader and close it when reading is done.
 */
#include "platform/dos/textlines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "tests/platform/dos/scratch.h"

namespace dos {
namespace {

// The plain reading of DOS text: split the whole text at line feeds, drop one carriage return
// before each line end, no empty line after a final line feed.
std::vector<std::string> plainLines(std::string text, bool endAtCtrlZ) {
    // Without a Ctrl-Z find returns npos, and substr then keeps the whole text.
    if (endAtCtrlZ) text = text.substr(0, text.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool lineFeed = end != std::string::npos;
        if (!lineFeed) end = text.size();
        std::string line = text.substr(start, end - start);
        // Only one carriage return goes, so "\r\r\n" gives the line "\r". The last line loses one
        // too when no line feed follows: "ab\r" gives "ab".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // For "a\n" start becomes 2, the size of the text, so the loop ends without adding an
        // empty line.
        start = end + (lineFeed ? 1 : 0);
    }
    return lines;
}

// The reader's lines, joined from its pieces; every piece within the limit.
std::vector<std::string> readerLines(const std::string& path, bool endAtCtrlZ, std::size_t limit) {
    const int handle = openFile(path, Access::read);
    EXPECT_GE(handle, 0);
    TextLineReader reader(handle, endAtCtrlZ, limit);
    std::vector<std::string> lines;
    std::string line;
    std::string_view piece;
    bool lineEnds = false;
    while (reader.nextPiece(piece, lineEnds)) {
        EXPECT_LE(piece.size(), limit);
        line.append(piece);
        // exchange hands over the finished line and leaves line empty for the next one; pieces
        // that do not end a line keep adding up.
        if (lineEnds) lines.push_back(std::exchange(line, {}));
    }
    EXPECT_EQ(line, "") << "a piece after the last line end";
    closeFile(handle);
    return lines;
}

// The fixed seed gives the same text on each run. size is a minimum, since the last run is added
// whole.
std::string randomText(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    const char alphabet[] = "ab\r\n\r\n \x1A";
    std::string text;
    while (text.size() < size) {
        // Mostly short lines, now and then one far longer than a piece or the read chunk.
        const std::size_t run = random() % 50 == 0 ? 300000 : random() % 40;
        for (std::size_t i = 0; i < run; ++i) text += random() % 9 == 0 ? '\r' : 'x';
        // The subtraction leaves out the terminating null. Carriage return and line feed stand
        // twice among the eight characters, so each is drawn twice as often as the others.
        text += alphabet[random() % (sizeof alphabet - 1)];
    }
    return text;
}

TEST(TextLineReader, AgreesWithThePlainReadingAtEveryPieceLimit) {
    const std::vector<std::string> texts = {
        "",
        "a",
        "a\n",
        "a\r\n",
        "\n",
        "\r\n\r\n",
        "ab\r",
        "a\rb\n",
        "\r\r\n",
        "abc\r\ndef",
        "abcd\r\nx",
        "ab\x1A"
        "cd\n",
        "\x1A",
        "x\r\x1A",
        "abcdefgh\r\r\r\r\n\n",
        std::string(1000, 'q') + "\r\n" + std::string(999, 'r') + "\r",
        randomText(1 << 20, 1),
    };
    scratch::Directory dir;
    const std::string path = dir / "t.txt";
    for (std::size_t t = 0; t < texts.size(); ++t) {
        std::ofstream(path, std::ios::binary) << texts[t];
        for (bool ctrlZ : {false, true}) {
            // Small limits put a line end right at a piece boundary: in "abc\r\ndef" the carriage
            // return follows a full piece of 3, in "abcd\r\nx" a second full piece of 2.
            for (std::size_t limit : {2, 3, 7, 100, 1 << 16}) {
                EXPECT_EQ(readerLines(path, ctrlZ, limit), plainLines(texts[t], ctrlZ))
                    << "text " << t << " (" << texts[t].size() << " bytes), limit " << limit
                    << (ctrlZ ? ", ending at Ctrl-Z" : "");
            }
        }
    }
}

TEST(TextLineReader, WholeLinesAreCutToWhatIsKept) {
    scratch::Directory dir;
    const std::string path = dir / "t.txt";
    std::ofstream(path, std::ios::binary) << std::string(300, 'a') << "\r\nbc\r\n\x1Atail\n";
    const int handle = openFile(path, Access::read);
    // With pieces of at most 16 bytes the line of 300 takes at least 19 of them, so nextLine has
    // to join pieces as well as cut.
    TextLineReader reader(handle, true, 16);
    std::string line;
    ASSERT_TRUE(reader.nextLine(line, 255));
    EXPECT_EQ(line, std::string(255, 'a'));
    // The 45 characters past the 255 kept must have been skipped, or this call would return them
    // instead of "bc".
    ASSERT_TRUE(reader.nextLine(line, 255));
    EXPECT_EQ(line, "bc");
    // "tail" lies behind the Ctrl-Z and so must not appear as a third line.
    EXPECT_FALSE(reader.nextLine(line, 255));
    closeFile(handle);
}

}  // namespace
}  // namespace dos
