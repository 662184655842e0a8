#pragma once

#include <optional>
#include <string>

namespace tavlen {

// The forwarder of `tavlen --mcp`: when the application listens at `socketPath`, passes
// standard input to it and its answers to standard output until it closes the
// connection, and returns the exit status for the process: 0, or 1 when the application
// refused the connection (it serves as many as it can already), which is then said on
// standard error with the application's reason, at once, whatever standard input does.
// None, having read and written nothing, when no connection can be made; the caller then
// serves by itself. A `notice` that is not empty goes to standard error once the
// application has taken the connection.
std::optional<int> mcpTrySocketClient(const std::string& socketPath, const std::string& notice = {});

}  // namespace tavlen
