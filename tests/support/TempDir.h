#pragma once

#include <filesystem>
#include <string>

namespace tavlen::testing {

// A fresh folder under the system's temporary folder, removed with its content when
// the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

    // Writes `content` to `relative` below the folder, creating its folders.
    std::filesystem::path write(const std::string& relative, const std::string& content) const;
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// Points the XDG data and config folders at a temporary folder for the test's lifetime,
// so that nothing touches the real home folder.
class ScopedXdgHome {
public:
    ScopedXdgHome();
    ~ScopedXdgHome();
    const TempDir& root() const { return root_; }
    std::filesystem::path dataHome() const { return root_.path() / "data"; }
    std::filesystem::path configHome() const { return root_.path() / "config"; }

private:
    TempDir root_;
    std::string previousData_;
    std::string previousConfig_;
    bool hadData_;
    bool hadConfig_;
};

}  // namespace tavlen::testing
