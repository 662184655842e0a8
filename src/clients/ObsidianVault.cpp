/*
 * Performs the vault's file operations. Every note path goes through `noteFile`, which refuses
 * paths that lead outside the vault; reads go through AtomicFile and writes through ReplacedFile.
 * `writeNoteWithMerge` reads the note on disk and lets `mergedText` decide whether to write and
 * what, appending only what the caller added since its last known text. `listFilesByDate` hands
 * the day and options to DayFiles.
 */
#include "clients/ObsidianVault.h"

#include "base/AtomicFile.h"
#include "base/LocalCalendar.h"
#include "base/ReplacedFile.h"
#include "base/UnicodeText.h"
#include "base/Utf8.h"
#include "base/VaultPath.h"
#include "base/VaultWalk.h"
#include "clients/CanvasData.h"
#include "clients/ObsidianError.h"
#include "vault/DayFiles.h"
#include "vault/NoteFinder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// Owner read and write, group and others read: 0644.
constexpr auto defaultNoteMode =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// What follows `prefix` in `text` when `text` begins with it, compared character by
// character as the user sees them (a combining mark after the prefix makes no match).
std::optional<std::string_view> restAfterPrefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) return text;
    // With invalid UTF-8 on either side, graphemes cannot be counted, so the bytes are compared
    // plainly.
    if (!Utf8::isValid(text) || !Utf8::isValid(prefix)) {
        if (!text.starts_with(prefix)) return std::nullopt;
        return text.substr(prefix.size());
    }
    // Takes as many user-perceived characters as `prefix` has and compares them by canonical
    // equivalence, so a precomposed "é" matches "e" plus a combining accent; the rest begins after
    // those characters' bytes, which may number more or fewer than `prefix.size()`.
    const auto head = UnicodeText::prefixGraphemes(text, UnicodeText::graphemeCount(prefix));
    if (!UnicodeText::canonicallyEqual(head, prefix)) return std::nullopt;
    return text.substr(head.size());
}

[[noreturn]] void failNotUtf8(const fs::path& file) {
    throw std::system_error(EILSEQ, std::generic_category(), "not valid UTF-8: " + file.string());
}

// The file of a note, confined to the vault.
fs::path noteFile(const fs::path& vault, std::string_view relativePath) {
    if (!vault.is_absolute()) {
        throw std::system_error(EINVAL, std::generic_category(),
                                "the vault folder \"" + vault.string() + "\" is no absolute path");
    }
    // When `resolve` fails, the path itself leads out. When only `resolveNoEscape` fails, a fault
    // of the vault folder is thrown in preference to outsideVault.
    if (!VaultPath::resolve(vault, relativePath)) throw ObsidianError::outsideVault(relativePath);
    if (auto file = VaultPath::resolveNoEscape(vault, relativePath)) return *file;
    if (auto error = VaultPath::vaultFolderError(vault)) throw *error;
    throw ObsidianError::outsideVault(relativePath);
}

std::string readText(const fs::path& file) {
    auto bytes = AtomicFile::read(file);
    if (!bytes) throw std::system_error(ENOENT, std::generic_category(), "cannot open " + file.string());
    if (!Utf8::isValid(*bytes)) failNotUtf8(file);
    return std::move(*bytes);
}

// Writes the note `relativePath` at `file`, its place in the vault.
void writeText(const fs::path& vault, std::string_view relativePath, const fs::path& file, std::string_view content) {
    // ReplacedFile refusing the write is reported as the path leading outside the vault.
    if (!ReplacedFile::writeInside(vault, file, content, defaultNoteMode)) throw ObsidianError::outsideVault(relativePath);
}

}  // namespace

std::optional<std::string> ObsidianVault::findNote(const fs::path& vault, std::string_view name) {
    return NoteFinder::find(vault, name, NoteFinder::assistantNote());
}

std::string ObsidianVault::readNote(const fs::path& vault, std::string_view relativePath) {
    return readText(noteFile(vault, relativePath));
}

void ObsidianVault::writeNote(const fs::path& vault, std::string_view relativePath, std::string_view content) {
    writeText(vault, relativePath, noteFile(vault, relativePath), content);
}

void ObsidianVault::writeNoteWithMerge(const fs::path& vault, std::string_view relativePath, std::string_view content,
                                       const std::optional<std::string>& lastKnown) {
    const auto file = noteFile(vault, relativePath);
    const auto existing = AtomicFile::read(file);
    // A note that cannot be read is written whole, and `lastKnown` plays no part.
    if (!existing) {
        writeText(vault, relativePath, file, content);
        return;
    }
    // An existing note that is not UTF-8 is neither merged nor overwritten.
    if (!Utf8::isValid(*existing)) failNotUtf8(file);
    // None from `mergedText` means nothing to add, so the file is left untouched.
    if (const auto merged = mergedText(*existing, content, lastKnown)) {
        writeText(vault, relativePath, file, *merged);
    }
}

std::optional<std::string> ObsidianVault::mergedText(std::string_view existing, std::string_view content,
                                                     const std::optional<std::string>& lastKnown) {
    static constexpr std::string_view separator = "\n---\n";
    if (content == existing) return std::nullopt;
    // Without a last known text the caller's notes came from the note itself (a link made
    // by a tool reads the note into the task), so they replace it.
    if (!lastKnown || lastKnown->empty() || UnicodeText::canonicallyEqual(*lastKnown, existing)) {
        return std::string(content);
    }
    std::string newPart;
    // When content extends the last known text, only the extension is appended: file "a\nx",
    // `lastKnown` "a", content "a\nb" gives "a\nx\nb". Otherwise all of the content follows a
    // "---" rule: file "x", `lastKnown` "a", content "b" gives "x\n---\nb".
    if (const auto rest = restAfterPrefix(content, *lastKnown)) {
        newPart = *rest;
    } else {
        newPart = std::string(separator).append(content);
    }
    // Content that matches `lastKnown` exactly leaves an empty rest, so there is no write.
    if (newPart.empty()) return std::nullopt;
    std::string merged(existing);
    // A newline is inserted only when the new part lacks one: file "x", `lastKnown` "a", content
    // "ab" gives "x\nb".
    if (newPart.front() != '\n') merged += '\n';
    return merged.append(newPart);
}

std::vector<ObsidianFileInfo> ObsidianVault::listFilesByDate(const fs::path& vault, Date day,
                                                             const LocalCalendar& calendar,
                                                             const std::vector<ObsidianFileInfo::FileType>& types,
                                                             bool includeContent) {
    DayFiles::Options options;
    options.types = types;
    options.extensions = DayFiles::Extensions::anyCase;
    options.includeContent = includeContent;
    // Canvas files get their text through `extractCanvasTextFromContent`, which answers "" rather
    // than failing on an unreadable canvas.
    options.canvasContent = [](std::string_view canvasText) -> std::optional<std::string> {
        return extractCanvasTextFromContent(canvasText);
    };
    auto files = DayFiles::modifiedOn(vault, day, calendar, options);
    // A listing that fails (none) becomes an empty list.
    return files ? std::move(*files) : std::vector<ObsidianFileInfo>{};
}

}  // namespace tavlen
