#pragma once

#include "clients/ObsidianClient.h"
#include "clients/ObsidianDesktop.h"

namespace tavlen {

// The note client's desktop work on Qt: QFileDialog for the vault and note choosers,
// QDesktopServices for opening the note application's URL. Needs a QApplication; callable
// from any thread (the dialogs run on the application's thread, the caller waits).
class QtObsidianDesktop {
public:
    static ObsidianDesktop hooks();
    // The live note client with these hooks: what the application installs as its
    // dependency<ObsidianClient>().
    static ObsidianClient client();
};

}  // namespace tavlen
