#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace tavlen {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error = errno) {
    throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

void writeAll(int fd, std::string_view content, const std::filesystem::path& path) {
    while (!content.empty()) {
        const auto written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", path);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A temporary name beside `path` that stays short enough for the file system, however
// long the final name is.
std::string temporaryPattern(const std::filesystem::path& path) {
    const auto name = path.filename().string().substr(0, 64);
    return (path.parent_path() / ("." + name + ".tmp-XXXXXX")).string();
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}


// A temporary file beside `path` holding `content` with `mode`, flushed and closed; the
// caller moves it into place. Returns its path.
std::string writeTemporary(const std::filesystem::path& path, std::string_view content,
                           std::filesystem::perms mode) {
    std::string temporary = temporaryPattern(path);
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) fail("cannot create a temporary file for", path);
    try {
        writeAll(fd.get(), content, path);
        if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) fail("cannot set the mode of", path);
        if (::fsync(fd.get()) != 0) fail("cannot flush", path);
        if (::close(fd.release()) != 0) fail("cannot close", path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    return temporary;
}

}  // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view content, std::filesystem::perms mode,
                       bool createFolders) {
    const auto folder = path.parent_path();
    if (createFolders && !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) fail("cannot create folder", folder, error.value());
    }
    const auto temporary = writeTemporary(path, content, mode);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("cannot replace", path, error);
    }
    syncFolder(folder);
}

bool AtomicFile::createExclusive(const std::filesystem::path& path, std::string_view content,
                                 std::filesystem::perms mode) {
    // Written under a temporary name first, then linked into place: link() fails when
    // the name exists, so a file that appeared meanwhile is never replaced, and no reader
    // ever sees a half-written file.
    const auto temporary = writeTemporary(path, content, mode);
    const int linked = ::link(temporary.c_str(), path.c_str());
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        if (error == EEXIST) return false;
        fail("cannot create", path, error);
    }
    syncFolder(path.parent_path());
    return true;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path, std::size_t limit) {
    // Without O_NONBLOCK, opening a FIFO put in the file's place waits for a writer forever.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail("cannot open", path);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail("cannot inspect", path);
    if (!S_ISREG(info.st_mode)) fail("not a regular file:", path, EINVAL);
    if (static_cast<std::size_t>(info.st_size) > limit) fail("file too large:", path, EFBIG);
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const auto n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", path);
        }
        if (n == 0) break;
        if (content.size() + static_cast<std::size_t>(n) > limit) fail("file too large:", path, EFBIG);
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace tavlen
