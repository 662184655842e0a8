#include "base/AtomicFile.h"

#include "base/FileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace tavlen {
namespace {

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
            throwFileError("cannot write", path);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

constexpr std::size_t temporaryNameKept = 64;
constexpr std::string_view temporaryMarker = ".tmp-";
constexpr std::size_t temporaryUniqueLength = 6;  // the XXXXXX that mkostemp fills in

// A temporary name beside `path` that stays short enough for the file system, however
// long the final name is.
std::string temporaryPattern(const std::filesystem::path& path) {
    const auto name = path.filename().string().substr(0, temporaryNameKept);
    return (path.parent_path() / ("." + name + std::string(temporaryMarker) + "XXXXXX")).string();
}

// True for names that temporaryPattern and mkostemp make, and only those.
bool isTemporaryName(std::string_view name) {
    constexpr auto fixedLength = 1 + temporaryMarker.size() + temporaryUniqueLength;
    if (name.size() <= fixedLength || name.size() > fixedLength + temporaryNameKept || name.front() != '.') {
        return false;
    }
    const auto unique = name.substr(name.size() - temporaryUniqueLength);
    const bool uniqueAsMade = std::all_of(unique.begin(), unique.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return uniqueAsMade && name.substr(name.size() - temporaryUniqueLength - temporaryMarker.size(),
                                       temporaryMarker.size()) == temporaryMarker;
}

// Our writes leave a temporary file behind only when the process dies during one (kill -9,
// power loss); nobody else would ever remove it. Removes, from `folder`, such files of ours
// last changed longer than any write takes before `now`, a time of the file system's clock.
// Other names, other owners, links and folders stay; failures are passed over.
void removeLeftoverTemporaries(const std::filesystem::path& folder, const timespec& now) {
    constexpr time_t longestWriteSeconds = 60 * 60;
    std::error_code error;
    const auto start = folder.empty() ? std::filesystem::path(".") : folder;
    for (std::filesystem::directory_iterator entries(start, error), end; !error && entries != end;
         entries.increment(error)) {
        const auto& path = entries->path();
        if (!isTemporaryName(path.filename().string())) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (info.st_mtim.tv_sec + longestWriteSeconds < now.tv_sec) ::unlink(path.c_str());
    }
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

struct Temporary {
    std::string path;
    FileIdentity identity;
    timespec written;  // when, by the file system's clock
};

// A temporary file beside `path` holding `content` with `mode`, flushed and closed; the
// caller moves it into place.
Temporary writeTemporary(const std::filesystem::path& path, std::string_view content, std::filesystem::perms mode) {
    Temporary temporary{temporaryPattern(path), {}, {}};
    FileDescriptor fd(::mkostemp(temporary.path.data(), O_CLOEXEC));
    if (fd.get() < 0) throwFileError("cannot create a temporary file for", path);
    try {
        writeAll(fd.get(), content, path);
        if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) throwFileError("cannot set the mode of", path);
        if (::fsync(fd.get()) != 0) throwFileError("cannot flush", path);
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) throwFileError("cannot inspect", path);
        temporary.identity = FileIdentity::of(info);
        temporary.written = info.st_mtim;
        if (::close(fd.release()) != 0) throwFileError("cannot close", path);
    } catch (...) {
        ::unlink(temporary.path.c_str());
        throw;
    }
    return temporary;
}

// The errors of link() on a file system that has no hard links, or none for this file.
bool refusesHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV || error == EMLINK;
}

// Creates `path` holding `content` with `mode`, flushed, where no name can be linked: the
// exclusive open is the check that nothing is there. False when something is; a file
// that cannot be written whole is removed again before the error is thrown.
bool createInPlace(const std::filesystem::path& path, std::string_view content, std::filesystem::perms mode) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (fd.get() < 0) {
        if (errno == EEXIST) return false;
        throwFileError("cannot create", path);
    }
    try {
        writeAll(fd.get(), content, path);
        if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) throwFileError("cannot set the mode of", path);
        if (::fsync(fd.get()) != 0) throwFileError("cannot flush", path);
        if (::close(fd.release()) != 0) throwFileError("cannot close", path);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    return true;
}

}  // namespace

FileIdentity AtomicFile::write(const std::filesystem::path& path, std::string_view content, std::filesystem::perms mode,
                               bool createFolders) {
    const auto folder = path.parent_path();
    if (createFolders && !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throwFileError("cannot create folder", folder, error.value());
    }
    const auto temporary = writeTemporary(path, content, mode);
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.path.c_str());
        throwFileError("cannot replace", path, error);
    }
    syncFolder(folder);
    removeLeftoverTemporaries(folder, temporary.written);
    return temporary.identity;
}

bool AtomicFile::createExclusive(const std::filesystem::path& path, std::string_view content,
                                 std::filesystem::perms mode, LinkFile linkFile) {
    // Written under a temporary name first, then linked into place: link() fails when
    // the name exists, so a file that appeared meanwhile is never replaced, and no reader
    // ever sees a half-written file.
    const auto temporary = writeTemporary(path, content, mode);
    const int linked = (linkFile ? linkFile : ::link)(temporary.path.c_str(), path.c_str());
    const int error = errno;
    ::unlink(temporary.path.c_str());
    if (linked != 0) {
        if (error == EEXIST) return false;
        if (!refusesHardLinks(error)) throwFileError("cannot create", path, error);
        if (!createInPlace(path, content, mode)) return false;
    }
    syncFolder(path.parent_path());
    removeLeftoverTemporaries(path.parent_path(), temporary.written);
    return true;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path, std::size_t limit) {
    // Without O_NONBLOCK, opening a FIFO put in the file's place waits for a writer forever.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwFileError("cannot open", path);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throwFileError("cannot inspect", path);
    if (!S_ISREG(info.st_mode)) throwFileError("not a regular file:", path, EINVAL);
    if (static_cast<std::size_t>(info.st_size) > limit) throwFileError("file too large:", path, EFBIG);
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const auto n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwFileError("cannot read", path);
        }
        if (n == 0) break;
        if (content.size() + static_cast<std::size_t>(n) > limit) throwFileError("file too large:", path, EFBIG);
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace tavlen
