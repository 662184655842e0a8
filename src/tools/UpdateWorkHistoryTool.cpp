/*
 * Records work activities on one day for the model. The date is parsed in the current calendar,
 * and each array element becomes an activity or is dropped. Activities repeating a source key
 * within the call are counted and dropped. The rest get fresh identifiers and go to the storage in
 * one call. The answer reports how many were added and how many skipped.
 */
#include "tools/UpdateWorkHistoryTool.h"

#include "base/DateArgument.h"
#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolError.h"
#include "protocol/ToolSchema.h"

#include <unordered_set>

namespace tavlen {
namespace {

// An element yields an activity only when it is an object whose title, timestamp and
// source_identifier are strings and whose timestamp parses. Detail is optional, and a missing or
// non-string detail becomes empty. The identifier starts as a default Uuid and is replaced by the
// caller.
std::optional<WorkActivity> activityOf(const JSONValue& element, const LocalCalendar& calendar) {
    if (!element.asObject()) return std::nullopt;
    const auto text = [&](const char* key) -> const std::string* {
        const auto* member = element.member(key);
        return member ? member->asString() : nullptr;
    };
    const auto* title = text("title");
    const auto* timestampText = text("timestamp");
    const auto* source = text("source_identifier");
    if (!title || !timestampText || !source) return std::nullopt;
    const auto timestamp = DateArgument::parse(*timestampText, calendar);
    if (!timestamp) return std::nullopt;
    const auto* detail = text("detail");
    return WorkActivity{Uuid(), *title, detail ? *detail : "", *timestamp, *source};
}

}  // namespace

UpdateWorkHistoryTool::UpdateWorkHistoryTool(const SessionRecordStorage& sessionRecordStorage,
                                             std::function<Uuid()> makeUuid,
                                             std::function<LocalCalendar()> calendar)
    : definition_{
          "update_work_history",
          "作業履歴にアクティビティを追加します。Gitコミット、Obsidianファイル編集などの活動をカレンダーのタイムラインに反映します。",
          ToolSchema::arguments(
              {{"date", ToolSchema::text("対象日（YYYY-MM-DD形式）")},
               {"activities",
                ToolSchema::list(
                    "追加するアクティビティの配列",
                    ToolSchema::item(
                        std::nullopt,
                        {{"title", ToolSchema::text("活動タイトル（コミットメッセージ、ファイル名等）")},
                         {"detail", ToolSchema::text("補足情報（リポジトリ名、パス等）")},
                         {"timestamp", ToolSchema::text("発生時刻（ISO 8601形式）")},
                         {"source_identifier",
                          ToolSchema::text("重複防止キー（コミットハッシュ、ファイルパス+日付等）")}},
                        {"title", "timestamp", "source_identifier"}))}},
              std::vector<std::string>{"date", "activities"})},
      addActivitiesToDate_(sessionRecordStorage.addActivitiesToDate),
      makeUuid_(std::move(makeUuid)),
      calendar_(std::move(calendar)) {}

std::string UpdateWorkHistoryTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto dateText = arguments.string("date");
    // Fetched once, so the day, every timestamp and the start of day all use the same calendar.
    const auto calendar = calendar_();
    const auto day = DateFormat::parse(dateText, DateFormat::Pattern::day, calendar);
    if (!day) throw ToolError::invalidArguments("日付の形式が正しくありません: " + dateText);
    // A missing member and a non-array member give the same error.
    const auto* list = arguments.find("activities") ? arguments.find("activities")->asArray() : nullptr;
    if (!list) throw ToolError::invalidArguments("activities が配列ではありません。");

    std::vector<WorkActivity> activities;
    // A key repeated within one call is one activity: the storage only compares against
    // what is already recorded.
    std::unordered_set<std::string> sources;
    std::size_t repeated = 0;
    for (const auto& element : *list) {
        auto activity = activityOf(element, calendar);
        // Malformed elements are dropped silently and are not counted as skipped.
        if (!activity) continue;
        if (!sources.insert(activity->sourceKey()).second) {
            ++repeated;
            continue;
        }
        // Identifiers are made only for activities that are kept, so a repeat consumes none.
        activity->id = makeUuid_();
        activities.push_back(std::move(*activity));
    }
    if (activities.empty()) return "⚠️ 有効なアクティビティがありませんでした。";

    const auto added = addActivitiesToDate_(calendar.startOfDay(*day), activities);
    // Skipped counts both in-call repeats and entries the storage did not add. With 5 valid
    // elements, one repeating a key, 4 are sent; if the storage adds 3, skipped is 4 + 1 − 3 = 2.
    const auto skipped = static_cast<std::int64_t>(activities.size() + repeated) - added;
    std::string text = "✅ " + std::to_string(added) + "件のアクティビティをカレンダーに登録しました。";
    if (skipped > 0) text += "\n（" + std::to_string(skipped) + "件は重複のためスキップ）";
    return text;
}

}  // namespace tavlen
