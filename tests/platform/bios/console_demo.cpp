// A small console program for the terminal test: writes text and colours through the BIOS,
// waits for a key, scrolls, and then shows every further key until "q". The key "c" hands the
// terminal over as around a child program: a line is written straight to the terminal, a
// prompt is put on row 24, and the terminal is taken back after the next key; a "k" there
// instead ends the program by SIGTERM while the terminal is handed back.
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/programend.h"

namespace {

void at(bios::Bios& bios, int row, int column) {
    bios::Registers r;
    r.ah = 0x02;
    r.dx = static_cast<std::uint16_t>(row << 8 | column);
    bios.pcVideo(r);
}

void text(bios::Bios& bios, int row, int column, const std::string& s, std::uint8_t attribute) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        at(bios, row, column + static_cast<int>(i));
        bios::Registers r;
        r.ah = 0x09;
        r.al = static_cast<std::uint8_t>(s[i]);
        r.bx = attribute;
        r.cx = 1;
        bios.pcVideo(r);
    }
}

std::string waitKey(bios::Bios& bios) {
    bios::Registers r;
    r.ah = 0x00;
    bios.pcKeyboard(r);
    char word[16];
    std::snprintf(word, sizeof word, "key %02X%02X", r.ah, r.al);
    return word;
}

}  // namespace

int main() try {
    bios::ConsoleBackend backend;
    bios::Bios bios(backend);
    bios::Registers mode;
    mode.ah = 0x00;
    mode.al = 0x03;
    bios.pcVideo(mode);

    text(bios, 0, 0, "Hello", 0x1E);
    text(bios, 1, 0, "\xDB\x10\xDF", 0x0D);
    text(bios, 24, 0, "bottom", 0x07);
    for (int row = 3; row <= 20; ++row) {
        char line[80];
        std::snprintf(line, sizeof line,
                      "row %02d: the quick brown fox jumps over the lazy dog %02d", row, row);
        text(bios, row, 0, line, 0x02);
    }
    at(bios, 5, 10);
    std::string first = waitKey(bios);

    text(bios, 2, 0, first, 0x07);
    bios::Registers scroll;
    scroll.ah = 0x06;
    scroll.al = 1;
    scroll.bx = 0x0700;
    scroll.cx = 0x0000;
    scroll.dx = 0x144F;  // rows 0..20, columns 0..79
    bios.pcVideo(scroll);
    text(bios, 20, 0, "after scroll", 0x07);
    at(bios, 20, 12);

    for (;;) {
        std::string key = waitKey(bios);
        if (key == "key 1071") break;  // q
        if (key == "key 2E63") {       // c
            backend.releaseConsole(bios.screen());
            std::printf("child output\n");
            std::fflush(stdout);
            text(bios, 24, 0, " [Hit return to continue] ", 0x0F);
            key = waitKey(bios);
            if (key == "key 256B") std::raise(SIGTERM);  // k
            backend.reclaimConsole();
            text(bios, 24, 0, "bottom                    ", 0x07);
        }
        text(bios, 22, 0, key, 0x07);
        at(bios, 22, 8);
    }
    backend.finish(bios.screen());
    return 0;
} catch (const bios::ProgramEnd& end) {
    return end.status;
}
