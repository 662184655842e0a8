#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/Json.h"

#include <string>
#include <vector>

namespace tavlen {

// Something done during work (a commit, a changed file), attached to the session that
// covers its timestamp. An activity attached again is recognised by `sourceIdentifier`,
// compared through `sourceKey`.
struct WorkActivity {
    Uuid id;
    std::string title;
    std::string detail;
    Date timestamp;
    std::string sourceIdentifier;

    bool operator==(const WorkActivity&) const = default;

    // `sourceIdentifier` in one normal form (NFC): canonically equivalent identifiers, such
    // as a file name with "が" written whole or as "か" and a combining mark, are one key.
    std::string sourceKey() const;

    // All five keys; throws JsonError for a timestamp JSON cannot hold (NaN, infinity).
    Json toJson() const;
    // All five keys are required; throws JsonError otherwise.
    static WorkActivity fromJson(const Json& json);

    // The JSON array of `activities` in list order, and its reading (all or nothing).
    static Json listToJson(const std::vector<WorkActivity>& activities);
    static std::vector<WorkActivity> listFromJson(const Json& json);
};

}  // namespace tavlen
