// The validation of a checked program before its code is generated. The checked-program file's
// reader proves only that every reference names an element of its table; a damaged or hand-made
// file can still hold a tree the semantic pass never writes: a cycle, a node used twice, a
// reference to the wrong kind of thing, a local variable of another routine, a return with a
// value outside a function. validateChecked proves that the tree has the shape the code
// generator relies on (see validate.cpp for the rules), so that the generator may trust it:
// it never crashes, never loops and writes only programs the machine's verifier accepts.
#pragma once

#include <string>
#include <vector>

#include "coder/generator.h"
#include "semantic/checked.h"

namespace coder {

struct Validation {
    std::string damage;  // not empty: what is damaged ("expression 12 is used twice")
    // A sound tree that asks more than the machine or the generator can give: a variable
    // larger than the machine's data, a process's memory requirement below
    // vm::minProcessBytes (the language allows from 1 byte), an expression nested deeper than
    // the generator's stack allows. Diagnostics on their lines.
    std::vector<Diagnostic> limits;
};

// Whether the tree can be built. Only a tree with neither damage nor limits goes to generate().
Validation validateChecked(const semantic::CheckedProgram& program);

}  // namespace coder
