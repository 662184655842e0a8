#pragma once

#include "model/Json.h"
#include "protocol/ToolParameter.h"

#include <string>

namespace tavlen {

// A tool offered to the model.
struct ChatTool {
    struct Function {
        std::string name;
        std::string description;
        ToolParameter parameters;

        bool operator==(const Function&) const = default;

        Json toJson() const;
        static Function fromJson(const Json& json);
    };

    std::string type;  // "function"
    Function function;

    Json toJson() const;
    static ChatTool fromJson(const Json& json);
};

}  // namespace tavlen
