/*
 * Builds the refusal line and recognizes one in what a connection brought. line() writes the fixed
 * start, then the reason as a JSON string made valid UTF-8, then closes the error object and the
 * response. judge() can be called again as more bytes come, so a reader can decide without waiting
 * for a whole line. reason() reads only the first line, within BoundedJson's bounds, and takes its
 * string error.message.
 */
#include "mcp/transport/MCPSocketRefusal.h"

#include "base/BoundedJson.h"
#include "base/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavlen {

std::string MCPSocketRefusal::line(std::string_view reason) {
    return std::string(start) + nlohmann::json(Utf8::makeValid(reason)).dump() + "}}\n";
}

MCPSocketRefusal::Verdict MCPSocketRefusal::judge(std::string_view received) {
    // Only as many bytes as both have are compared: six bytes that agree with the start so far
    // leave the line possible, and any differing byte means served.
    const auto agreed = std::min(received.size(), start.size());
    if (received.substr(0, agreed) != start.substr(0, agreed)) return Verdict::served;
    if (received.find('\n') == std::string_view::npos) {
        return received.size() < longest ? Verdict::undecided : Verdict::served;
    }
    // A first line that begins like a refusal but is no JSON, or has no string message, is served.
    return reason(received) ? Verdict::refused : Verdict::served;
}

std::optional<std::string> MCPSocketRefusal::reason(std::string_view received) {
    if (!received.starts_with(start)) return std::nullopt;
    const auto end = received.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const auto parsed = BoundedJson::parse<nlohmann::json>(received.substr(0, end));
    if (!parsed) return std::nullopt;
    const auto error = parsed.value().find("error");
    if (error == parsed.value().end() || !error->is_object()) return std::nullopt;
    const auto message = error->find("message");
    if (message == error->end() || !message->is_string()) return std::nullopt;
    return message->get<std::string>();
}

}  // namespace tavlen
