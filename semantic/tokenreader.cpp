// Decoding the token stream and the identifier table file.
#include "semantic/tokenreader.h"

namespace semantic {

TokenStream::TokenStream(std::string_view bytes) : bytes_(bytes) {
    // Later reads through `at` decode with the checks compiled out, so this one checked pass from
    // offset 0 is what lets them go without bounds tests.
    tokenstream::Decoder(bytes_, 0).validate();
}

std::vector<std::string> readIdentifierTable(const std::string& bytes) {
    std::vector<std::string> names;
    names.reserve(identifierSlots);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        // A last line without its newline is refused too, and a 1202nd line stops here before it
        // is stored.
        if (end == std::string::npos || names.size() == identifierSlots)
            throw InputDamage("the identifier table is damaged", at);
        std::size_t stop = end;
        if (stop > at && bytes[stop - 1] == '\r') --stop;
        if (stop - at > 127) throw InputDamage("the identifier table is damaged", at);
        names.emplace_back(bytes, at, stop - at);
        at = end + 1;
    }
    if (names.size() != identifierSlots) throw InputDamage("the identifier table is damaged", at);
    return names;
}

}  // namespace semantic
