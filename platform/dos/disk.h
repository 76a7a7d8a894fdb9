// Disk free space as DOS function 36h reports it: sectors per cluster, available clusters and
// bytes per sector, whose product is the free bytes. A drive whose directory is missing is
// invalid: sectorsPerCluster is 0xFFFF. Large disks are clamped the way DOS clamps them, so the
// product never exceeds what the three 16-bit values can say. FreeSpaceService is the seam
// through which tests give a caller other values.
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

// The free-space service as an object handed to its users (the installer), so that a test can
// give them one that tells chosen values. This one asks the host through diskFreeSpace.
class FreeSpaceService {
public:
    virtual ~FreeSpaceService() = default;
    virtual FreeSpace freeSpace(int drive) const { return diskFreeSpace(drive); }
};

// The three values for a file system of `totalBytes` with `freeBytes` available. Sectors are
// 512 bytes; the cluster is the smallest of 1, 2, 4 ... 64 sectors that numbers the whole disk
// in at most 65535 clusters; both counts are cut at 65535 clusters, so the free bytes said
// never exceed 65535 * 64 * 512 (2 GB less 32 KB) and are rounded down to whole clusters.
FreeSpace clampFreeSpace(std::uint64_t freeBytes, std::uint64_t totalBytes);

}  // namespace dos
