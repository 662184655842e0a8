/*
 * Turns the arguments of a present_choices call into a PendingChoice. The JSON is parsed with
 * BoundedJson, and the optional fields fall back to the struct's defaults when they are absent or
 * of the wrong type. The choices list is then filtered and deduplicated. labelOf and
 * selectedLabels read the stored choices back when the user answers, by id or by ticked boxes.
 */
#include "features/agent/PendingChoice.h"

#include "base/BoundedJson.h"
#include "clients/openai/ToolCall.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavlen {
namespace {

// Gives the string at key, or fallback when the key is missing or holds a non-string such as a
// number.
std::string stringOr(const nlohmann::json& object, const char* key, std::string fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::move(fallback);
}

}  // namespace

std::optional<PendingChoice> PendingChoice::fromCall(const ToolCall& call) {
    auto parsed = BoundedJson::parse<nlohmann::json>(call.function.arguments);
    if (!parsed || !parsed.value().is_object()) return std::nullopt;
    const auto& arguments = parsed.value();

    PendingChoice choice;
    choice.toolCallId = call.id;
    choice.question = stringOr(arguments, "question", "");
    // Any selection_type other than exactly "multiple", including a missing one, means single.
    choice.selectionType = stringOr(arguments, "selection_type", "") == "multiple" ? SelectionType::multiple
                                                                                     : SelectionType::single;
    // Passing the field's current default as the fallback keeps the struct's initial label when
    // the model gives none.
    choice.actionLabel = stringOr(arguments, "action_label", choice.actionLabel);
    if (const auto custom = arguments.find("allow_custom"); custom != arguments.end() && custom->is_boolean())
        choice.allowCustom = custom->get<bool>();
    choice.customPlaceholder = stringOr(arguments, "custom_placeholder", choice.customPlaceholder);

    const auto list = arguments.find("choices");
    // A missing or non-array choices field rejects the whole call, and so does any element that is
    // not an object. An object without a string id or label is only skipped.
    if (list == arguments.end() || !list->is_array()) return std::nullopt;
    if (!std::all_of(list->begin(), list->end(), [](const auto& element) { return element.is_object(); }))
        return std::nullopt;
    for (const auto& element : *list) {
        const auto id = element.find("id");
        const auto label = element.find("label");
        if (id == element.end() || label == element.end() || !id->is_string() || !label->is_string()) continue;
        Choice next{id->get<std::string>(), label->get<std::string>()};
        // A linear search keeps the first of equal ids: ids a, b, a keep two choices and drop the
        // later a.
        const bool taken = std::any_of(choice.choices.begin(), choice.choices.end(),
                                       [&](const Choice& earlier) { return earlier.id == next.id; });
        if (!taken) choice.choices.push_back(std::move(next));
    }
    // When every element was skipped there is nothing to show, so there is no prompt.
    if (choice.choices.empty()) return std::nullopt;
    return choice;
}

std::string PendingChoice::labelOf(std::string_view id) const {
    for (const auto& choice : choices)
        if (choice.id == id) return choice.label;
    return std::string(id);
}

std::vector<std::string> PendingChoice::selectedLabels() const {
    std::vector<std::string> labels;
    for (const auto& choice : choices)
        if (selectedIds.contains(choice.id)) labels.push_back(choice.label);
    return labels;
}

std::string_view toText(PendingChoice::SelectionType type) {
    return type == PendingChoice::SelectionType::multiple ? "multiple" : "single";
}

}  // namespace tavlen
