/*
 * Lists the vault files changed within one local day. `modifiedOn` walks the vault, and `typeOf`
 * keeps the entries whose extension names a requested type. The modification date must fall in the
 * day's window. When asked, `contentOf` reads each kept file's text, passes canvases through the
 * caller's reader, and cuts the result.
 */
#include "vault/DayFiles.h"

#include "base/Utf8.h"
#include "base/VaultWalk.h"

#include <algorithm>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using FileType = ObsidianFileInfo::FileType;

std::string lowercaseAscii(std::string text) {
    for (auto& c : text) {
        // Only ASCII letters are lowered, so other bytes of an extension are compared as they
        // stand.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The requested type that `file`'s extension names, if any.
std::optional<FileType> typeOf(const fs::path& file, const DayFiles::Options& options) {
    auto extension = file.extension().string();
    if (options.extensions == DayFiles::Extensions::anyCase) extension = lowercaseAscii(std::move(extension));
    for (const auto type : options.types) {
        // The extension includes its dot, so the type's raw value gets one prepended. The first
        // listed type that matches wins.
        if (extension == "." + std::string(ObsidianFileInfo::rawValue(type))) return type;
    }
    return std::nullopt;
}

std::optional<std::string> contentOf(const fs::path& file, FileType type, const DayFiles::Options& options) {
    try {
        auto bytes = AtomicFile::read(file, options.readLimit);
        if (!bytes || !Utf8::isValid(*bytes)) return std::nullopt;
        // Canvas bytes become whatever the caller's reader returns, possibly none. The cut then
        // applies only to content that is present.
        auto content = type == FileType::canvas ? options.canvasContent(*bytes) : std::move(bytes);
        if (content && options.cut) content = options.cut->applied(std::move(*content));
        return content;
    } catch (const std::exception&) {
        // A throw from reading or from the reader lists the file without content instead of
        // dropping it.
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<ObsidianFileInfo>> DayFiles::modifiedOn(const fs::path& vault, Date day,
                                                                  const LocalCalendar& calendar,
                                                                  const Options& options) {
    try {
        const Date start = calendar.startOfDay(day);
        const auto end = calendar.nextDay(day);
        if (!end) return std::vector<ObsidianFileInfo>{};
        std::vector<ObsidianFileInfo> files;
        const bool walked =
            VaultWalk::confinedEntries(vault, [&](const fs::directory_entry& entry, const std::string& relative) {
                std::error_code error;
                // A folder is never a note, whatever its name; an entry of unknown kind counts as a file.
                if (entry.is_directory(error)) return true;
                const auto type = typeOf(entry.path(), options);
                if (!type) return true;
                const auto date = VaultWalk::modificationDate(entry.path());
                // The window is half-open: a file dated exactly at the start of the next day
                // belongs to that day.
                if (!date || *date < start || !(*date < *end)) return true;
                files.push_back(
                    ObsidianFileInfo{relative, *type, *date,
                                     options.includeContent ? contentOf(entry.path(), *type, options) : std::nullopt});
                return true;
            });
        if (!walked) return std::nullopt;
        std::stable_sort(files.begin(), files.end(), [](const ObsidianFileInfo& a, const ObsidianFileInfo& b) {
            return a.modificationDate > b.modificationDate;
        });
        return files;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavlen
