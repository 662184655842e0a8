#pragma once

#include "clients/FolderPanel.h"

namespace tavlen {

// The folder panel on Qt: a modal QFileDialog of folders on the application's thread,
// which any thread may call and wait for. Needs a QApplication.
class QtFolderPanel {
public:
    static FolderPanel panel();
};

}  // namespace tavlen
