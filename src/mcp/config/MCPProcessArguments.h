#pragma once

#include <string>
#include <vector>

namespace tavlen {

// The command line this process was started with, program path first, as the kernel
// keeps it: the desktop toolkit's edits of argv do not show here.
std::vector<std::string> mcpProcessArguments();

}  // namespace tavlen
