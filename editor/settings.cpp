// Directories, work file names, version text and banner.
#include "editor/settings.h"

#include <cstdio>
#include <cstdlib>

namespace editor {

namespace {

// Copies the value, since the storage getenv returns may be overwritten by later environment
// calls. An unset variable gives nullopt, an empty one an empty string; isSet treats both as
// absent.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

SettingsVariables SettingsVariables::fromEnvironment() {
    // The values are matched to the members by position, so this order must follow the declaration
    // in SettingsVariables.
    return {variable("HVCINC"), variable("WENHLP"), variable("HVCTMP")};
}

std::string workBaseName(const std::string& temporaryDirectory, int workNumber) {
    char digits[8];
    // The remainder keeps the number to three digits, so 1007 gives "wn007", the same base as 7.
    std::snprintf(digits, sizeof digits, "%03d", workNumber % 1000);
    return temporaryDirectory + "\\wn" + digits;
}

// Reads temporaryDirectory, which must be set first. All four names are rebuilt together so that
// they keep sharing one base.
void Settings::setWorkNumber(int workNumber) {
    workBase = workBaseName(temporaryDirectory, workNumber);
    workSource = workBase + ".hv";
    workProgram = workBase + ".exe";
    workErrors = workBase + ".err";
}

dos::Links Settings::linksFor(std::string_view name) const {
    const bool work = name == workSource || name == workProgram || name == workErrors;
    return work ? dos::Links::refuse : dos::Links::follow;
}

Settings buildSettings(const std::string& installDirectory, const SettingsVariables& variables) {
    Settings s;
    s.installDirectory = installDirectory;
    s.includeDirectory = isSet(variables.includeDirectory) ? *variables.includeDirectory + "\\"
                                                           : installDirectory + "\\hvincl\\";
    s.helpDirectory = isSet(variables.helpDirectory) ? *variables.helpDirectory + "\\"
                                                     : installDirectory + "\\wenhelp\\";
    // Unlike the include and help directories this one gets no trailing backslash, because
    // workBaseName puts one in front of "wn".
    s.temporaryDirectory = isSet(variables.temporaryDirectory) ? *variables.temporaryDirectory
                                                               : installDirectory + "\\tmp";
    s.helpFile = s.helpDirectory + "help";
    s.setWorkNumber(0);
    s.versionText = buildVersionText();
    s.banner = buildBanner();
    return s;
}

// For "$Revision: 5.3 $" the part after the first blank is "5.3 $", and dropping the last two
// characters leaves "5.3". Without a blank, or with fewer than two characters after it, the result
// is empty.
std::string revisionNumber(std::string_view keyword) {
    const auto blank = keyword.find(' ');
    if (blank == std::string_view::npos) return {};
    std::string_view rest = keyword.substr(blank + 1);
    return std::string(rest.substr(0, rest.size() >= 2 ? rest.size() - 2 : 0));
}

std::string buildVersionText() {
    return "WEN Halvern Programming Environment  V" + revisionNumber(revisionKeyword) +
           "  Made by the Halvern project";
}

std::string buildBanner() {
    return "WEN Halvern Programming Environment Release " + revisionNumber(revisionKeyword) +
           "   -   Type 'h' for help";
}

}  // namespace editor
