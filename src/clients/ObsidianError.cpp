/*
 * Makes the three note-client errors, each pairing its Code with a fixed English message.
 * `unavailable` and `outsideVault` splice their argument in, so `unavailable("Choosing a note")`
 * reads "Choosing a note is not available without the desktop."
 */
#include "clients/ObsidianError.h"

namespace tavlen {

ObsidianError ObsidianError::cancelled() { return ObsidianError(Code::cancelled, "The operation was cancelled."); }

ObsidianError ObsidianError::unavailable(std::string_view operation) {
    return ObsidianError(Code::unavailable, std::string(operation) + " is not available without the desktop.");
}

ObsidianError ObsidianError::outsideVault(std::string_view relativePath) {
    return ObsidianError(Code::outsideVault,
                         "The note path \"" + std::string(relativePath) + "\" leads outside the vault.");
}

}  // namespace tavlen
