// Disk free space in the three 16-bit values, clamped for large disks; invalid drives.
#include "platform/dos/disk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/dos/scratch.h"

namespace {

constexpr std::uint64_t KB = 1024;
constexpr std::uint64_t MB = KB * KB;
constexpr std::uint64_t GB = MB * KB;

struct ClampCase {
    std::uint64_t freeBytes;
    std::uint64_t totalBytes;
    std::uint16_t sectorsPerCluster;
    std::uint16_t availableClusters;
    std::uint16_t totalClusters;
};

TEST(Disk, ClampsTheWayDosDoes) {
    const ClampCase cases[] = {
        {0, 0, 1, 0, 0},
        {940000, 10 * MB, 1, 1835, 20480},    // 940000 / 512 = 1835.9: rounded down
        {20 * MB, 32 * MB, 2, 20480, 32768},  // 65536 sectors: the first size that needs 2
        {20 * MB, 31 * MB, 1, 40960, 63488},
        {100 * MB, 1 * GB, 64, 3200, 32768},
        {1 * GB, 2 * GB, 64, 32768, 65535},
        {500 * GB, 1000 * GB, 64, 65535, 65535},  // cut at 2 GB less 32 KB
        {5 * GB, 1 * GB, 64, 65535, 65535},       // more free than total: total taken as free
    };
    for (const ClampCase& c : cases) {
        const dos::FreeSpace space = dos::clampFreeSpace(c.freeBytes, c.totalBytes);
        const std::string label =
            std::to_string(c.freeBytes) + " of " + std::to_string(c.totalBytes);
        EXPECT_TRUE(space.valid()) << label;
        EXPECT_EQ(space.bytesPerSector, 512) << label;
        EXPECT_EQ(space.sectorsPerCluster, c.sectorsPerCluster) << label;
        EXPECT_EQ(space.availableClusters, c.availableClusters) << label;
        EXPECT_EQ(space.totalClusters, c.totalClusters) << label;
        EXPECT_LE(space.freeBytes(), c.freeBytes) << label;
        EXPECT_LE(space.freeBytes(), 2147450880u) << label;
    }
}

TEST(Disk, FreeSpaceOfADrive) {
    scratch::Directory dir;
    const scratch::Env drives("HVDRIVES", dir.path().string());
    std::filesystem::create_directory(dir.path() / "c");
    scratch::writeAll(dir.path() / "f", "");  // a file, not a drive directory

    const dos::FreeSpace c = dos::diskFreeSpace(3);
    ASSERT_TRUE(c.valid());
    EXPECT_EQ(c.bytesPerSector, 512);
    EXPECT_GE(c.totalClusters, c.availableClusters);
    const auto host = std::filesystem::space(dir.path() / "c");
    EXPECT_LE(c.freeBytes(), host.available);

    for (int drive : {0, 4, 6, 27, -1}) {
        const dos::FreeSpace missing = dos::diskFreeSpace(drive);
        EXPECT_FALSE(missing.valid()) << drive;
        EXPECT_EQ(missing.sectorsPerCluster, 0xFFFF) << drive;
    }

    // The service handed to the installer asks the host the same way.
    const dos::FreeSpaceService service;
    EXPECT_TRUE(service.freeSpace(3).valid());
    EXPECT_EQ(service.freeSpace(3).bytesPerSector, 512);
    EXPECT_FALSE(service.freeSpace(4).valid());
}

}  // namespace
