// The settings fixed at start-up: the install, include, help and temporary directories (each
// but the first movable by an environment variable), the work file names, the command words,
// the version text and the banner.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/files.h"

namespace editor {

// The revision keyword text; the version number is its part after the first blank, without
// the last two characters.
inline constexpr std::string_view revisionKeyword = "$Revision: 5.3 $";

struct SettingsVariables {
    std::optional<std::string> includeDirectory;    // HVCINC
    std::optional<std::string> helpDirectory;       // WENHLP
    std::optional<std::string> temporaryDirectory;  // HVCTMP

    static SettingsVariables fromEnvironment();
};

struct Settings {
    std::string installDirectory;
    std::string includeDirectory;
    std::string helpDirectory;
    std::string temporaryDirectory;
    std::string helpFile;
    std::string workBase;     // temporary directory + "\wn" + a three-digit number
    std::string workSource;   // workBase + ".hv"
    std::string workProgram;  // workBase + ".exe"
    std::string workErrors;   // workBase + ".err"
    std::string compileCommand = "hvc";
    std::string paragraphCommand = "hvp";
    std::string versionText;
    std::string banner;

    // Gives the work files the number `workNumber` (0 for wn000).
    void setWorkNumber(int workNumber);
    // How a file of that name is opened: a work file (in a temporary directory that other users
    // may share) never through a link, any other file as named.
    dos::Links linksFor(std::string_view name) const;
};

// The work file base of number `workNumber` (0 for wn000) in `temporaryDirectory`:
// temporaryDirectory + "\wn" + three digits.
std::string workBaseName(const std::string& temporaryDirectory, int workNumber);

// A variable counts only when it is set and not empty; its value is used unchanged.
Settings buildSettings(const std::string& installDirectory, const SettingsVariables& variables);

std::string revisionNumber(std::string_view keyword);
std::string buildVersionText();
std::string buildBanner();

}  // namespace editor
