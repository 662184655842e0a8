/*
 * Declares the tool that stores activities on a day; it keeps only the storage's add operation, an
 * identifier maker called once per kept activity, and a calendar source asked at each call.
 */
#pragma once

#include "base/LocalCalendar.h"
#include "base/Uuid.h"
#include "storage/SessionRecordStorage.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "update_work_history": files activities (commits, edited notes) on the sessions of a day.
class UpdateWorkHistoryTool : public AITool {
public:
    UpdateWorkHistoryTool(const SessionRecordStorage& sessionRecordStorage, std::function<Uuid()> makeUuid,
                          std::function<LocalCalendar()> calendar);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    decltype(SessionRecordStorage::addActivitiesToDate) addActivitiesToDate_;
    std::function<Uuid()> makeUuid_;
    std::function<LocalCalendar()> calendar_;
};

}  // namespace tavlen
