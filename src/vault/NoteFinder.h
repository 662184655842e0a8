#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// Which note (or canvas) of a vault a name means: a task's title in the application, a name
// from the assistant's model or from a client of the server. One walk for every caller, so the
// rules below hold everywhere:
// - the extension is added unless the name ends with it;
// - the vault is walked depth first in the file system's order; hidden entries are skipped,
//   hidden folders not entered, linked folders not followed, and links leading out of the
//   vault passed over, so nothing outside the vault is ever named;
// - a name with folders names a path ending with it only at a folder boundary: "b/c" finds
//   "a/b/c.md", never "xb/c.md" as a path; a name without folders is a file name, found in
//   any folder;
// - of several notes of one name, the newest modified wins, the first met among equal dates.
//
// Where the two sides' rules differ, `Options` carries the difference:
// - `exactPathFirst`: the server answers the name itself when something lies at that path
//   (a canvas: a file); the assistant always walks.
// - `pathTakesFirstMatch`: for a name with folders the assistant takes the first match in
//   walk order; the server the newest.
// - `fileNameFallback`: a name with folders that no path ends with falls back, on the
//   server, to the newest note of its file name anywhere ("Nowhere/Plan" finds
//   "Projects/Plan.md", and the server's answer names the path found); the assistant then
//   finds nothing.
// - `canonicalNames`: the assistant compares names as the user sees them (canonically
//   equivalent forms are equal); the server byte for byte.
// - `undatedIsEarliest`: a candidate whose date cannot be read counts as the earliest on the
//   server; for the assistant it is never chosen.
// - `filesOnly`: a canvas must be a regular file; a note is anything of its name.
class NoteFinder {
public:
    struct Options {
        std::string extension = ".md";
        bool exactPathFirst = false;
        bool pathTakesFirstMatch = false;
        bool fileNameFallback = false;
        bool canonicalNames = false;
        bool undatedIsEarliest = false;
        bool filesOnly = false;
    };

    // The application's and the assistant's notes.
    static Options assistantNote();
    // The server's notes and canvases.
    static Options serverNote();
    static Options serverCanvas();

    // The vault-relative path of the note `name` means, or none: also when the vault cannot
    // be walked or is not an absolute path. Never throws.
    static std::optional<std::string> find(const std::filesystem::path& vault, std::string_view name,
                                           const Options& options);

    // A note found, with the file its path names: VaultPath::resolveNoEscape's answer, none
    // when the path leads out of the vault.
    struct Found {
        std::string relative;
        std::optional<std::filesystem::path> file;
    };
    // The note of `find` with its file, for a caller that opens it: the path that the search
    // has resolved already is not resolved again.
    static std::optional<Found> locate(const std::filesystem::path& vault, std::string_view name,
                                       const Options& options);
};

}  // namespace tavlen
