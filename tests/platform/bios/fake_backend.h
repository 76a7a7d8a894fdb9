// A backend for tests: keys from a list, and a record of the scrolls it was told about.
#pragma once

#include <deque>
#include <vector>

#include "platform/bios/backend.h"

namespace bios::test {

struct Scroll {
    int top;
    int bottom;
    int count;
    bool operator==(const Scroll&) const = default;
};

class FakeBackend : public Backend {
public:
    std::deque<KeyWord> keys;
    std::vector<Scroll> scrolls;
    int waits = 0;

    KeyWord waitKey(const TextScreen&) override {
        ++waits;
        KeyWord key = keys.front();
        keys.pop_front();
        return key;
    }
    bool keyWaiting() override { return !keys.empty(); }
    void rowsScrolled(const TextScreen&, int top, int bottom, int count) override {
        scrolls.push_back({top, bottom, count});
    }
};

}  // namespace bios::test
