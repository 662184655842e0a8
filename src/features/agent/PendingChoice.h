#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

struct ToolCall;

// A question of the model that waits for the user's answer. The first seven fields come
// from the model's call and never change; the last three follow the user's input.
struct PendingChoice {
    struct Choice {
        std::string id;  // as the model named it
        std::string label;
        bool operator==(const Choice&) const = default;
    };
    enum class SelectionType { single, multiple };

    std::string toolCallId;  // the call the answer goes back to
    std::string question;
    std::vector<Choice> choices;  // the model's order; no two share an id
    SelectionType selectionType = SelectionType::single;
    std::string actionLabel = "決定";
    bool allowCustom = false;
    std::string customPlaceholder = "その他の内容を入力...";

    std::set<std::string> selectedIds;  // ticked in a multiple choice
    bool isCustomInputMode = false;      // the free-text row is open
    std::string customInputText;

    bool operator==(const PendingChoice&) const = default;

    // The choice prompt of a "present_choices" call; none when its arguments are no JSON
    // object or name no usable choice. Of two choices with one id the first is kept, so
    // that an answer by id names one choice.
    static std::optional<PendingChoice> fromCall(const ToolCall& call);

    // The label of the first choice with `id`; `id` itself when none has it.
    std::string labelOf(std::string_view id) const;
    // The labels of the ticked choices in the choices' order.
    std::vector<std::string> selectedLabels() const;
};

// "single", "multiple".
std::string_view toText(PendingChoice::SelectionType type);

}  // namespace tavlen
