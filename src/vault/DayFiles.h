#pragma once

#include "base/AtomicFile.h"
#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "model/ObsidianFileInfo.h"
#include "vault/ContentCut.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The notes and canvases of a vault modified on one local day, as the assistant's and the
// server's `get_obsidian_files_by_date` list them: a walk confined to the vault (hidden
// entries skipped, hidden folders not entered, links leading out passed over, folders never
// listed), the window from the start of the day to the start of the next, newest first with
// equal dates in walk order, and optionally each file's text. A file whose bytes cannot be
// read, are over the read limit or are not UTF-8 is listed without content.
//
// The two sides differ in these, passed as Options:
// - types: the assistant lists the types it is asked for and reads extensions in any case
//   ("Note.MD" is a note); the server always lists both and only ".md" and ".canvas".
// - a canvas's content: the assistant takes the texts of its text cards, "" for a canvas
//   that does not decode; the server takes the text of every node, empty ones included,
//   and lists a canvas that does not decode without content. Each side passes its reader.
// - cutting: the server cuts every content with its mark; the assistant's vault client gives
//   whole texts and its tool cuts them with its own mark when it writes the report.
// - the read limit: the server reads no file larger than it would write.
class DayFiles {
public:
    enum class Extensions { anyCase, exact };
    // The content of a canvas from its text; none lists it without content.
    using CanvasReader = std::function<std::optional<std::string>(std::string_view canvasText)>;

    struct Options {
        std::vector<ObsidianFileInfo::FileType> types;
        Extensions extensions = Extensions::exact;
        bool includeContent = false;
        CanvasReader canvasContent;  // used only with includeContent
        std::optional<ContentCut> cut;
        std::size_t readLimit = AtomicFile::defaultReadLimit;
    };

    // The files modified on the day of `calendar` that holds `day`. None when the vault (an
    // absolute folder) cannot be walked; empty when the day has no end in the calendar.
    static std::optional<std::vector<ObsidianFileInfo>> modifiedOn(const std::filesystem::path& vault, Date day,
                                                                   const LocalCalendar& calendar,
                                                                   const Options& options);
};

}  // namespace tavlen
