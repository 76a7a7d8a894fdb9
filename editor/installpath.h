// The environment's install directory: the one stored in its program file, which the installer
// patches. The environment never searches for its installation.
#pragma once

#include "platform/dos/installpath.h"

namespace editor {

using dos::installDirectory;
using dos::installPathLength;

}  // namespace editor
