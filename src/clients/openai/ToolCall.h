#pragma once

#include "model/Json.h"

#include <string>

namespace tavlen {

// A tool call the model asked for.
struct ToolCall {
    struct Function {
        std::string name;
        // The argument object's JSON text exactly as the model wrote it; not read here.
        std::string arguments;

        bool operator==(const Function&) const = default;

        Json toJson() const;
        static Function fromJson(const Json& json);
    };

    std::string id;    // chosen by the service; the answering tool message names it
    std::string type;  // "function"
    Function function;

    bool operator==(const ToolCall&) const = default;

    // "id", "type", "function"; every key required when read (JsonError otherwise).
    Json toJson() const;
    static ToolCall fromJson(const Json& json);
};

}  // namespace tavlen
