/*
 * Creates the socket's folder before returning the path, so the folder exists whenever the path is
 * used.
 */
#include "mcp/MCPSocketPath.h"

#include "base/AppPaths.h"

namespace tavlen {

std::string mcpSocketPath() {
    const auto folder = AppPaths::tavlenFolder();
    AppPaths::createFolder(folder, std::filesystem::perms::owner_all);
    return (folder / "mcp.sock").string();
}

}  // namespace tavlen
