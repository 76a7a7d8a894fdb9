// Disk free space of a drive directory, told in the three 16-bit values of DOS function 36h.
#include "platform/dos/disk.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <algorithm>

#include "platform/dos/names.h"

namespace dos {

namespace {
// Fits the free and total bytes of a drive's host directory into 16-bit counts by doubling the
// cluster size until the disk fits or the limit is reached.
constexpr std::uint64_t sectorBytes = 512;
constexpr std::uint64_t maxSectorsPerCluster = 64;
constexpr std::uint64_t maxClusters = 65535;
}  // namespace

FreeSpace clampFreeSpace(std::uint64_t freeBytes, std::uint64_t totalBytes) {
    // Raising the total to at least the free bytes keeps available clusters from exceeding total
    // clusters.
    const std::uint64_t totalSectors = std::max(totalBytes, freeBytes) / sectorBytes;
    std::uint64_t perCluster = 1;
    // A disk of 1 GiB has 2097152 sectors; 32 per cluster gives 65536 clusters, one too many, so
    // it gets 64 and 32768 clusters.
    while (perCluster < maxSectorsPerCluster && totalSectors / perCluster > maxClusters)
        perCluster *= 2;
    FreeSpace space;
    space.bytesPerSector = static_cast<std::uint16_t>(sectorBytes);
    space.sectorsPerCluster = static_cast<std::uint16_t>(perCluster);
    // The cut comes before the cast, which would otherwise wrap a larger count.
    space.availableClusters =
        static_cast<std::uint16_t>(std::min(freeBytes / sectorBytes / perCluster, maxClusters));
    space.totalClusters =
        static_cast<std::uint16_t>(std::min(totalSectors / perCluster, maxClusters));
    return space;
}

FreeSpace diskFreeSpace(int drive) {
    if (drive < 1 || drive > 26) return FreeSpace{};
    const std::string directory = driveDirectory(static_cast<char>('a' + drive - 1));
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return FreeSpace{};
    struct statvfs system {};
    if (::statvfs(directory.c_str(), &system) != 0) return FreeSpace{};
    // The block counts are in f_frsize units; f_bsize stands in when that is zero.
    const std::uint64_t unit = system.f_frsize != 0 ? system.f_frsize : system.f_bsize;
    return clampFreeSpace(std::uint64_t{system.f_bavail} * unit,
                          std::uint64_t{system.f_blocks} * unit);
}

}  // namespace dos
