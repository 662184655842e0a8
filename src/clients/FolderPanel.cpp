/*
 * Gives the live and test values the same chooser, which ignores its message and answers none.
 */
#include "clients/FolderPanel.h"

namespace tavlen {
namespace {
FolderPanel nothingChosen() {
    return FolderPanel{[](const std::string&) -> std::optional<std::filesystem::path> { return std::nullopt; }};
}
}  // namespace

FolderPanel FolderPanel::liveValue() { return nothingChosen(); }

FolderPanel FolderPanel::testValue() { return nothingChosen(); }

}  // namespace tavlen
