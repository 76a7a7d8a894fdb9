// Whether two file names of the pass lead to one file, so that writing one would destroy the
// other. Names are compared by the file they reach on the host (device and inode), never by
// spelling: "a.hv", "./a.hv" and a hard link to it are one file. A name that reaches no file yet
// is identified by its directory and its last component, so two outputs still to be created
// under one name clash too. Devices (the null device among them) and names that cannot be
// looked up clash with nothing: their opening decides.
#pragma once

#include <string_view>

namespace lexgram {

bool sameFile(std::string_view dosName, std::string_view otherDosName);

}  // namespace lexgram
