#pragma once

#include <filesystem>
#include <string>

namespace tavlen::testing {

// Makes a file or a folder immutable, as `chattr +i` does: nobody, root included, may then
// write it, rename over it or create in it, so every write of it fails for real. The flag
// goes when the object does (or at `release`). Where it cannot be set (no right to, or a
// file system without it, as tmpfs before Linux 6.0), nothing changes and `whyNot` says
// why, for the test to skip with.
class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool immutable() const { return immutable_; }
    const std::string& whyNot() const { return whyNot_; }
    // The file takes writes again.
    void release();

private:
    std::filesystem::path path_;
    bool immutable_ = false;
    std::string whyNot_;
};

}  // namespace tavlen::testing
