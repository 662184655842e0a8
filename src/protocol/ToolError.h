#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// The error the assistant's tools and their registry raise themselves. Its description
// (what()) is the Japanese text the model reads to correct its own call.
class ToolError : public std::runtime_error {
public:
    enum class Code { toolNotFound, invalidArguments, executionFailed };

    // "ツール '" + name + "' が見つかりません。"
    static ToolError toolNotFound(const std::string& name);
    // "引数エラー: " + message
    static ToolError invalidArguments(const std::string& message);
    // "実行エラー: " + message
    static ToolError executionFailed(const std::string& message);

    Code code() const { return code_; }
    // The name or message the error was made with.
    const std::string& payload() const { return payload_; }

    bool operator==(const ToolError& other) const { return code_ == other.code_ && payload_ == other.payload_; }

private:
    ToolError(Code code, std::string payload, const std::string& description)
        : std::runtime_error(description), code_(code), payload_(std::move(payload)) {}

    Code code_;
    std::string payload_;
};

}  // namespace tavlen
