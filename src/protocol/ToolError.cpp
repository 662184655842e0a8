/*
 * Builds the three kinds of ToolError. Each keeps the bare name or message as its payload and uses
 * a Japanese description with a fixed prefix as what().
 */
#include "protocol/ToolError.h"

namespace tavlen {

ToolError ToolError::toolNotFound(const std::string& name) {
    return ToolError(Code::toolNotFound, name, "ツール '" + name + "' が見つかりません。");
}

ToolError ToolError::invalidArguments(const std::string& message) {
    return ToolError(Code::invalidArguments, message, "引数エラー: " + message);
}

ToolError ToolError::executionFailed(const std::string& message) {
    return ToolError(Code::executionFailed, message, "実行エラー: " + message);
}

}  // namespace tavlen
