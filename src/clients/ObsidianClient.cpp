/*
 * Builds the note client's operation sets. `live` wraps ObsidianVault's file functions and routes
 * choosing and opening through an ObsidianDesktop, `liveValue` passes a desktop whose choosers
 * throw, and `testValue` gives fixed answers. `openNoteUrl` builds the URL that `openNote` hands
 * to the desktop.
 */
#include "clients/ObsidianClient.h"

#include "base/Dependencies.h"
#include "base/Preferences.h"
#include "base/StandardDependencies.h"
#include "base/Utf8.h"
#include "base/VaultPath.h"
#include "clients/CanvasData.h"
#include "clients/ObsidianError.h"
#include "clients/ObsidianVault.h"
#include "model/PreferenceKeys.h"

#include <cerrno>
#include <system_error>

namespace tavlen {
namespace {

// Only ASCII letters, digits and the listed marks pass unchanged; every other byte, including each
// byte of a multi-byte UTF-8 character, is encoded.
bool staysUnencoded(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // The characters a URL path allows, less "&", "=" and "+", which would end or alter the
    // query value.
    static constexpr std::string_view allowed = "-._~!$'()*,:@/";
    return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> ObsidianClient::openNoteUrl(std::string_view note) {
    // Only valid UTF-8 is encoded, so every URL made decodes back to valid UTF-8 text.
    if (!Utf8::isValid(note)) return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "obsidian://open?file=";
    for (const char c : note) {
        const auto byte = static_cast<unsigned char>(c);
        if (staysUnencoded(byte)) {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0x0F];
        }
    }
    return url;
}

ObsidianClient ObsidianClient::live(ObsidianDesktop desktop) {
    ObsidianClient client;
    // A cancelled choice throws before any preference is written, so the stored bookmark stays as
    // it was.
    client.requestVaultAccess = [choose = desktop.chooseFolder]() -> Path {
        const auto folder = choose();
        if (!folder) throw ObsidianError::cancelled();
        // The bookmark is the folder's path; the preferences hold text, so it must be UTF-8.
        const std::string bookmark = folder->string();
        // A path that is not UTF-8 is refused with EILSEQ rather than stored altered; the message
        // shows it with its invalid bytes made valid.
        if (!Utf8::isValid(bookmark)) {
            throw std::system_error(EILSEQ, std::generic_category(),
                                    "cannot keep the folder " + Utf8::makeValid(bookmark));
        }
        Preferences::standard().set(PreferenceKeys::obsidianVaultBookmark.name, bookmark);
        return *folder;
    };
    client.openNote = [open = desktop.openUrl](const std::string& note) {
        // A note that is not UTF-8 gives no URL and opens nothing; any exception from the desktop
        // is swallowed, so `openNote` never throws.
        try {
            if (const auto url = openNoteUrl(note)) open(*url);
        } catch (...) {
            // Opening is a request; nobody waits for its outcome.
        }
    };
    client.readNote = [](const Path& vault, const std::string& relativePath) {
        return ObsidianVault::readNote(vault, relativePath);
    };
    client.findNote = [](const Path& vault, const std::string& name) { return ObsidianVault::findNote(vault, name); };
    client.writeNote = [](const Path& vault, const std::string& relativePath, const std::string& content) {
        ObsidianVault::writeNote(vault, relativePath, content);
    };
    client.writeNoteWithMerge = [](const Path& vault, const std::string& relativePath, const std::string& content,
                                   const std::optional<std::string>& lastKnownContent) {
        ObsidianVault::writeNoteWithMerge(vault, relativePath, content, lastKnownContent);
    };
    client.pickNote = [choose = desktop.chooseNote](const Path& vault) -> std::string {
        const auto file = choose(vault);
        if (!file) throw ObsidianError::cancelled();
        // Whole path segments: "/u/Notes Old/a.md" is not inside "/u/Notes".
        const auto relative = VaultPath::relativeInside(vault, *file);
        // An empty relative path, like a file outside the vault, is treated as a cancel rather
        // than naming a note.
        if (!relative || relative->empty()) throw ObsidianError::cancelled();
        return *relative;
    };
    client.monitorVault = [](const Path& folder) { return ObsidianChangeStream::watching(folder); };
    client.listFilesByDate = [](const Path& vault, Date day, const std::vector<ObsidianFileInfo::FileType>& types,
                                bool includeContent) {
        // The calendar is looked up from CalendarKey at each call, so the day is taken in
        // whichever calendar the dependencies supply at that time.
        return ObsidianVault::listFilesByDate(vault, day, dependency<CalendarKey>()(), types, includeContent);
    };
    client.extractCanvasText = [](const std::string& canvasText) { return extractCanvasTextFromContent(canvasText); };
    return client;
}

ObsidianClient ObsidianClient::liveValue() { return live(ObsidianDesktop::unavailable()); }

ObsidianClient ObsidianClient::testValue() {
    ObsidianClient client;
    client.requestVaultAccess = [] { return Path("/tmp/mock_vault"); };
    client.openNote = [](const std::string&) {};
    client.readNote = [](const Path&, const std::string&) { return std::string("Mocked Note Content"); };
    // "Daily" answers "Daily.md", whatever the vault holds.
    client.findNote = [](const Path&, const std::string& name) -> std::optional<std::string> { return name + ".md"; };
    client.writeNote = [](const Path&, const std::string&, const std::string&) {};
    client.writeNoteWithMerge = [](const Path&, const std::string&, const std::string&,
                                   const std::optional<std::string>&) {};
    client.pickNote = [](const Path&) { return std::string("Mocked_Note.md"); };
    // A finished stream, so a consumer's `next` answers false at once instead of waiting.
    client.monitorVault = [](const Path&) { return ObsidianChangeStream::finished(); };
    client.listFilesByDate = [](const Path&, Date, const std::vector<ObsidianFileInfo::FileType>&, bool) {
        return std::vector<ObsidianFileInfo>();
    };
    client.extractCanvasText = [](const std::string&) { return std::string(); };
    return client;
}

}  // namespace tavlen
