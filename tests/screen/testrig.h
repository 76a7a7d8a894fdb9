// Test rig for the terminal layer and the window: a BIOS backend that hands out scripted keys
// and records what the layer asked of it, the BIOS and DOS objects around one Terminal, and
// text dumps of the emulated screen and of the call trace.
#pragma once

#include <cstdio>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bios/backend.h"
#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/dos/breakflag.h"
#include "screen/terminal.h"

namespace screentest {

class TestBackend : public bios::Backend {
public:
    std::deque<bios::KeyWord> keys;
    std::size_t typedAhead = 0;       // keys at the front that are already waiting
    std::vector<std::string> events;  // "release", "reclaim", "finish", "scroll T B N", "wait"
    std::vector<bios::TextScreen> shownAtWait;  // the screen at every wait for a key
    std::set<std::size_t> pasted;  // positions, in the stream of keys, of the pasted ones
    std::size_t handedOut = 0;     // keys handed out so far
    bool lastPasted = false;

    bios::KeyWord waitKey(const bios::TextScreen& screen) override {
        events.push_back("wait");
        shownAtWait.push_back(screen);
        if (keys.empty()) throw std::runtime_error("the test ran out of keys");
        const bios::KeyWord key = keys.front();
        keys.pop_front();
        if (typedAhead > 0) --typedAhead;
        lastPasted = pasted.count(handedOut++) > 0;
        return key;
    }
    bool keyWaiting() override { return typedAhead > 0 && !keys.empty(); }
    bool keyPasted() const override { return lastPasted; }
    void rowsScrolled(const bios::TextScreen&, int top, int bottom, int count) override {
        events.push_back("scroll " + std::to_string(top) + " " + std::to_string(bottom) + " " +
                         std::to_string(count));
    }
    void releaseConsole(const bios::TextScreen&) override { events.push_back("release"); }
    void reclaimConsole() override { events.push_back("reclaim"); }
    void finish(const bios::TextScreen&) override {
        events.push_back("finish");
        std::fputs("backend finished\n", stderr);
    }

    void type(std::string_view text) {
        for (char ch : text) keys.push_back(bios::keyForCharacter(static_cast<std::uint8_t>(ch)));
    }
    // Keys as a terminal pastes them: each delivered as pasted.
    void paste(const std::vector<bios::KeyWord>& words) {
        for (bios::KeyWord k : words) {
            pasted.insert(handedOut + keys.size());
            keys.push_back(k);
        }
    }
};

struct Rig {
    TestBackend backend;
    bios::Bios bios{backend};
    dos::BreakFlag breakFlag;
    screen::Terminal terminal{bios, breakFlag};
    std::vector<bios::TraceEntry> trace;

    Rig() { bios.traceTo(&trace); }

    std::vector<std::string> traceLines() const {
        std::vector<std::string> lines;
        for (const bios::TraceEntry& entry : trace) lines.push_back(bios::formatTraceEntry(entry));
        return lines;
    }
    // Calls of one kind: video writes, cursor settings, ...
    int countCalls(std::uint8_t ah) const {
        int count = 0;
        for (const bios::TraceEntry& entry : trace) {
            if ((entry.interrupt == 0x10 || entry.interrupt == 0x49) && entry.in.ah == ah) ++count;
        }
        return count;
    }
};

// How a screen dump shows a cell's character: the window's block characters as their plain
// forms (219 "|", 16 ">", 223 "-"), 0 as a blank, other codes outside ASCII as "?".
inline char shownAs(std::uint8_t ch) {
    switch (ch) {
    case 0xDB: return '|';
    case 0x10: return '>';
    case 0xDF: return '-';
    case 0: return ' ';
    default: return (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '?';
    }
}

// The character rows of the screen as text, trailing blanks dropped.
inline std::string screenRow(const bios::TextScreen& screen, int row) {
    std::string text;
    for (int column = 0; column < bios::TextScreen::columns; ++column)
        text += shownAs(screen.charAt(row, column));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

inline std::string screenDump(const bios::TextScreen& screen, int firstRow = 0,
                              int lastRow = bios::TextScreen::rows - 1) {
    std::string dump;
    for (int row = firstRow; row <= lastRow; ++row) dump += screenRow(screen, row) + "\n";
    return dump;
}

// Whether a cell's attribute carries the highlight bit of the build that wrote it.
inline bool highlighted(const bios::TextScreen& screen, int row, int column) {
    return (screen.attrAt(row, column) & (screen.tiAttributes ? 0x10 : 0x08)) != 0;
}

// The foreground colour number of a cell.
inline int colourAt(const bios::TextScreen& screen, int row, int column) {
    return screen.attrAt(row, column) & 0x07;
}

}  // namespace screentest
