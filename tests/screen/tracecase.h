// A row of a terminal-layer trace table: what is done to a fresh, initialised terminal, and the
// BIOS and DOS calls it must issue, in order, as formatTraceEntry prints them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/screen/testrig.h"

namespace screentest {

struct TraceCase {
    const char* name;
    std::function<void(Rig&)> setup;  // not traced
    std::function<void(Rig&)> operation;
    std::vector<std::string> expected;
};

// Every case starts with DOS break checking on, so the saved state shows as DL=01.
inline void runTraceCases(const std::vector<TraceCase>& cases) {
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        bios::Registers on;
        on.al = 0x01;
        on.dx = 0x0001;
        rig.breakFlag.call(on);
        rig.terminal.initTerminal();
        if (c.setup) c.setup(rig);
        rig.trace.clear();
        c.operation(rig);
        EXPECT_EQ(rig.traceLines(), c.expected);
    }
}

}  // namespace screentest
