/*
 * Adds sessions one at a time into rows keyed by task identifier, summing focus minutes and
 * session counts. sorted orders a copy of the rows, so adding can go on after sorting.
 */
#include "model/TaskFocusRows.h"

#include "model/Saturating.h"

#include <algorithm>

namespace tavlen {

void TaskFocusRows::add(const SessionRecord& record, Date now) {
    // A session without a task never searches, so it always gets a new row.
    auto row = record.taskID ? std::find_if(rows_.begin(), rows_.end(),
                                            [&](const Row& candidate) { return candidate.taskID == record.taskID; })
                             : rows_.end();
    if (row == rows_.end()) {
        rows_.push_back(Row{record.taskID, record.taskTitle});
        row = std::prev(rows_.end());
    } else if (titleFrom_ == TitleFrom::lastAdded) {
        row->title = record.taskTitle;
    }
    row->minutes = saturatingAdd(row->minutes, record.focusMinutes(now));
    row->count += 1;
}

std::vector<TaskFocusRows::Row> TaskFocusRows::sorted() const {
    auto rows = rows_;
    // The stable sort keeps rows with equal minutes in the order they were created.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.minutes > b.minutes; });
    return rows;
}

}  // namespace tavlen
