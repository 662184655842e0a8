#pragma once

#include <string>

namespace tavlen {

// The path of the socket through which `tavlen --mcp` reaches the running application:
// "mcp.sock" in the "tavlen" data folder. Creates that folder (owner only) when missing;
// a failure to create it is ignored.
std::string mcpSocketPath();

}  // namespace tavlen
