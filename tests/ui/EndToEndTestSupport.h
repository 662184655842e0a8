#pragma once

#include "support/OutputDrain.h"
#include "ui/WidgetSnapshot.h"
#include "ui/calendar/AccessibilityTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tavlen::testing {

// How long an end-to-end test waits for the application, in milliseconds: only a guard
// against a hang, since everything it waits for comes much sooner.
constexpr int generous = 60000;

// The first visible object named `name` once the application shows it; none, and a failure
// of the test with what the application said, when it does not within `generous`.
inline std::optional<AccessibleNode> shownNamed(const AccessibilityTree& tree, const QString& name,
                                                OutputDrain& output) {
    std::optional<AccessibleNode> node;
    EXPECT_TRUE(eventually([&] { return (node = tree.named(name)).has_value(); }, true, generous))
        << name.toStdString() << "\n"
        << output.text();
    return node;
}

// Whether the application shows, within `generous`, a visible object whose name starts
// with `prefix`, such as the popup's line about a file it could not write.
inline bool showsNameStartingWith(const AccessibilityTree& tree, const QString& prefix) {
    return eventually(
        [&] {
            return tree.find([&](const AccessibleNode& node) { return node.visible && node.name.startsWith(prefix); })
                .has_value();
        },
        true, generous);
}

// The chat service's reply in which the assistant says `text` and is done.
inline std::string assistantSays(const std::string& text) {
    const nlohmann::json message = {{"role", "assistant"}, {"content", text}};
    return nlohmann::json{
        {"choices", nlohmann::json::array({{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}})}}
        .dump();
}

// The chat service's reply in which the assistant calls the tool `name` once, with `arguments`.
inline std::string assistantCalls(const std::string& name, const nlohmann::json& arguments) {
    const nlohmann::json call = {
        {"id", "call_" + name}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
    const nlohmann::json message = {
        {"role", "assistant"}, {"content", nullptr}, {"tool_calls", nlohmann::json::array({call})}};
    return nlohmann::json{
        {"choices", nlohmann::json::array({{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}})}}
        .dump();
}

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tavlen::testing
