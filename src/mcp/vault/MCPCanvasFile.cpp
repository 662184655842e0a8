/*
 * Reads canvas files as generic JSON. parse bounds the input through BoundedJson and turns its
 * failure into a JsonError. objects, wholeNumber and text pull typed members out without throwing.
 * nodeTexts combines these to gather the text of every node, and it turns any exception from
 * parsing or converting into none.
 */
#include "mcp/vault/MCPCanvasFile.h"

#include "base/BoundedJson.h"
#include "model/JsonError.h"
#include "model/Saturating.h"

#include <cmath>
#include <limits>

namespace tavlen {

MCPCanvasFile::Json MCPCanvasFile::parse(std::string_view text) {
    auto parsed = BoundedJson::parse<Json>(text);
    if (!parsed) throw JsonError(parsed.message());
    return std::move(parsed.value());
}

std::optional<std::vector<MCPCanvasFile::Json>> MCPCanvasFile::objects(const Json& document, const char* member) {
    if (!document.is_object()) return std::nullopt;
    const auto found = document.find(member);
    // A missing member and a member that is not an array both give none, as does an array with a
    // non-object element below.
    if (found == document.end() || !found->is_array()) return std::nullopt;
    for (const auto& element : *found) {
        if (!element.is_object()) return std::nullopt;
    }
    // The elements are copied out, so the returned vector does not depend on the document's
    // lifetime.
    return found->get<std::vector<Json>>();
}

std::optional<std::int64_t> MCPCanvasFile::wholeNumber(const Json& object, const char* member) {
    const auto found = object.find(member);
    if (found == object.end()) return std::nullopt;
    // An unsigned value above the signed maximum is clamped instead of wrapped: 2^63 becomes
    // 9223372036854775807.
    if (found->is_number_integer() && found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return value > largest ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
    }
    if (found->is_number_integer()) return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // A float counts only when it is integral: 3.0 does, while 3.5, infinity and NaN give
        // none.
        if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
        return saturatingTruncate(value);
    }
    return std::nullopt;
}

std::optional<std::string> MCPCanvasFile::text(const Json& object, const char* member) {
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> MCPCanvasFile::nodeTexts(std::string_view fileText) {
    try {
        const auto nodes = objects(parse(fileText), "nodes");
        if (!nodes) return std::nullopt;
        std::string joined;
        bool first = true;
        for (const auto& node : *nodes) {
            const auto nodeText = text(node, "text");
            if (!nodeText) continue;
            // The separator goes before every text except the first, so the texts "a" and "b" give
            // "a\n\nb" with no trailing blank line.
            if (!first) joined += "\n\n";
            joined += *nodeText;
            first = false;
        }
        // A canvas whose nodes carry no "text" members gives an empty string, not none.
        return joined;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavlen
