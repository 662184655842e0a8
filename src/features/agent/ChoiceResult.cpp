/*
 * Builds the JSON text of a present_choices tool result by joining strings by hand, not with a
 * JSON library, so the spacing stays fixed. Every label or custom text passes through escaped
 * before it is quoted.
 */
#include "features/agent/ChoiceResult.h"

#include <cstdio>

namespace tavlen {

std::string ChoiceResult::single(std::string_view label) {
    return R"({"selected": [")" + escaped(label) + R"("]})";
}

std::string ChoiceResult::multiple(const std::vector<std::string>& labels) {
    std::string text = R"({"selected": [)";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Labels are separated by a comma and a space, so an empty list gives {"selected": []}.
        if (i > 0) text += ", ";
        text += '"' + escaped(labels[i]) + '"';
    }
    return text + "]}";
}

std::string ChoiceResult::custom(std::string_view text) {
    return R"({"selected": [")" + escaped(text) + R"("], "is_custom": true})";
}

std::string ChoiceResult::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[7];
                    std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
                    out += code;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace tavlen
