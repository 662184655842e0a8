#include "mcp/transport/MCPSocketPath.h"

#include "base/AppPaths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tavlen {

std::string mcpSocketPath() {
    const auto folder = AppPaths::tavlenFolder();
    AppPaths::createFolder(folder, std::filesystem::perms::owner_all);
    // A folder made earlier with wider rights is narrowed: only its owner may reach the socket.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::chmod(folder.c_str(), S_IRWXU);
    }
    return (folder / "mcp.sock").string();
}

}  // namespace tavlen
