// The identifier table of the semantic error reporter: the lines of the identifier table file
// that the front-end pass writes, line k being the name of identifier k (empty: no identifier).
// All storage is fixed: 16201 characters (15000 identifier characters and 1201 line ends) and
// 1201 line starts. Filled once by `load`, only read after that.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace iopkg {
class IoPackage;
}

namespace faultmsg {

constexpr std::size_t maxIdentifiers = 1201;
constexpr std::size_t storeSize = 16201;
constexpr std::size_t maxNameLength = 127;  // characters of a name kept, line end not counted

static_assert(storeSize <= UINT16_MAX, "line starts are 16-bit store positions");

class IdentifierTable {
public:
    // Reads the open text file `file` from its start: one name a line, at most 1201 lines.
    // A line longer than 127 characters keeps its first 127 and still counts as one line, so
    // the numbers of the lines after it stay right. A last line without a line end is not
    // stored. Once the store is full, further characters are not stored (later names are empty).
    void load(iopkg::IoPackage& io, int file);

    std::size_t count() const { return count_; }
    // The name of identifier `number`; false when the number is outside the lines read.
    bool find(std::int64_t number, std::string_view& name) const;

private:
    void append(char c);

    std::array<char, storeSize> store_{};
    std::array<std::uint16_t, maxIdentifiers> lineStart_{};
    std::size_t used_ = 0;   // characters in store_
    std::size_t count_ = 0;  // lines stored, 0 to 1201
};

}  // namespace faultmsg
