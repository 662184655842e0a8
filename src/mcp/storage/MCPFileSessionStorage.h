#pragma once

#include "base/Date.h"
#include "base/FileUpdateLock.h"
#include "base/LocalCalendar.h"
#include "base/Uuid.h"
#include "model/SessionRecord.h"
#include "model/WorkActivity.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// The server's own session file, loaded and saved whole on every call.
class MCPFileSessionStorage {
public:
    // A lock wait ends once `stop` is requested (MCPJSONFile::lockForUpdate).
    explicit MCPFileSessionStorage(std::string path, std::stop_token stop = {})
        : path_(std::move(path)), stop_(std::move(stop)) {}

    const std::string& path() const { return path_; }

    // The records in stored order; empty when there is no file. Throws MCPStorageError
    // when the file exists but cannot be read or decoded.
    std::vector<SessionRecord> loadRecords() const;
    // Replaces the file atomically, creating its folder. Throws MCPStorageError on failure.
    void saveRecords(const std::vector<SessionRecord>& records) const;

    // Files `activities` into the records of the day of `date` in `calendar`: each goes to
    // the first record of that day whose span holds its timestamp (a running record ends
    // `now`), or else to a new free-form record of its own of 15 minutes, identified by
    // `makeUuid`. Activities whose source identifier is already stored anywhere (compared
    // as WorkActivity::sourceKey) are left out. Returns how many were filed; saves only
    // when that is more than 0. Throws MCPStorageError when the file cannot be read or saved.
    std::int64_t addActivitiesToDate(Date date, const std::vector<WorkActivity>& activities,
                                     const LocalCalendar& calendar, Date now,
                                     const std::function<Uuid()>& makeUuid) const;

    // Held across a load, change and save so that no writer, in this process or another
    // (other servers, the desktop application), loses another's change. Waits for the
    // holder before, unless stopped. Throws MCPStorageError when the lock cannot be taken.
    [[nodiscard]] FileUpdateLock lockForUpdate() const;

private:
    std::string path_;
    std::stop_token stop_;
};

}  // namespace tavlen
