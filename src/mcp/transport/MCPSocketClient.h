#pragma once

#include <string>

namespace tavlen {

// The forwarder of `tavlen --mcp`: when the application listens at `socketPath`, passes
// standard input to it and its answers to standard output until it closes the
// connection, and returns true. False, having read and written nothing, when no
// connection can be made; the caller then serves by itself.
bool mcpTrySocketClient(const std::string& socketPath);

}  // namespace tavlen
