#pragma once

#include "support/TempDir.h"

namespace tavlen::testing {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR at a fresh temporary folder
// for the whole test program, before anything reads them: no test, no library it uses
// (Qt keeps its file dialog history in the config folder) and no child process it starts
// touches the user's own files. The folder goes away with the object.
class TestProgramHome {
public:
    TestProgramHome();
    TestProgramHome(const TestProgramHome&) = delete;
    TestProgramHome& operator=(const TestProgramHome&) = delete;

private:
    TempDir root_;
};

}  // namespace tavlen::testing
