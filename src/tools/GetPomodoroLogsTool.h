/*
 * Declares the tool. It holds the two storage queries as values of SessionRecordStorage's own
 * member types, plus a clock and a calendar function. execute calls these on each run and keeps no
 * state between calls.
 */
#pragma once

#include "base/LocalCalendar.h"
#include "storage/SessionRecordStorage.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "get_pomodoro_logs": the work sessions of a period, in total, by task and by day.
class GetPomodoroLogsTool : public AITool {
public:
    GetPomodoroLogsTool(decltype(SessionRecordStorage::getRecords) getRecords,
                        decltype(SessionRecordStorage::getDailySummaries) getDailySummaries, std::function<Date()> now,
                        std::function<LocalCalendar()> calendar);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    decltype(SessionRecordStorage::getRecords) getRecords_;
    decltype(SessionRecordStorage::getDailySummaries) getDailySummaries_;
    std::function<Date()> now_;
    std::function<LocalCalendar()> calendar_;
};

}  // namespace tavlen
