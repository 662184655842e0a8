#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The one line the application writes to a connection it will not serve, just before it
// closes it: a JSON-RPC error without an id, carrying the reason. A forwarder that reads it
// ends with the reason on its standard error and a failure status, instead of quitting as
// if all had been answered; any other client sees a well-formed error.
class MCPSocketRefusal {
public:
    // How the line starts, whatever the reason: the code is one of those JSON-RPC leaves to
    // servers for their own errors.
    static constexpr std::string_view start = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":)";
    // Longer than any refusal line: a first line still undecided past this is none.
    static constexpr std::size_t longest = 4096;

    // The line with its "\n".
    static std::string line(std::string_view reason);

    enum class Verdict { undecided, served, refused };
    // What the first bytes a connection brought say: `refused` once they hold a whole
    // refusal line, `served` as soon as they cannot be one, else `undecided`.
    static Verdict judge(std::string_view received);
    // The reason of a refusal line at the start of `received`; none when there is none.
    static std::optional<std::string> reason(std::string_view received);
};

}  // namespace tavlen
