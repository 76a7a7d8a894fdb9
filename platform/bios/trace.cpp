// The printed form of one traced BIOS or DOS call.
#include <cstdio>

#include "platform/bios/bios.h"

namespace bios {

std::string formatTraceEntry(const TraceEntry& entry) {
    char line[64];
    std::snprintf(line, sizeof line, "%02Xh AH=%02X AL=%02X BX=%04X CX=%04X DX=%04X",
                  entry.interrupt, entry.in.ah, entry.in.al, entry.in.bx, entry.in.cx, entry.in.dx);
    return line;
}

}  // namespace bios
