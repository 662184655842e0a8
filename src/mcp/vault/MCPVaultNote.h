#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// Notes of the vault as the server's task tools read them.
class MCPVaultNote {
public:
    static constexpr std::size_t readLimit = std::size_t{16} << 20;

    // The whole text of the note at `relativePath` inside `vault` (no search, no ".md"
    // added), made valid UTF-8; none when it cannot be read or the path leaves the vault.
    static std::optional<std::string> read(const std::string& vault, std::string_view relativePath);
};

}  // namespace tavlen
