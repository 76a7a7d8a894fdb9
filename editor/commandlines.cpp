// Builders for the fixed command lines of the outside programs.
#include "editor/commandlines.h"

namespace editor::commandlines {

namespace {

std::string cat(std::initializer_list<std::string_view> parts) {
    std::string line;
    for (std::string_view part : parts) line += part;
    return line;
}

constexpr std::string_view quiet = " > nul: 2>&1";

}  // namespace

std::string removeWorkProgram(const Settings& s) {
    return cat({"rm -f ", s.workProgram, quiet});
}

std::string copyProgramToWork(const Settings& s, std::string_view program) {
    return cat({"cp ", program, " ", s.workProgram, quiet});
}

std::string removeProgram(std::string_view program) { return cat({"rm -f ", program, quiet}); }

std::string copyWorkToProgram(const Settings& s, std::string_view program) {
    return cat({"cp ", s.workProgram, " ", program, quiet});
}

std::string removeWorkFiles(const Settings& s) {
    return cat({"rm -f ", s.workBase, ".k ", s.workBase, ".exe", quiet});
}

std::string compile(const Settings& s) {
    return cat({s.compileCommand, " -o ", s.workProgram, " ", s.workSource, " > ", s.workErrors,
                " 2>&1"});
}

std::string paragraph(const Settings& s) {
    return cat({s.paragraphCommand, " -n77 ", s.workSource, " 2> ", s.workErrors});
}

std::string submit(const Settings& s, std::string_view rest) {
    return cat({"wes ", s.workSource, " ", rest, quiet});
}

std::string wel(const Settings& s) { return cat({"wel ", s.workSource, quiet}); }

std::string run(const Settings& s, std::string_view arguments) {
    return cat({"goexec =3000 ", s.workProgram, " ", arguments, " 2> ", s.workErrors});
}

std::string runDirect(const Settings& s, std::string_view arguments) {
    return cat({s.workProgram, " ", arguments, " 2> ", s.workErrors});
}

}  // namespace editor::commandlines
