#pragma once

#include "base/Date.h"
#include "model/Json.h"

#include <string>
#include <vector>

namespace tavlen {

// One commit as `git log` lists it.
struct GitCommit {
    std::string hash;
    std::string shortHash;
    std::string message;  // the subject line
    std::string author;   // the author's name
    Date date;            // the committer time
    // The changed paths in git's order, as git prints them (quoted where git quotes).
    std::vector<std::string> files;

    bool operator==(const GitCommit&) const = default;

    // An object keyed by the field names, the date as seconds since 2001 like every record.
    Json toJson() const;
    // All six keys are required; throws JsonError otherwise.
    static GitCommit fromJson(const Json& json);
};

}  // namespace tavlen
