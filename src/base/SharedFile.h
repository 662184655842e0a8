#pragma once

#include "base/AtomicFile.h"
#include "base/ReplacedFile.h"
#include "base/FileIdentity.h"
#include "base/FileUpdateLock.h"
#include "base/FolderWatch.h"
#include "base/KeepAside.h"
#include "base/Shared.h"
#include "base/SharedRegistry.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tavlen {

// How a file's bytes map to its value.
template <class T>
struct FileCoding {
    std::function<std::string(const T&)> encode;
    // None when the bytes are not a valid form of the value.
    std::function<std::optional<T>(std::string_view)> decode;
};

// A shared value bound to a JSON file. A change is written at once and then at most
// once a second (the last change always reaches the disk), atomically, creating the
// folder. Writes by other processes are taken over through a watch of the folder. Each
// write first checks that the file is still the version last written or taken over
// here; anything else (unreadable, or a write the watch has not seen yet) is kept aside
// before it is overwritten, and what cannot be kept aside is not overwritten. The check and
// the write hold the file's FileUpdateLock, as other writers of the file do.
template <class T>
class FileStorage final : public SharedStorage<T> {
public:
    using Steady = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds writeInterval{1000};

    FileStorage(std::filesystem::path file, T defaultValue, FileCoding<T> coding)
        : SharedStorage<T>(file.string(), std::move(defaultValue)), file_(std::move(file)), coding_(std::move(coding)) {
        try {
            const auto current = identity();
            if (auto bytes = AtomicFile::read(file_)) {
                if (auto decoded = coding_.decode(*bytes)) {
                    this->initialize(std::move(*decoded));
                    lastWritten_ = std::move(*bytes);
                    knownIdentity_ = current;
                } else {
                    unreadable("is not in the expected form");
                }
            }
        } catch (const std::exception& error) {
            unreadable(error.what());
        }
    }

    ~FileStorage() override {
        // The watch goes first: its thread may be inside `reload` until it is joined.
        watch_.reset();
        if (writer_.joinable()) {
            writer_.request_stop();
            wake_.notify_all();
            writer_.join();
        }
        writePending();
        SharedRegistry::instance().unregisterFlush(this);
    }

    // Starts the writer and the watch; called once the storage is shared.
    void start() {
        std::weak_ptr<SharedStorage<T>> weak = this->shared_from_this();
        auto self = [weak] { return std::static_pointer_cast<FileStorage>(weak.lock()); };
        SharedRegistry::instance().registerFlush(this, [self] {
            if (auto storage = self()) storage->flush();
        });
        writer_ = std::jthread([this](std::stop_token stop) { writerLoop(stop); });
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        // An empty name means the kernel dropped events: look at the file again.
        watch_ = std::make_unique<FolderWatch>(file_.parent_path(),
                                               [this, name = file_.filename().string()](const std::string& entry) {
                                                   if (entry.empty() || entry == name) reload();
                                               });
    }

    // Writes a pending change now.
    void flush() { writePending(); }

    const std::filesystem::path& file() const { return file_; }
    std::size_t writeCount() const {
        std::lock_guard lock(writeMutex_);
        return writes_;
    }

protected:
    void store(const T&) override {
        {
            std::lock_guard lock(stateMutex_);
            pending_ = true;
        }
        wake_.notify_all();
    }

private:
    void unreadable(const std::string& why) {
        std::fprintf(stderr, "tavlen: cannot read %s: %s\n", file_.c_str(), why.c_str());
    }

    void writerLoop(std::stop_token stop) {
        std::unique_lock lock(stateMutex_);
        while (!stop.stop_requested()) {
            wake_.wait(lock, stop, [&] { return pending_; });
            if (stop.stop_requested()) return;
            const auto earliest = lastWrite_ + writeInterval;
            if (Steady::now() < earliest) {
                wake_.wait_until(lock, stop, earliest, [] { return false; });
                continue;
            }
            lock.unlock();
            writePending();
            lock.lock();
        }
    }

    void writePending() {
        std::lock_guard writing(writeMutex_);
        {
            std::lock_guard lock(stateMutex_);
            if (!pending_) return;
            pending_ = false;
            lastWrite_ = Steady::now();
        }
        try {
            std::string bytes = coding_.encode(*this->current());
            // Another process's read-modify-write must not land between the check and the
            // rename: it would be replaced unseen.
            const FileUpdateLock updating(file_);
            if (!clearTheWay()) {
                std::fprintf(stderr, "tavlen: did not write %s, so as not to lose what is there\n", file_.c_str());
                // The change stays pending: a later attempt may find the way clear.
                std::lock_guard lock(stateMutex_);
                pending_ = true;
                return;
            }
            ReplacedFile::write(file_, bytes, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            lastWritten_ = std::move(bytes);
            knownIdentity_ = identity();
            ++writes_;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavlen: cannot write %s: %s\n", file_.c_str(), error.what());
        }
    }

    // True when the file may be replaced: it is gone, or it is the version last written
    // or taken over here, or whatever else was there has been kept aside. Another
    // program's write may land just before ours, before the watch has seen it; without
    // this check ours would replace it unseen. Called with writeMutex_ held.
    bool clearTheWay() {
        const auto current = identity();
        if (!current || current == knownIdentity_) return true;
        std::optional<std::string> bytes;
        bool unreadable = false;
        try {
            bytes = AtomicFile::read(file_);
        } catch (const std::exception&) {
            unreadable = true;
        }
        if (!unreadable && (!bytes || *bytes == lastWritten_)) {
            knownIdentity_ = current;
            return true;
        }
        const bool readable = !unreadable && coding_.decode(*bytes);
        const auto kept = readable ? keepFileAside(file_, "conflict", "was changed by another program at the same time")
                                   : keepUnreadableFileAside(file_);
        // Nothing at the end of a dangling link either: the write creates it there.
        std::error_code ignored;
        return kept || std::filesystem::status(file_, ignored).type() == std::filesystem::file_type::not_found;
    }

    // Takes over what another process wrote; our own writes are recognised by their bytes.
    // An unreadable file is left as it is; the next write keeps it aside.
    void reload() {
        std::lock_guard writing(writeMutex_);
        // The version held here, still in place: nothing to read.
        const auto current = identity();
        if (current && current == knownIdentity_) return;
        std::optional<std::string> bytes;
        try {
            bytes = AtomicFile::read(file_);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavlen: cannot read %s: %s\n", file_.c_str(), error.what());
            return;
        }
        if (!bytes) return;
        if (*bytes == lastWritten_) {
            knownIdentity_ = current;
            return;
        }
        if (auto decoded = coding_.decode(*bytes)) {
            lastWritten_ = std::move(*bytes);
            knownIdentity_ = current;
            this->adopt(std::move(*decoded));
        } else {
            std::fprintf(stderr, "tavlen: %s was changed into a form that cannot be read\n", file_.c_str());
        }
    }

    std::optional<FileIdentity> identity() const { return FileIdentity::of(file_); }

    std::filesystem::path file_;
    FileCoding<T> coding_;

    std::mutex stateMutex_;
    std::condition_variable_any wake_;
    bool pending_ = false;
    Steady::time_point lastWrite_{};

    // The version of the file this storage holds: last written here or taken over.
    mutable std::mutex writeMutex_;
    std::string lastWritten_;
    std::optional<FileIdentity> knownIdentity_;
    std::size_t writes_ = 0;

    std::jthread writer_;
    std::unique_ptr<FolderWatch> watch_;
};

// The process's one value for the file at `path`.
template <class T>
Shared<T> sharedFile(const std::filesystem::path& path, T defaultValue, FileCoding<T> coding) {
    const auto key = "file:" + std::filesystem::absolute(path).lexically_normal().string();
    auto storage = SharedRegistry::instance().template obtain<SharedStorage<T>>(
        key, [&]() -> std::shared_ptr<SharedStorage<T>> {
            auto created = std::make_shared<FileStorage<T>>(path, std::move(defaultValue), std::move(coding));
            created->start();
            return created;
        });
    return Shared<T>(std::move(storage));
}

// Writes every shared file's pending change now: called when the application quits.
inline void flushSharedFiles() { SharedRegistry::instance().flushAll(); }

}  // namespace tavlen
