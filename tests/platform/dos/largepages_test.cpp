// Large pages are only advice: memory advised before or after it is filled holds what was
// written, whatever the range (unaligned, smaller than a large page, empty, none).
#include "platform/dos/largepages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct Range {
    std::size_t offset;
    std::size_t bytes;
};

TEST(LargePages, AdvisedMemoryHoldsWhatIsWritten) {
    const std::size_t mb = std::size_t{1} << 20;
    const Range ranges[] = {
        {0, 0}, {1, 100}, {4096 * 3 + 5, 5 * mb + 7}, {0, 12 * mb}, {mb, 2 * mb},
    };
    for (const Range& r : ranges) {
        std::vector<unsigned char> memory(12 * mb);
        for (std::size_t i = 0; i < memory.size(); i += 4093)
            memory[i] = static_cast<unsigned char>(i);
        dos::adviseLargePages(memory.data() + r.offset, r.bytes);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < memory.size(); i += 4093)
            wrong += memory[i] != static_cast<unsigned char>(i);
        EXPECT_EQ(wrong, 0u) << "offset " << r.offset << ", bytes " << r.bytes;
        std::vector<unsigned char> fresh;
        fresh.reserve(r.bytes);
        dos::adviseLargePages(fresh.data(), r.bytes);
        fresh.assign(r.bytes, 0xA5);
        std::size_t lost = 0;
        for (unsigned char c : fresh) lost += c != 0xA5;
        EXPECT_EQ(lost, 0u) << "offset " << r.offset << ", bytes " << r.bytes;
    }
    dos::adviseLargePages(nullptr, 8 * mb);  // no memory: nothing to advise
}

}  // namespace
