// takeFileName and programFileName.
#include "editor/filenames.h"

#include <algorithm>

namespace editor {

std::string takeFileName(std::string& buffer) {
    std::size_t i = 0;
    while (i < buffer.size() && buffer[i] == ' ') ++i;
    std::string name;
    while (i < buffer.size()) {
        const auto c = static_cast<unsigned char>(buffer[i]);
        if (c < 32 || c > 127 || name.size() >= maxFileName) break;
        name.push_back(static_cast<char>(c));
        ++i;
    }
    buffer.erase(0, i);
    return name;
}

std::string programFileName(std::string_view fileName) {
    // The ending is looked for in the last part of the name only: a dot in a directory name
    // (c:\my.dir\prog.hv, ..\src\prog.hv) does not end the base name.
    if (const auto slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    std::string p;
    if (const auto dot = fileName.find('.'); dot != std::string_view::npos)
        p = std::string(fileName.substr(0, dot + 1));
    else
        p = std::string(fileName.substr(0, std::min<std::size_t>(46, fileName.size()))) + ".";
    if (const auto colon = p.find(':'); colon != std::string::npos) p.erase(0, colon + 1);
    return p + "exe";
}

}  // namespace editor
