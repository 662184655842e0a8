#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace tavlen::testing {

// A small tmpfs that can be filled up: then every write of data into it fails with ENOSPC,
// as on a full disk, until `makeRoom`. Unmounted when the object goes away. Mounting needs the right to
// (root, or CAP_SYS_ADMIN); where it is missing, nothing is mounted and `whyNot` says why,
// for the test to skip with.
class FullFileSystem {
public:
    FullFileSystem();
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return whyNot_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& path() const { return mountPoint_; }
    // Fills it up; false, with `whyNot` saying why, when it cannot.
    bool fill();
    // Removes what filled it.
    void makeRoom();

private:
    TempDir folder_;
    std::filesystem::path mountPoint_;
    std::string whyNot_;
    bool mountedHere_ = false;
};

}  // namespace tavlen::testing
