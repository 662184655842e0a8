/*
 * Builds the registry's two functions over one shared tool table, each capturing the table so it
 * lives as long as either function. Execution looks the tool up by name and passes its answer
 * through a bound that repairs invalid UTF-8 and cuts it at resultLimit graphemes.
 */
#include "tools/ToolRegistry.h"

#include "base/UnicodeText.h"
#include "base/Utf8.h"
#include "protocol/ToolError.h"

namespace tavlen {
namespace {

std::string boundedResult(std::string text) {
    // Validity is restored before counting, so the grapheme cut works on well-formed text.
    if (!Utf8::isValid(text)) text = Utf8::makeValid(text);
    if (!UnicodeText::hasMoreGraphemesThan(text, ToolRegistry::resultLimit)) return text;
    return UnicodeText::prefixGraphemes(text, ToolRegistry::resultLimit) + "\n\n...(結果が長すぎるため" +
           std::to_string(ToolRegistry::resultLimit) + "文字で切り捨てられました)";
}

}  // namespace

ToolRegistry ToolRegistry::over(std::shared_ptr<const ToolTable> table) {
    return {[table] { return table->definitions(); },
            [table](const std::string& name, const std::string& arguments, std::stop_token stop) {
                const auto* tool = table->find(name);
                if (!tool) throw ToolError::toolNotFound(name);
                return boundedResult(tool->execute(arguments, std::move(stop)));
            }};
}

ToolRegistry ToolRegistry::liveValue() {
    return over(std::make_shared<const ToolTable>(ToolTable::standard(ToolClients::current())));
}

ToolRegistry ToolRegistry::testValue() {
    return {[] { return std::vector<ToolDefinition>{}; },
            [](const std::string&, const std::string&, std::stop_token) { return std::string(); }};
}

}  // namespace tavlen
