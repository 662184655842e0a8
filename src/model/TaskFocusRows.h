#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/SessionRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// The focus minutes and the number of sessions per task of a list of sessions, as the
// pomodoro reports of the assistant and of the server show them: one row per task
// identifier, and a row of its own for each session without a task; the rows by minutes,
// most first, equal ones in the order their first session was added. Sums saturate.
class TaskFocusRows {
public:
    struct Row {
        std::optional<Uuid> taskID;  // none: a session without a task
        std::string title;
        std::int64_t minutes = 0;
        std::int64_t count = 0;
    };

    // The session whose title names a row of several. Both reports name a task after its
    // oldest session of the period; the assistant adds the sessions newest first, so it
    // keeps the last title added, the server adds them oldest first and keeps the first.
    enum class TitleFrom { firstAdded, lastAdded };

    explicit TaskFocusRows(TitleFrom titleFrom) : titleFrom_(titleFrom) {}

    // Counts a session; a running one counts up to `now`.
    void add(const SessionRecord& record, Date now);

    std::vector<Row> sorted() const;

private:
    TitleFrom titleFrom_;
    std::vector<Row> rows_;
};

}  // namespace tavlen
