// The assembler proper: names groups, rules and their layout into table-program words.
#pragma once

#include <string>
#include <vector>

#include "walk/program.h"

namespace walkasm {

struct Entry {
    std::string name;
    walk::Word value = 0;
    std::string alias;  // quoted spelling, or empty
    int line = 0;
};

// A names group ("names G" or "ops G"): one definition of every number it holds.
struct Group {
    std::string name;
    bool ops = false;  // semantic operations: usable as statements
    std::vector<Entry> entries;
    std::string file;
    int line = 0;
};

struct Assembly {
    std::vector<Group> ownGroups;  // groups declared in the table source itself
    std::vector<walk::Word> words;
    std::vector<int> lines;                                 // source line of each word
    std::vector<std::pair<std::string, walk::Word>> rules;  // name, first index; in index order
    std::vector<std::pair<walk::Word, std::string>> ops;    // every operation of every ops group
};

// Reads a names file (groups only). Throws SourceError.
std::vector<Group> readNames(const std::string& file);

// Assembles a table source with the groups of the given names files. Throws SourceError.
Assembly assemble(const std::string& file, const std::vector<std::string>& namesFiles);

// Builds the walk::Program view of an assembly (valid while the assembly lives).
struct ProgramView {
    std::vector<walk::RuleName> rules;
    std::vector<walk::OpName> ops;
    walk::Program program;
};
ProgramView view(const Assembly& assembly, std::string_view name);

}  // namespace walkasm
