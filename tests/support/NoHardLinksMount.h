#pragma once

#include "base/ChildProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tavlen::testing {

// A folder served through FUSE by a file system that refuses hard links, as FAT drives
// and many network mounts do (the no_hard_links_fs program), unmounted when the object
// goes away. Where FUSE cannot be used here (no /dev/fuse, no right to mount, the program
// not built), nothing is mounted and `whyNot` says why, for the test to skip with. The test
// can hold the file system, so that a process that reaches it waits there for certain.
class NoHardLinksMount {
public:
    NoHardLinksMount();
    ~NoHardLinksMount();
    NoHardLinksMount(const NoHardLinksMount&) = delete;
    NoHardLinksMount& operator=(const NoHardLinksMount&) = delete;

    bool mounted() const { return whyNot_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    // Where the file system is mounted, and the folder whose files it shows.
    const std::filesystem::path& path() const { return mountPoint_; }
    const std::filesystem::path& backing() const { return backing_; }

    // Stops the file system's server until resume(): every operation on the mount, such as
    // a process's open or write, waits inside its call until then. Goes on by itself when
    // the object goes away. The test itself keeps off the mount meanwhile, or it waits too.
    void hold();
    void resume();

private:
    TempDir folder_;
    std::filesystem::path backing_;
    std::filesystem::path mountPoint_;
    std::unique_ptr<ChildProcess> server_;
    std::string whyNot_;
    bool held_ = false;
};

}  // namespace tavlen::testing
