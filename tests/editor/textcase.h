// One headless case of a command that changes or searches the text: a text, the keys, and what
// must follow: the written file, the error on the command row, the current line, and a window
// that shows the text as it now is.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"

namespace editor::testing {

inline const std::string currentMarker = "\u25BA";

struct TextCase {
    std::string name;
    std::vector<std::string> lines;  // the text before
    std::string keys;                // WENKEYS notation; must not leave marking mode on
    std::vector<std::string> after;  // the text written afterwards (empty: the text is empty)
    std::string error;               // the command row ends with it; "" for no error
    std::string current;             // text of the current line; "-" not checked
};

inline std::string dosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The window row that carries the current-line marker, or -1.
inline int currentRow(const Screen& s) {
    for (int r = 0; r < 21; ++r)
        if (s.marker(r) == currentMarker) return r;
    return -1;
}

inline bool endsWith(const std::string& row, const std::string& tail) {
    return row.size() >= tail.size() &&
           row.compare(row.size() - tail.size(), tail.size(), tail) == 0;
}

// The window rows show consecutive lines of `lines` (cut to the 77 characters shown), then
// blank rows with the border; every marker is the border but the current line's.
inline bool windowShows(const Screen& s, const std::vector<std::string>& lines) {
    const std::string border = "\u2588";
    auto rowFits = [&](int r, std::size_t n) {
        if (n >= lines.size()) return s.rows[r] == border;
        std::string shown = lines[n].substr(0, 77);
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        const std::string marker = s.marker(r);
        return (marker == border || marker == currentMarker) &&
               s.rows[r] == marker + (shown.empty() ? "" : " " + shown);
    };
    for (std::size_t top = 0; top < std::max<std::size_t>(lines.size(), 1); ++top) {
        bool all = true;
        for (int r = 0; r < 21 && all; ++r) all = rowFits(r, top + r);
        if (all) return true;
    }
    return false;
}

inline void checkTextCase(const TextCase& c, const std::string& program = "pcwen") {
    SCOPED_TRACE(program + ": " + c.name + " (keys " + c.keys + ")");
    DriveTree tree;
    tree.write("a.hv", dosText(c.lines));
    const Screen s = tree.run(program, {"a.hv"}, c.keys);
    ASSERT_EQ(s.status, 3) << s.dump();
    if (c.error.empty()) {
        EXPECT_EQ(s.rows[22].find(" ?"), std::string::npos) << s.dump();
    } else {
        EXPECT_TRUE(endsWith(s.rows[22], " " + c.error)) << s.dump();
    }
    if (c.current != "-") {
        const int row = currentRow(s);
        ASSERT_GE(row, 0) << s.dump();
        EXPECT_EQ(s.text(row), c.current) << s.dump();
        EXPECT_EQ(s.cursorRow, row);
    }
    EXPECT_TRUE(windowShows(s, c.after)) << s.dump();

    std::filesystem::remove(tree.path("out.hv"));
    const Screen written = tree.run(program, {"a.hv"}, c.keys + ":w out.hv<Enter>");
    if (c.after.empty()) {
        EXPECT_TRUE(endsWith(written.rows[22], " ?no lines in file")) << written.dump();
        EXPECT_FALSE(tree.exists("out.hv"));
    } else {
        EXPECT_EQ(tree.read("out.hv"), dosText(c.after)) << written.dump();
    }
}

}  // namespace editor::testing
