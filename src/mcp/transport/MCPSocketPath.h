#pragma once

#include <string>

namespace tavlen {

// The path of the socket through which `tavlen --mcp` reaches the running application:
// "mcp.sock" in the "tavlen" data folder. Creates that folder for its owner alone, and
// narrows an existing one of the same owner to that; failures are ignored.
std::string mcpSocketPath();

}  // namespace tavlen
