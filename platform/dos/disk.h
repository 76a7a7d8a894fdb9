// Disk free space as DOS function 36h reports it: sectors per cluster, available clusters and
// bytes per sector, whose product is the free bytes. A drive whose directory is missing is
// invalid: sectorsPerCluster is 0xFFFF. Large disks are clamped the way DOS clamps them, so the
// product never exceeds what the three 16-bit values can say.
#pragma once

#include <cstdint>

namespace dos {

struct FreeSpace {
    std::uint16_t sectorsPerCluster = 0xFFFF;
    std::uint16_t availableClusters = 0;
    std::uint16_t bytesPerSector = 0;
    std::uint16_t totalClusters = 0;

    bool valid() const { return sectorsPerCluster != 0xFFFF; }
    std::uint32_t freeBytes() const {
        return std::uint32_t{sectorsPerCluster} * availableClusters * bytesPerSector;
    }
};

// `drive` is numbered 1 for A, 2 for B and so on (0, the default drive, is not used here).
FreeSpace diskFreeSpace(int drive);

}  // namespace dos
