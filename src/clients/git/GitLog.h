#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "clients/git/GitCommit.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The `git log` question the Git client asks, and the reading of its answer.
class GitLog {
public:
    // The arguments after "-C <repository>": "log", the window, the header format and
    // "--name-only". The window runs from the start of the user's day holding `since` to
    // the start of the day after the one holding `until`, both in `calendar`'s zone and
    // written with that zone's offset at the time: a day is the user's day, and a bare date
    // would be read by git as that day at the current time of day.
    static std::vector<std::string> arguments(Date since, Date until, const LocalCalendar& calendar);

    // The commits of git's output in its order: a header line "\x1ehash|short|author|time|subject"
    // followed by the commit's paths, one a line. Only a line that starts with the mark is
    // a header: a path is never one, whatever it holds. A path is kept as git prints it,
    // with the spaces at its ends; a line of blanks alone is skipped. Never fails: lines it
    // cannot place are dropped or taken for paths, and a header with fewer than five fields
    // is dropped with its paths.
    //
    // A subject keeps every "|" it holds. An author's "|" does not shift the fields either:
    // the time is the first field after the author that reads as a number, so only an
    // author name with a "|" followed by digits alone is read wrongly (git's format has no
    // escaping to tell them apart).
    static std::vector<GitCommit> parse(std::string_view output);
};

}  // namespace tavlen
