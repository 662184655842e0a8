#pragma once

#include <string>

namespace tavlen {

// The forwarder of `tavlen --mcp`: when the application listens at `socketPath`, passes
// standard input to it and its answers to standard output until it closes the
// connection, and returns true. False, having read and written nothing, when no
// connection can be made; the caller then serves by itself. A `notice` that is not empty
// goes to standard error once the application has taken the connection.
bool mcpTrySocketClient(const std::string& socketPath, const std::string& notice = {});

}  // namespace tavlen
