/*
 * Carries out update_work_history. It parses the day, then turns each item of the activities array
 * into a WorkActivity. Items that are not objects, or that lack a title, a parsable timestamp or a
 * source identifier, are skipped. The valid activities go to the session storage, which files them
 * into that day. The answer reports how many the storage added out of how many items were valid.
 */
#include "mcp/tools/MCPExecuteUpdateWorkHistory.h"

#include "base/DateFormat.h"
#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPParseDate.h"
#include "protocol/ToolArguments.h"

namespace tavlen {
namespace {

// The activity of one item, or none when the item lacks a usable member.
std::optional<WorkActivity> activityOf(const JSONValue& item, const LocalCalendar& calendar,
                                       const std::function<Uuid()>& makeUuid) {
    // An item that is not an object is skipped without being reported.
    const auto* members = item.asObject();
    if (!members) return std::nullopt;
    const ToolArguments fields(*members);
    const auto title = fields.optionalString("title");
    const auto timestampText = fields.optionalString("timestamp");
    // A timestamp that is present but unparsable counts the same as a missing one.
    const auto timestamp = timestampText ? mcpParseDate(*timestampText, calendar) : std::nullopt;
    const auto sourceIdentifier = fields.optionalString("source_identifier");
    if (!title || !timestamp || !sourceIdentifier) return std::nullopt;
    // The detail is optional and defaults to empty. makeUuid is called only after every check has
    // passed, so a skipped item uses up no identifier.
    return WorkActivity{makeUuid(), *title, fields.optionalString("detail").value_or(""), *timestamp,
                        *sourceIdentifier};
}

}  // namespace

MCPToolResult MCPExecuteUpdateWorkHistory(const JSONValue::Object& args, const MCPFileSessionStorage& storage,
                                          const LocalCalendar& calendar, Date now,
                                          const std::function<Uuid()>& makeUuid) {
    const ToolArguments arguments(args);
    const auto dateText = arguments.optionalString("date");
    const auto date = dateText ? mcpParseDate(*dateText, calendar) : std::nullopt;
    if (!date) return MCPToolResult::missingArgument("date");
    const auto* items = arguments.optionalArray("activities");
    // An empty array is treated the same as a missing one.
    if (!items || items->empty()) return MCPToolResult::missingArgument("activities");

    std::vector<WorkActivity> activities;
    for (const auto& item : *items) {
        if (auto activity = activityOf(item, calendar, makeUuid)) activities.push_back(std::move(*activity));
    }
    // Items were given, but none of them was usable.
    if (activities.empty()) return MCPToolResult::failure("有効なアクティビティがありません。");

    std::int64_t added = 0;
    try {
        added = storage.addActivitiesToDate(*date, activities, calendar, now, makeUuid);
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }
    // For example, with 3 items of which 1 is invalid and 2 added by the storage, the answer ends
    // "2 件 ... （2件中）": the second count is the number of valid items, not the number of items
    // given.
    return MCPToolResult::answer(DateFormat::format(*date, DateFormat::Pattern::day, calendar) + " に " +
                                 std::to_string(added) + " 件のアクティビティを追加しました（" +
                                 std::to_string(activities.size()) + "件中）");
}

}  // namespace tavlen
