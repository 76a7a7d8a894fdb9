// The screen file, the PC glyph table behind it, and the headless backend that writes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/bios/headless.h"
#include "platform/bios/keys.h"
#include "platform/bios/pcglyphs.h"
#include "platform/bios/programend.h"
#include "platform/bios/screenfile.h"

namespace bios {
namespace {

// Pins the text form of a screen to a hand-built string, byte for byte, and checks that the glyph
// table behind it gives distinct glyphs. With the layout settled on sampleScreen, the backend
// tests only compare the file they find with formatScreenFile of the same screen. The end of the
// program arrives as a ProgramEnd exception, which endStatus turns into a number, so a test can
// carry on and read the file just written.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exit status that `call` ends the program with, or -1 when it returns.
template <class Call>
int endStatus(Call call) {
    try {
        call();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return -1;
}

std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::path(testing::TempDir()) / name;
}

TextScreen sampleScreen() {
    TextScreen screen;
    screen.chars.fill(' ');
    screen.attrs.fill(0x07);
    // Mixes codes that a plain byte copy would get wrong: 0, 1 and 127 are control characters in
    // ASCII, and 0x82, 219, 223 and 255 lie beyond it. Only 'a' stands for itself in both sets.
    const std::uint8_t row0[] = {219, 16, 223, 0, 'a', 0x82, 1, 127, 255};
    for (std::size_t i = 0; i < sizeof row0; ++i) screen.charAt(0, static_cast<int>(i)) = row0[i];
    screen.charAt(24, 79) = 'z';
    // 0x05 needs a leading zero to fill its two digits, and 0x1E and 0xF0 show that the hex
    // letters come out in lower case.
    screen.attrAt(0, 0) = 0x05;
    screen.attrAt(0, 1) = 0x1E;
    screen.attrAt(24, 79) = 0xF0;
    screen.cursorRow = 22;
    screen.cursorColumn = 3;
    return screen;
}

TEST(ScreenFile, IsTheGlyphsTheCursorAndTheAttributesByteForByte) {
    std::string blankRow(80, ' ');
    std::string normalRow;
    for (int i = 0; i < 80; ++i) normalRow += "07";
    // Nine cells give nine glyphs, and 71 blanks fill the row to 80, so trailing blanks are kept.
    // Code 0 becomes a plain space while 255 becomes U+00A0.
    std::string expected =
        "\u2588\u25BA\u2580 a\u00E9\u263A\u2302\u00A0" + std::string(71, ' ') + "\n";
    for (int row = 1; row < 24; ++row) expected += blankRow + "\n";
    expected += std::string(79, ' ') + "z\n";
    expected += "cursor 22 3\n";
    // Each cell takes two hex digits, so "051e" covers the first two cells and substr(4) leaves
    // the other 78. The last row drops one cell with substr(2) and puts "f0" at its end.
    expected += "051e" + normalRow.substr(4) + "\n";
    for (int row = 1; row < 24; ++row) expected += normalRow + "\n";
    expected += normalRow.substr(2) + "f0\n";
    EXPECT_EQ(formatScreenFile(sampleScreen()), expected);
}

TEST(PcGlyphs, CoverTheWholeCharacterSetOnceEach) {
    std::set<char32_t> seen;
    // Starts at 1 because code 0 shows the same space as code 32 and would count as a repeat.
    for (int code = 1; code < 256; ++code) {
        char32_t glyph = pcGlyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
        EXPECT_GE(glyph, 0x20u) << "code " << code << " shows a control character";
        if (code >= 32) {
            EXPECT_EQ(pcCodeFor(glyph), code) << "code " << code;
        }
    }
    EXPECT_EQ(pcGlyph(0), U' ');
    EXPECT_EQ(pcGlyph(0xE1), U'\u00DF');
    EXPECT_EQ(pcGlyph(0xB3), U'\u2502');
    EXPECT_EQ(pcCodeFor(U'\u20AC'), std::nullopt);
}

TEST(HeadlessBackend, HandsOutTheScriptThenWritesTheScreenAndEndsWithStatus3) {
    std::filesystem::path screenPath = scratchFile("headless_screen.txt");
    std::filesystem::remove(screenPath);
    TextScreen screen = sampleScreen();
    HeadlessBackend backend({key::up, 0x1E61}, screenPath.string());
    // Keys left in the script do not count as waiting; they are handed out by waitKey alone.
    EXPECT_FALSE(backend.keyWaiting());
    EXPECT_EQ(backend.waitKey(screen), key::up);
    EXPECT_EQ(backend.waitKey(screen), 0x1E61);
    // Taking the last key does not write the file yet. The request after it, which finds the
    // script used up, writes the screen and ends the program.
    EXPECT_FALSE(std::filesystem::exists(screenPath));
    EXPECT_EQ(endStatus([&] { backend.waitKey(screen); }), 3);
    EXPECT_EQ(readFile(screenPath), formatScreenFile(screen));
}

TEST(HeadlessBackend, FinishWritesTheScreenAsItIs) {
    std::filesystem::path screenPath = scratchFile("headless_finish.txt");
    TextScreen screen = sampleScreen();
    HeadlessBackend backend({}, screenPath.string());
    backend.finish(screen);
    EXPECT_EQ(readFile(screenPath), formatScreenFile(screen));
}

TEST(BackendFromEnvironment, RunsHeadlessOnAKeyScriptAndRefusesAnUnreadableOne) {
    std::filesystem::path keysPath = scratchFile("keys.txt");
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the backend reads it.
    std::ofstream(keysPath) << "x<Enter>";
    std::filesystem::path screenPath = scratchFile("env_screen.txt");
    std::filesystem::remove(screenPath);
    setenv("WENKEYS", keysPath.c_str(), 1);
    setenv("WENSCREEN", screenPath.c_str(), 1);
    std::unique_ptr<Backend> backend = backendFromEnvironment();
    ASSERT_NE(dynamic_cast<HeadlessBackend*>(backend.get()), nullptr);
    TextScreen screen = sampleScreen();
    // The low byte, 0x78, is the character 'x' from the script.
    EXPECT_EQ(backend->waitKey(screen), 0x2D78);
    EXPECT_EQ(backend->waitKey(screen), key::enter);
    EXPECT_EQ(endStatus([&] { backend->waitKey(screen); }), 3);
    EXPECT_EQ(readFile(screenPath), formatScreenFile(screen));

    // Both are needed: a missing file fails when it is opened, while a directory can often be
    // opened and fails only when it is read.
    const std::filesystem::path unreadables[] = {scratchFile("no_such_keys.txt"),
                                                 std::filesystem::path(testing::TempDir())};
    for (const std::filesystem::path& unreadable : unreadables) {
        setenv("WENKEYS", unreadable.c_str(), 1);  // a missing file, a directory
        testing::internal::CaptureStderr();
        EXPECT_EQ(endStatus([] { backendFromEnvironment(); }), 2) << unreadable;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("WENKEYS: cannot read"),
                  std::string::npos)
            << unreadable;
    }
    unsetenv("WENKEYS");
    unsetenv("WENSCREEN");
}

}  // namespace
}  // namespace bios
