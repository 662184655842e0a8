/*
 * Reads this process's command line from /proc and splits it at NUL bytes; a missing file or a
 * read that throws gives an empty list.
 */
#include "mcp/config/MCPProcessArguments.h"

#include "base/AtomicFile.h"

namespace tavlen {

std::vector<std::string> mcpProcessArguments() {
    std::vector<std::string> arguments;
    std::string content;
    try {
        content = AtomicFile::read("/proc/self/cmdline").value_or("");
    } catch (const std::exception&) {
        return arguments;
    }
    // Each argument ends with a NUL byte.
    std::size_t start = 0;
    // The final argument's NUL makes start equal the size and ends the loop; an empty argument
    // yields an empty string.
    while (start < content.size()) {
        auto end = content.find('\0', start);
        if (end == std::string::npos) end = content.size();
        arguments.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace tavlen
