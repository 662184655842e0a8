/*
 * Resolves which vault file a name means. `search` adds the extension, optionally answers the
 * exact path, and otherwise walks the vault. It scores each entry as a path match, a file-name
 * match or none, and keeps the best by kind, then by date. `find` returns the path only; `locate`
 * also resolves the file.
 */
#include "vault/NoteFinder.h"

#include "base/Date.h"
#include "base/UnicodeText.h"
#include "base/Utf8.h"
#include "base/VaultPath.h"
#include "base/VaultWalk.h"

#include <algorithm>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

bool endsWithCanonically(std::string_view text, std::string_view suffix) {
    // If either text is not valid UTF-8, graphemes cannot be counted, so the bytes are compared as
    // they are.
    if (!Utf8::isValid(text) || !Utf8::isValid(suffix)) return text.ends_with(suffix);
    const auto textLength = UnicodeText::graphemeCount(text);
    const auto suffixLength = UnicodeText::graphemeCount(suffix);
    if (suffixLength > textLength) return false;
    // The suffix is compared with the same number of the text's last graphemes. For example,
    // "/Café" with a decomposed é matches a path ending in the composed form, since both have five
    // graphemes.
    const auto head = UnicodeText::prefixGraphemes(text, textLength - suffixLength);
    return UnicodeText::canonicallyEqual(text.substr(head.size()), suffix);
}

// Whether the name has folders: two or more pieces between the "/".
bool hasFolders(std::string_view target) {
    std::size_t pieces = 0;
    // Empty pieces do not count, and the loop runs to the end inclusive so the last piece counts.
    // Examples: "a/b" counts 2, while "/b" and "b/" count 1.
    for (std::size_t at = 0; at <= target.size();) {
        const auto slash = std::min(target.find('/', at), target.size());
        pieces += slash > at ? 1 : 0;
        at = slash + 1;
    }
    return pieces >= 2;
}

bool somethingAt(const fs::path& file, bool filesOnly) {
    std::error_code error;
    // A canvas must be a regular file, with links followed; for a note even a dangling link
    // counts.
    return filesOnly ? fs::is_regular_file(file, error) : fs::exists(fs::symlink_status(file, error));
}

// How well a walked entry matches: a path ending with the name at a folder boundary is
// better than one of the same file name only.
enum class Match { none, fileName, path };

// The note found, with its file when the search resolved it (`Found::file` otherwise unset).
std::optional<NoteFinder::Found> search(const fs::path& vault, std::string_view name,
                                        const NoteFinder::Options& options) {
    try {
        std::string target(name);
        if (!target.ends_with(options.extension)) target += options.extension;
        if (options.exactPathFirst) {
            auto file = VaultPath::resolveNoEscape(vault, target);
            // An exact path that leads out of the vault ends the search with nothing, and no walk
            // is made.
            if (!file) return std::nullopt;
            if (somethingAt(*file, options.filesOnly)) return NoteFinder::Found{std::move(target), std::move(file)};
        }
        const bool withFolders = hasFolders(target);
        // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole target becomes
        // the file name.
        const auto fileName = target.substr(target.rfind('/') + 1);
        const auto equal = [&](std::string_view a, std::string_view b) {
            return options.canonicalNames ? UnicodeText::canonicallyEqual(a, b) : a == b;
        };
        const auto endsWith = [&](std::string_view text, std::string_view suffix) {
            return options.canonicalNames ? endsWithCanonically(text, suffix) : text.ends_with(suffix);
        };
        const auto matchOf = [&](const std::string& relative) {
            if (equal(relative, target) || endsWith(relative, "/" + target)) return Match::path;
            if (withFolders && options.fileNameFallback && equal(fs::path(relative).filename().string(), fileName)) {
                return Match::fileName;
            }
            return Match::none;
        };

        std::optional<std::string> found;
        auto foundMatch = Match::none;
        std::optional<Date> foundDate;
        VaultWalk::confinedEntries(vault, [&](const fs::directory_entry& entry, const std::string& relative) {
            // The extension is compared byte for byte, whatever canonicalNames says.
            if (entry.path().extension() != options.extension) return true;
            std::error_code error;
            if (options.filesOnly && !entry.is_regular_file(error)) return true;
            const auto match = matchOf(relative);
            if (match == Match::none) return true;
            // Here the first path match ends the walk before any date is read.
            if (withFolders && options.pathTakesFirstMatch && match == Match::path) {
                found = relative;
                return false;
            }
            const auto date = VaultWalk::modificationDate(entry.path());
            // An undated candidate is kept only under undatedIsEarliest. Even then it wins only
            // when nothing is held or its match kind is higher.
            if (!date && !options.undatedIsEarliest) return true;
            const bool better =
                !found || match > foundMatch || (match == foundMatch && date && (!foundDate || *date > *foundDate));
            if (better) {
                found = relative;
                foundMatch = match;
                foundDate = date;
            }
            return true;
        });
        if (!found) return std::nullopt;
        return NoteFinder::Found{std::move(*found), std::nullopt};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

NoteFinder::Options NoteFinder::assistantNote() {
    Options options;
    options.pathTakesFirstMatch = true;
    options.canonicalNames = true;
    return options;
}

NoteFinder::Options NoteFinder::serverNote() {
    Options options;
    options.exactPathFirst = true;
    options.fileNameFallback = true;
    options.undatedIsEarliest = true;
    return options;
}

NoteFinder::Options NoteFinder::serverCanvas() {
    Options options = serverNote();
    options.extension = ".canvas";
    options.filesOnly = true;
    return options;
}

std::optional<std::string> NoteFinder::find(const fs::path& vault, std::string_view name, const Options& options) {
    auto found = search(vault, name, options);
    if (!found) return std::nullopt;
    return std::move(found->relative);
}

std::optional<NoteFinder::Found> NoteFinder::locate(const fs::path& vault, std::string_view name,
                                                    const Options& options) {
    auto found = search(vault, name, options);
    // Only a walk result lacks its file here; the exact-path step has already resolved one.
    if (found && !found->file) found->file = VaultPath::resolveNoEscape(vault, found->relative);
    return found;
}

}  // namespace tavlen
