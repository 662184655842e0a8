#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The tool result that answers a "present_choices" call: one line of JSON the model reads,
// with the spacing the model has always been shown.
class ChoiceResult {
public:
    // {"selected": ["label"]}
    static std::string single(std::string_view label);
    // {"selected": ["a", "b"]}
    static std::string multiple(const std::vector<std::string>& labels);
    // {"selected": ["text"], "is_custom": true}
    static std::string custom(std::string_view text);

    // `text` as the inside of a JSON string: backslash, double quote and the control
    // characters escaped, every other byte kept.
    static std::string escaped(std::string_view text);
};

}  // namespace tavlen
