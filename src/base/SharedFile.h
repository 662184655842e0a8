#pragma once

#include "base/AtomicFile.h"
#include "base/FileIdentity.h"
#include "base/FolderWatch.h"
#include "base/KeepAside.h"
#include "base/Merged.h"
#include "base/ReplacedFile.h"
#include "base/Shared.h"
#include "base/SharedRegistry.h"
#include "base/WriteSchedule.h"
#include "base/WriteUnderUpdateLock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tavlen {

// How a file's bytes map to its value, and how two versions of the value meet.
template <class T>
struct FileCoding {
    std::function<std::string(const T&)> encode;
    // None when the bytes are not a valid form of the value.
    std::function<std::optional<T>(std::string_view)> decode;
    // The three-way merge of a version another program wrote (`theirs`) with the value
    // here (`ours`), both made from `base`. Without it the value is merged whole.
    std::function<Merged<T>(const T& base, const T& ours, const T& theirs, MergeSide preferred)> merge = {};
    // What the user calls the file, when it cannot be written (UnsavedFiles).
    std::string label = "ファイル";
};

// A shared value bound to a JSON file. A change is written at once and then at most
// once per write interval, a second unless a test says otherwise, atomically, creating the
// folder, from a thread of its own (WriteSchedule). A write that fails keeps the changes
// and is tried again after a growing delay, the file being listed in UnsavedFiles until a
// write succeeds; `writeNow` writes at once and says whether it could. Writes by other
// processes are taken over through a watch of the folder.
//
// Concurrency rule: no change made here is lost to a version of the file another program
// wrote. The value here is the file's version this storage last wrote or took over (its
// base) plus the changes made since. Taking over another version merges it three ways
// with the value against the base: each side's changes are kept, and where both changed
// one part differently the change made later wins (ours: the last change here; theirs:
// the file's time) and the losing side's whole version is kept beside the file as a
// conflict copy; what is left of ours is written next. The watch takes over without the
// file's lock (writes replace the file whole, so a read sees one version); a write holds
// the file's FileUpdateLock, as every writer of the file does, from taking over what is
// on disk to the rename, so that no write lands between unseen; without it nothing is
// written (writeUnderUpdateLock). A file that cannot be read is kept aside before it is
// replaced, and is not replaced while it cannot be.
// The file's lock is had before writeMutex_, which orders the writer, flush and the watch,
// and the schedule's counting lock last; the value's own lock is never held over file work
// or a merge, and the schedule's never over a write, so a thread that changes the value
// never waits for either.
template <class T>
class FileStorage final : public SharedStorage<T> {
public:
    FileStorage(std::filesystem::path file, T defaultValue, FileCoding<T> coding,
                std::chrono::milliseconds writeInterval = std::chrono::seconds(1))
        : SharedStorage<T>(file.string(), std::move(defaultValue)),
          file_(std::move(file)),
          coding_(std::move(coding)),
          schedule_(coding_.label, file_, writeInterval) {
        if (!coding_.merge) coding_.merge = Merged<T>::whole;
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
        base_ = this->current();
    }

    ~FileStorage() override {
        // The watch goes first: its thread may be inside `reload` until it is joined.
        watch_.reset();
        schedule_.stop();
        // After a quit's bounded flush, one more try at most: a file another program keeps
        // locked must not hold the process past its quit.
        writePending(lastWriteBy());
        SharedRegistry::instance().unregisterFlush(this);
    }

    // Starts the writer and the watch; called once the storage is shared.
    void start() {
        std::weak_ptr<SharedStorage<T>> weak = this->shared_from_this();
        auto self = [weak] { return std::static_pointer_cast<FileStorage>(weak.lock()); };
        SharedRegistry::instance().registerFlush(this, [self](SharedRegistry::Deadline deadline) {
            if (auto storage = self()) storage->flush(deadline);
        });
        schedule_.start([this](std::stop_token stop) { writePending(SharedRegistry::Deadline::max(), stop); });
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        // An empty name means the kernel dropped events: look at the file again.
        watch_ = std::make_unique<FolderWatch>(file_.parent_path(),
                                               [this, name = file_.filename().string()](const std::string& entry) {
                                                   if (entry.empty() || entry == name) reload();
                                               });
    }

    // Takes over the version on disk and writes a pending change now, so that the value
    // and the file agree when it returns (unless a writer came meanwhile): the watch may
    // not have seen the last version yet. Waits for another writer of the file until
    // `deadline` at most: a change that cannot be written by then stays pending, and says so.
    void flush(SharedRegistry::Deadline deadline = SharedRegistry::Deadline::max()) {
        {
            std::lock_guard lock(stateMutex_);
            lastWriteBy_ = std::min(lastWriteBy_, deadline);
        }
        reload();
        writePending(deadline);
    }

    // Writes the changes made so far now, on the calling thread; the wait for another
    // writer ends once `stop` is requested, the changes staying pending.
    std::optional<std::string> writeNow(SharedRegistry::Deadline deadline, std::stop_token stop) override {
        const auto change = schedule_.lastChange();
        writePending(deadline, std::move(stop));
        return schedule_.unsaved(change, deadline);
    }

    const std::filesystem::path& file() const { return file_; }
    std::size_t writeCount() const {
        std::lock_guard lock(writeMutex_);
        return writes_;
    }
    std::size_t failedWriteCount() const { return schedule_.failedWrites(); }

protected:
    void store(const T&) override {
        {
            std::lock_guard lock(stateMutex_);
            changedAt_ = FileIdentity::clockNanoseconds();
        }
        schedule_.changed();
    }

private:
    enum class Found { taken, unreadable };

    SharedRegistry::Deadline lastWriteBy() {
        std::lock_guard lock(stateMutex_);
        return lastWriteBy_;
    }

    void unreadable(const std::string& why) {
        std::fprintf(stderr, "tavlen: cannot read %s: %s\n", file_.c_str(), why.c_str());
    }

    // As every writer of the file (writeUnderUpdateLock): the file's lock is had before
    // writeMutex_, so the watch never waits for another writer, and a write in progress holds
    // it, so a flush that comes meanwhile waits for it. The writer thread's wait ends when it
    // is stopped, the change staying pending.
    void writePending(SharedRegistry::Deadline deadline = SharedRegistry::Deadline::max(), std::stop_token stop = {}) {
        writeUnderUpdateLock(file_, schedule_, writeMutex_, deadline, stop, [this]() -> std::optional<std::string> {
            if (takeOver() == Found::unreadable && !keepUnreadableAside()) {
                // A later attempt may find the way clear.
                return "it cannot be read and cannot be kept aside, so as not to lose what is there";
            }
            const auto ours = this->current();
            const auto onDisk = identity();
            // Unless the file holds it already.
            if (!onDisk || onDisk != knownIdentity_ || !same(ours, base_)) {
                std::string bytes = coding_.encode(*ours);
                knownIdentity_ = ReplacedFile::write(
                    file_, bytes, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
                base_ = ours;
                lastWritten_ = std::move(bytes);
                ++writes_;
            }
            return std::nullopt;
        });
    }

    // Takes over the version on disk when it is not the one held here, merging it with
    // the changes made here since (see the concurrency rule). Our own writes are
    // recognised by their bytes. A file that is gone leaves the value as it is; one that
    // cannot be read is left as it is and reported. Called with writeMutex_ held.
    Found takeOver() {
        const auto current = identity();
        if (!current || current == knownIdentity_) return Found::taken;
        std::optional<std::string> bytes;
        std::optional<T> decoded;
        try {
            bytes = AtomicFile::read(file_);
            if (bytes && *bytes != lastWritten_) decoded = coding_.decode(*bytes);
        } catch (const std::exception&) {
            return Found::unreadable;
        }
        if (!bytes) return Found::taken;
        if (*bytes != lastWritten_) {
            if (!decoded) return Found::unreadable;
            takeOverVersion(std::make_shared<const T>(std::move(*decoded)), *bytes, current->modifiedNanoseconds);
        }
        lastWritten_ = std::move(*bytes);
        knownIdentity_ = current;
        return Found::taken;
    }

    // Makes `theirs` the base, with the changes made here since the old base merged into it.
    void takeOverVersion(std::shared_ptr<const T> theirs, const std::string& theirBytes, std::int64_t writtenAt) {
        MergeSide preferred;
        {
            std::lock_guard lock(stateMutex_);
            preferred = changedAt_ >= writtenAt ? MergeSide::ours : MergeSide::theirs;
        }
        for (;;) {
            const auto ours = this->current();
            if (same(ours, base_)) {
                if (this->adoptIfCurrent(ours, theirs)) break;
                continue;
            }
            auto merged = coding_.merge(*base_, *ours, *theirs, preferred);
            auto next = std::make_shared<const T>(std::move(merged.value));
            if (!(*next == *ours) && !this->adoptIfCurrent(ours, next)) continue;  // changed meanwhile: again
            if (merged.conflict) keepLoserAside(preferred, *ours, theirBytes);
            break;
        }
        base_ = std::move(theirs);
    }

    // Keeps the version that lost a conflict beside the file.
    void keepLoserAside(MergeSide preferred, const T& ours, const std::string& theirBytes) {
        try {
            if (preferred == MergeSide::ours) {
                keepCopyAside(file_, theirBytes, "conflict", "written by another program lost to a later change");
            } else {
                keepCopyAside(file_, coding_.encode(ours), "conflict",
                              "held here lost to a later change by another program");
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavlen: a version of %s that lost a conflict cannot be kept: %s\n", file_.c_str(),
                         error.what());
        }
    }

    // Keeps a file that cannot be read aside; true when the way is clear for a write.
    bool keepUnreadableAside() {
        const auto kept = keepUnreadableFileAside(file_);
        // Nothing at the end of a dangling link either: the write creates it there.
        std::error_code ignored;
        return kept || std::filesystem::status(file_, ignored).type() == std::filesystem::file_type::not_found;
    }

    // Takes over what another process wrote. An unreadable file is left as it is; the next
    // write keeps it aside.
    void reload() {
        std::lock_guard writing(writeMutex_);
        if (takeOver() == Found::unreadable) {
            std::fprintf(stderr, "tavlen: %s was changed into a form that cannot be read\n", file_.c_str());
        }
        // What is left of ours goes to the file with the next write.
        if (!same(this->current(), base_)) schedule_.changed();
    }

    std::optional<FileIdentity> identity() const { return FileIdentity::of(file_); }

    // Values are immutable once made: one held twice needs no comparison.
    static bool same(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
        return a == b || *a == *b;
    }

    std::filesystem::path file_;
    FileCoding<T> coding_;
    // Counts the changes made (and what is left of ours after a merge) and runs the writer.
    WriteSchedule schedule_;

    std::mutex stateMutex_;
    // When the value was last changed here, by the file system's clock.
    std::int64_t changedAt_ = 0;
    // The earliest bound a flush was given (a quit's): the last try at the end keeps to it.
    SharedRegistry::Deadline lastWriteBy_ = SharedRegistry::Deadline::max();

    // The version of the file this storage holds (last written here or taken over): its
    // value, its bytes and its identity.
    mutable std::mutex writeMutex_;
    std::shared_ptr<const T> base_;
    std::string lastWritten_;
    std::optional<FileIdentity> knownIdentity_;
    std::size_t writes_ = 0;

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

// Writes every shared file's pending change now, waiting for other writers of the files
// until `deadline` at most: called when the application quits.
inline void flushSharedFiles(SharedRegistry::Deadline deadline = SharedRegistry::Deadline::max()) {
    SharedRegistry::instance().flushAll(deadline);
}

}  // namespace tavlen
