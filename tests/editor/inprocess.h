// An Editor in process around a scripted keyboard: the keys a test queues in `backend.keys` are
// read in order, and a read past the last one throws OutOfKeys (a prompt is left waiting). The
// fixture starts the terminal and the screen; load() fills the store.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "editor/commands.h"

namespace editor::testing {

struct OutOfKeys {};

class ScriptBackend : public bios::Backend {
public:
    std::deque<bios::KeyWord> keys;
    bios::KeyWord waitKey(const bios::TextScreen&) override {
        if (keys.empty()) throw OutOfKeys{};
        const bios::KeyWord k = keys.front();
        keys.pop_front();
        return k;
    }
    bool keyWaiting() override { return false; }
};

class InProcessEditor : public ::testing::Test {
protected:
    ScriptBackend backend;
    Editor ed{backend, buildSettings("c:\\varisk", {})};

    void SetUp() override {
        ed.terminal.initTerminal();
        ed.window.startScreen();
    }

    // A line for each of `texts`, in order, at the front of the store; then line `current` is
    // made current and the window updated.
    void load(const std::vector<std::string>& texts, int current) {
        LineRecord* where = &ed.store.header;
        for (const std::string& t : texts) {
            LineRecord* r = ed.store.newLine();
            ed.store.setText(r, t);
            ed.store.insertAfter(where, r);
            where = r;
        }
        ed.store.gotoLine(current);
        ed.window.updateWindow();
    }
    // "line 1" to "line n".
    static std::vector<std::string> numberedLines(int n) {
        std::vector<std::string> texts;
        for (int i = 1; i <= n; ++i) texts.push_back("line " + std::to_string(i));
        return texts;
    }
    // Row `r` of the screen, all 80 characters.
    std::string screenRow(int r) const {
        std::string s;
        for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(ed.bios.screen().charAt(r, c)));
        return s;
    }
};

}  // namespace editor::testing
