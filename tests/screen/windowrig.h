// A window over a line store on the test rig, with the plain reference picture of the window
// rows that the incremental update is checked against.
#pragma once

#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "editor/linestore.h"
#include "screen/window.h"
#include "tests/screen/testrig.h"

namespace screentest {

struct WindowRig : Rig {
    editor::LineStore store;
    screen::Window window{terminal, store};

    // Starts the screen as the environment does; the text is loaded afterwards.
    WindowRig() {
        terminal.initTerminal();
        window.startScreen();
    }

    // Appends lines "line N" (or the given texts) at the end and makes line 1 current.
    void appendLines(int count) {
        for (int i = 0; i < count; ++i) appendLine("line " + std::to_string(store.lineCount + 1));
        store.gotoLine(1);
    }
    editor::LineRecord* appendLine(std::string_view text) {
        editor::LineRecord* line = store.newLine();
        store.setText(line, text);
        store.gotoLine(store.lineCount);
        store.insertAfter(store.currentLine, line);
        return line;
    }
    editor::LineRecord* lineAt(std::int32_t n) {
        editor::LineRecord* line = &store.header;
        for (std::int32_t i = 0; i < n && line != nullptr; ++i) line = line->next;
        return line;
    }
    void addError(editor::LineRecord* line, std::string_view text) {
        editor::ErrorRecord* error = store.newError();
        error->text = std::string(text);
        editor::ErrorRecord** end = &line->errors;
        while (*end != nullptr) end = &(*end)->next;
        *end = error;
        line->needsRedraw = true;
    }

    const bios::TextScreen& shown() const { return bios.screen(); }
    std::string rows(int first, int last) const { return screenDump(bios.screen(), first, last); }
    std::string windowRows() const { return rows(0, screen::windowRows - 1); }

    // Rows that received a character write since the trace was last cleared.
    std::set<int> rowsWritten() const {
        std::set<int> result;
        for (const bios::TraceEntry& e : trace) {
            const bool pcWrite = e.interrupt == 0x10 && e.in.ah == 0x09;
            const bool tiWrite = e.interrupt == 0x49 && e.in.ah == 0x0A;
            if (pcWrite || tiWrite) result.insert(bios::high(e.in.dx));
        }
        return result;
    }
    // (row, column) of every write since the trace was last cleared.
    std::vector<std::pair<int, int>> cellsWritten() const {
        std::vector<std::pair<int, int>> result;
        for (const bios::TraceEntry& e : trace) {
            if ((e.interrupt == 0x10 && e.in.ah == 0x09) ||
                (e.interrupt == 0x49 && e.in.ah == 0x0A)) {
                result.emplace_back(bios::high(e.in.dx), bios::low(e.in.dx));
            }
        }
        return result;
    }
    // Scroll calls since the trace was last cleared.
    int scrollCalls() const {
        int count = 0;
        for (const bios::TraceEntry& e : trace) {
            if ((e.interrupt == 0x10 && (e.in.ah == 0x06 || e.in.ah == 0x07)) ||
                (e.interrupt == 0x49 && e.in.ah == 0x06)) {
                ++count;
            }
        }
        return count;
    }

    // What the window rows must show for the window's current top line: drawn from the store
    // alone, one row after the other.
    std::string referenceRows() {
        std::string dump;
        const std::int32_t top = window.topNumber();
        editor::LineRecord* line = lineAt(top);
        for (int row = 0; row < screen::windowRows; ++row) {
            if (line == nullptr || line == &store.header || store.lineCount == 0) {
                dump += "|\n";
            } else {
                char marker = '|';
                if (line->marked)
                    marker = '*';
                else if (line->errors != nullptr)
                    marker = 'E';
                else if (top + row == store.currentNumber)
                    marker = '>';
                std::string text = std::string(1, marker) + " ";
                for (char ch : line->text.view().substr(0, 77))
                    text += shownAs(static_cast<std::uint8_t>(ch));
                while (text.size() > 1 && text.back() == ' ') text.pop_back();
                dump += text + "\n";
            }
            if (line != nullptr) line = line->next;
        }
        return dump;
    }

    // The window rows equal the reference, highlighting included, and the cursor rests in
    // column 0 of the current line's row.
    void expectConsistent() {
        ASSERT_EQ(store.checkInvariants(), "");
        EXPECT_EQ(windowRows(), referenceRows());
        const std::int32_t top = window.topNumber();
        editor::LineRecord* line = lineAt(top);
        for (int row = 0; row < screen::windowRows && line != nullptr; ++row, line = line->next) {
            if (line == &store.header) continue;
            const bool lit = line->marked || line->errors != nullptr;
            const std::size_t cells =
                std::max<std::size_t>(1, std::min<std::size_t>(77, line->text.size()));
            for (std::size_t i = 0; i < cells; ++i) {
                if (line->text.empty() && !lit) break;
                ASSERT_EQ(highlighted(shown(), row, 2 + static_cast<int>(i)), lit)
                    << "row " << row << " column " << 2 + i;
            }
        }
        if (store.lineCount > 0) {
            EXPECT_EQ(shown().cursorRow, store.currentNumber - top);
            EXPECT_EQ(shown().cursorColumn, 0);
        }
    }
};

}  // namespace screentest
