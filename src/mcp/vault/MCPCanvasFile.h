#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// A canvas file as the server's tools read and write it: generic JSON, so members these
// tools do not know survive an edit. Written as CanvasDocument::serialized writes it.
class MCPCanvasFile {
public:
    using Json = nlohmann::json;  // keys sorted

    // Throws JsonError when the text is not one JSON value within the bounds of BoundedJson.
    static Json parse(std::string_view text);

    // The elements of `member` when it is an array whose every element is an object, else
    // none (absent, another kind, or an array holding something else).
    static std::optional<std::vector<Json>> objects(const Json& document, const char* member);
    // The member as a whole number: an integral number, clamped to 64 bits; none when it
    // is absent, not a number, or has a fraction.
    static std::optional<std::int64_t> wholeNumber(const Json& object, const char* member);
    static std::optional<std::string> text(const Json& object, const char* member);

    // The "text" members of the nodes, of any type, empty ones included, joined by a blank
    // line; none when the text is not a canvas whose "nodes" is an array of objects.
    static std::optional<std::string> nodeTexts(std::string_view fileText);
};

}  // namespace tavlen
