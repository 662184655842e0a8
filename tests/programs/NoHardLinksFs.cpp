// A file system without hard links, as FAT, exFAT and many network and FUSE mounts are:
// serves the folder ROOT at MOUNTPOINT through FUSE, passing every operation the tests
// need through to ROOT but refusing link() with EPERM.
//   no_hard_links_fs ROOT MOUNTPOINT
// Writes "mounted\n" to standard output once the kernel talks to it, and unmounts and
// exits on SIGTERM.
#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string root;

std::string real(const char* path) { return root + path; }

int result(long value) { return value < 0 ? -errno : static_cast<int>(value); }

int descriptor(const fuse_file_info* info) { return static_cast<int>(info->fh); }

void* start(fuse_conn_info*, fuse_config* config) {
    // What the test reads comes from ROOT at once, not from the kernel's caches.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    std::fputs("mounted\n", stdout);
    std::fflush(stdout);
    return nullptr;
}

int getAttributes(const char* path, struct stat* info, fuse_file_info*) {
    return result(::lstat(real(path).c_str(), info));
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* folder = ::opendir(real(path).c_str());
    if (!folder) return -errno;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        info.st_ino = entry->d_ino;
        info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    ::closedir(folder);
    return 0;
}

int makeFolder(const char* path, mode_t mode) { return result(::mkdir(real(path).c_str(), mode)); }
int removeFile(const char* path) { return result(::unlink(real(path).c_str())); }
int removeFolder(const char* path) { return result(::rmdir(real(path).c_str())); }
int refuseLink(const char*, const char*) { return -EPERM; }

int renameEntry(const char* from, const char* to, unsigned int flags) {
    return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}

int changeMode(const char* path, mode_t mode, fuse_file_info*) { return result(::chmod(real(path).c_str(), mode)); }

int truncateFile(const char* path, off_t size, fuse_file_info* info) {
    return result(info ? ::ftruncate(descriptor(info), size) : ::truncate(real(path).c_str(), size));
}

int setTimes(const char* path, const timespec times[2], fuse_file_info*) {
    return result(::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int openFile(const char* path, fuse_file_info* info) {
    const int fd = ::open(real(path).c_str(), info->flags);
    if (fd < 0) return -errno;
    info->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int createFile(const char* path, mode_t mode, fuse_file_info* info) {
    const int fd = ::open(real(path).c_str(), info->flags, mode);
    if (fd < 0) return -errno;
    info->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int readFile(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return result(::pread(descriptor(info), buffer, size, offset));
}

int writeFile(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return result(::pwrite(descriptor(info), buffer, size, offset));
}

int flushFile(const char*, int, fuse_file_info* info) { return result(::fsync(descriptor(info))); }

int closeFile(const char*, fuse_file_info* info) { return result(::close(descriptor(info))); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: no_hard_links_fs ROOT MOUNTPOINT\n", stderr);
        return 2;
    }
    root = argv[1];
    fuse_operations operations{};
    operations.init = start;
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.mkdir = makeFolder;
    operations.unlink = removeFile;
    operations.rmdir = removeFolder;
    operations.link = refuseLink;
    operations.rename = renameEntry;
    operations.chmod = changeMode;
    operations.truncate = truncateFile;
    operations.utimens = setTimes;
    operations.open = openFile;
    operations.create = createFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.fsync = flushFile;
    operations.release = closeFile;
    // In the foreground and on one thread: the test owns this process and stops it.
    char foreground[] = "-f";
    char singleThreaded[] = "-s";
    char* arguments[] = {argv[0], argv[2], foreground, singleThreaded, nullptr};
    return fuse_main(4, arguments, &operations, nullptr);
}
