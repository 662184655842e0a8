#pragma once

#include "tools/AITool.h"
#include "tools/ToolClients.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tavlen {

// The one list of tools: the definitions offered to the model and the dispatch by name
// both read it, so a tool cannot be offered without being callable or the other way round.
class ToolTable {
public:
    explicit ToolTable(std::vector<std::shared_ptr<const AITool>> tools);

    // The assistant's tools in registration order, built over `clients`.
    static ToolTable standard(const ToolClients& clients);

    // The tool of exactly that name (case-sensitive); null when none.
    const AITool* find(std::string_view name) const;
    // Every definition once, in registration order.
    std::vector<ToolDefinition> definitions() const;
    std::size_t size() const { return tools_.size(); }

private:
    std::vector<std::shared_ptr<const AITool>> tools_;
};

}  // namespace tavlen
