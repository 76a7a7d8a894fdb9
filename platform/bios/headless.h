// The headless backend: keys come from a key script, the screen goes to a screen file.
// Keys count as typed only when the program waits for one, so keyWaiting always answers no.
// When the script has run out and the program waits for another key, the screen is written to
// the screen file (if one is named) and the program ends with exit status 3 (ProgramEnd).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/bios/backend.h"

namespace bios {

class HeadlessBackend : public Backend {
public:
    static constexpr int keysExhaustedStatus = 3;

    // `screenPath` empty: no screen file is written.
    HeadlessBackend(std::vector<KeyWord> keys, std::string screenPath);

    KeyWord waitKey(const TextScreen& screen) override;
    bool keyWaiting() override { return false; }
    void finish(const TextScreen& screen) override;

private:
    void writeScreen(const TextScreen& screen);

    std::vector<KeyWord> keys_;
    std::size_t next_ = 0;
    std::string screenPath_;
};

}  // namespace bios
