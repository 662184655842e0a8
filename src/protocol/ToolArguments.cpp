/*
 * Reads a tool call's arguments, either from text it parses and owns or from an object owned
 * elsewhere, and answers typed questions about single members. Every reader goes through find.
 * Each required reader is its optional counterpart plus a thrown ToolError naming the argument, so
 * a member of the wrong kind is refused exactly like a missing one.
 */
#include "protocol/ToolArguments.h"

#include "base/DateArgument.h"
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "protocol/ToolError.h"

namespace tavlen {
namespace {

JSONValue::Object parsedObject(const std::string& jsonString) {
    const Json json = JsonText::parse(jsonString);
    // An array is refused with a ToolError the model can read. Any other non-object, such as a
    // number or a text, raises JsonError instead.
    if (json.is_array()) throw ToolError::invalidArguments("JSONを解析できません。");
    if (!json.is_object()) throw JsonError("the arguments are neither a JSON object nor an array");
    JSONValue::Object members;
    // Each member is converted once here, so later reads do no parsing.
    for (const auto& [key, member] : json.items()) members.insert_or_assign(key, JSONValue::fromJson(member));
    return members;
}

}  // namespace

ToolArguments::ToolArguments(const std::string& jsonString)
    : parsed_(std::make_shared<const JSONValue::Object>(parsedObject(jsonString))), members_(parsed_.get()) {}

const JSONValue* ToolArguments::find(const std::string& name) const {
    const auto found = members_->find(name);
    return found == members_->end() ? nullptr : &found->second;
}

std::string ToolArguments::string(const std::string& name) const {
    // The optional is a local, so its text can be moved out.
    if (auto text = optionalString(name)) return std::move(*text);
    throw ToolError::invalidArguments("'" + name + "' は文字列ではありません。");
}

std::int64_t ToolArguments::integer(const std::string& name) const {
    if (auto value = optionalInt(name)) return *value;
    throw ToolError::invalidArguments("'" + name + "' は整数ではありません。");
}

Date ToolArguments::date(const std::string& name, const LocalCalendar& calendar) const {
    const auto text = string(name);
    // A text that DateArgument cannot read gets its own message, distinct from the
    // missing-or-not-text message that string throws.
    if (auto date = DateArgument::parse(text, calendar)) return *date;
    throw ToolError::invalidArguments("'" + name + "' はISO 8601形式の日付ではありません。");
}

std::optional<std::string> ToolArguments::optionalString(const std::string& name) const {
    const auto* value = find(name);
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

std::optional<std::string> ToolArguments::optionalNonEmptyString(const std::string& name) const {
    auto value = optionalString(name);
    // An empty string "" reads as none, the same as a missing member.
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ToolArguments::optionalInt(const std::string& name) const {
    const auto* value = find(name);
    if (!value || !value->asInt()) return std::nullopt;
    return *value->asInt();
}

std::optional<double> ToolArguments::optionalDouble(const std::string& name) const {
    const auto* value = find(name);
    // An integer such as 7 reads as 7.0. A boolean or a text gives none, because asNumber only
    // knows the two number cases.
    return value ? value->asNumber() : std::nullopt;
}

std::optional<bool> ToolArguments::optionalBool(const std::string& name) const {
    const auto* value = find(name);
    if (!value || !value->asBool()) return std::nullopt;
    return *value->asBool();
}

std::optional<Date> ToolArguments::optionalDate(const std::string& name, const LocalCalendar& calendar) const {
    const auto text = optionalString(name);
    if (!text) return std::nullopt;
    // Unlike date, an unreadable text here gives none rather than an error, so the caller's
    // default applies.
    return DateArgument::parse(*text, calendar);
}

std::optional<std::vector<std::string>> ToolArguments::optionalStringArray(const std::string& name) const {
    const auto* value = find(name);
    if (!value || !value->asArray()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : *value->asArray()) {
        // ["a", 1, "b"] gives {"a", "b"}. A list with no text elements gives an empty vector, not
        // none.
        if (element.asString()) texts.push_back(*element.asString());
    }
    return texts;
}

const JSONValue::Array* ToolArguments::optionalArray(const std::string& name) const {
    const auto* value = find(name);
    return value ? value->asArray() : nullptr;
}

}  // namespace tavlen
