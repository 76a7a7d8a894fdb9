// C++ output of walkasm: the header of a names file, and the header and source of a table.
#pragma once

#include <string>
#include <vector>

#include "walk/asm/assembler.h"

namespace walkasm {

// Header declaring every group as a namespace of constants, inside namespace ns.
std::string namesHeader(const std::string& source, const std::vector<Group>& groups,
                        const std::string& ns);

// Header declaring `extern const walk::Program name;` and the table's own groups.
std::string tableHeader(const std::string& source, const Assembly& a, const std::string& name,
                        const std::string& ns);

// Source defining the program's words, rule names and operation names.
std::string tableSource(const std::string& source, const Assembly& a, const std::string& name,
                        const std::string& ns);

}  // namespace walkasm
