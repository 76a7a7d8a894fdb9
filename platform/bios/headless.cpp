// The headless backend.
#include "platform/bios/headless.h"

#include <cstdio>

#include "platform/bios/programend.h"
#include "platform/bios/screenfile.h"

namespace bios {

// Hands out the scripted keys in order through next_; running out of keys and finish both go
// through writeScreen, which saves the screen passed in.
HeadlessBackend::HeadlessBackend(std::vector<KeyWord> keys, std::string screenPath)
    : keys_(std::move(keys)), screenPath_(std::move(screenPath)) {}

KeyWord HeadlessBackend::waitKey(const TextScreen& screen) {
    if (next_ < keys_.size()) return keys_[next_++];
    // Saved before the throw, which leaves this function at once.
    writeScreen(screen);
    throw ProgramEnd{keysExhaustedStatus};
}

void HeadlessBackend::finish(const TextScreen& screen) { writeScreen(screen); }

void HeadlessBackend::writeScreen(const TextScreen& screen) {
    if (screenPath_.empty()) return;
    // A failed write is only reported, so waitKey still ends with status 3.
    if (!writeScreenFile(screenPath_, screen)) {
        std::fprintf(stderr, "WENSCREEN: cannot write %s\n", screenPath_.c_str());
    }
}

}  // namespace bios
