// Fuzz target: the semantic pass's reader and checker over a token stream and an identifier
// table, and the checked-program file's reader. The fuzz input is split at its first
// "\x00\x01\x02" mark: the part before it is the identifier table file, the part after it the
// token stream (no mark: a table of 1201 empty lines and the whole input as the stream). A
// program that checks clean is written as a checked-program file and must read back to the same
// bytes; the stream bytes are also offered to the checked-program reader.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "semantic/checkedfile.h"
#include "semantic/pass.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Split parts = fuzz::splitAtMark(data, size);
    const char* text = reinterpret_cast<const char*>(data);
    std::string identifiers(text, parts.firstEnd);
    if (parts.secondStart == 0) identifiers.assign(1201, '\n');
    const std::string tokens(text + parts.secondStart, size - parts.secondStart);

    const semantic::PassResult result = semantic::checkProgram(tokens, identifiers);
    if (result.status != 0 && result.status != 1) std::abort();
    if (result.clean) {
        const std::string file = semantic::writeChecked(result.program);
        if (semantic::writeChecked(semantic::readChecked(file)) != file) std::abort();
    }
    try {
        semantic::readChecked(tokens);
    } catch (const semantic::CheckedFileError&) {
    }
    return 0;
}
