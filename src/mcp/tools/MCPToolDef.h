#pragma once

#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// One tool as "tools/list" offers it.
struct MCPToolDef {
    std::string name;
    std::string description;
    JSONValue inputSchema;
};

}  // namespace tavlen
