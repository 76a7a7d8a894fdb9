// Loading and looking up the identifier table.
#include "faultmsg/identifiers.h"

#include <algorithm>

#include "iopkg/iopkg.h"

namespace faultmsg {

void IdentifierTable::append(char c) {
    if (used_ < storeSize) store_[used_++] = c;
}

void IdentifierTable::load(iopkg::IoPackage& io, int file) {
    used_ = 0;
    count_ = 0;
    char buffer[iopkg::maxLineLength + 1];
    while (count_ < maxIdentifiers) {
        const std::size_t start = used_;
        std::size_t kept = 0;    // name characters of this line taken so far
        bool lineEnded = false;  // the line end was read
        // A line may come in several pieces when it is longer than one read.
        for (;;) {
            const std::size_t got = io.getLine(file, buffer);
            if (got == 0) break;
            lineEnded = buffer[got - 1] == '\n';
            const std::size_t chars = lineEnded ? got - 1 : got;
            const std::size_t take = std::min(chars, maxNameLength - kept);
            for (std::size_t i = 0; i < take; ++i) append(buffer[i]);
            kept += take;
            if (lineEnded || io.endOfFile(file)) break;
        }
        if (!lineEnded) {  // the end of the file came before the line end
            used_ = start;
            break;
        }
        append('\n');
        lineStart_[count_++] = static_cast<std::uint16_t>(start);
    }
    // A line cut short by a full store still ends at a line end.
    if (used_ > 0) store_[used_ - 1] = '\n';
}

bool IdentifierTable::find(std::int64_t number, std::string_view& name) const {
    if (number < 0 || static_cast<std::uint64_t>(number) >= count_) return false;
    const char* begin = store_.data() + lineStart_[static_cast<std::size_t>(number)];
    const char* end = store_.data() + used_;
    name = std::string_view(begin, static_cast<std::size_t>(std::find(begin, end, '\n') - begin));
    return true;
}

}  // namespace faultmsg
