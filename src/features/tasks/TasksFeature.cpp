/*
 * Reduces the task actions against the shared task list and archive, changing either one only
 * inside its withLock call. reduce hands each action to its matching on overload; most of them
 * change state and return no effect. The note-linking actions return run effects that call the
 * note client on another thread and send a follow-up action back: SyncWithObsidian leads to
 * SyncFinished, WriteToObsidian to ObsidianWriteSucceeded, and LinkFileTapped to FileLinked and
 * then a sync. A focus switch takes two steps: PrepareTaskSwitch parks a PendingSwitch, then
 * ConfirmTaskSwitch or CancelTaskSwitch settles it.
 */
#include "features/tasks/TasksFeature.h"

#include "base/ChangeSharedElement.h"
#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/LocalCalendar.h"
#include "base/StandardDependencies.h"
#include "clients/ObsidianClient.h"
#include "model/PreferenceKeys.h"
#include "storage/TaskFiles.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <unordered_set>
#include <vector>

namespace tavlen {
namespace {

using TasksAction = TasksFeature::Action;
using TasksEffect = Effect<TasksAction>;

// One line on standard output: the prefix and the error's description.
void reportFailure(const char* prefix) {
    // Must be called inside a catch handler: the bare throw rethrows the exception being handled
    // so that its type can be tested, and with none in flight it calls std::terminate.
    std::string description = "unknown error";
    try {
        throw;
    } catch (const std::exception& error) {
        description = error.what();
    } catch (...) {
    }
    // Written with fwrite and flushed at once, so the line is out before the effect's thread goes
    // on.
    const std::string line = prefix + description + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Returns a copy of the task from one snapshot of the list, so an effect that captures it works on
// a value that later changes to the shared list do not touch.
std::optional<TavlenTask> findTask(const Shared<TaskCollection>& tasks, const Uuid& id) {
    const auto current = tasks.current();
    if (const auto* found = current->find(id)) return *found;
    return std::nullopt;
}

// Progress maps to status by range: 1 or more is completed, anything above 0 is in progress, and 0
// or less is not started; for example 0.5 gives inProgress, 1.2 gives completed and -0.1 gives
// notStarted.
TaskStatus statusForProgress(double progress) {
    if (progress >= 1) return TaskStatus::completed;
    if (progress > 0) return TaskStatus::inProgress;
    return TaskStatus::notStarted;
}

// The memo as it is appended to the notes of the task being left.
std::string memoStamp(const std::string& memo) {
    // The time is formatted to the minute in the calendar from the dependencies; the leading
    // newline puts the bracketed stamp and the memo on a line of their own below the existing
    // notes.
    const Date now = dependency<NowKey>()();
    return "\n[" + DateFormat::format(now, DateFormat::Pattern::dayMinute, dependency<CalendarKey>()()) + "] " + memo;
}

}  // namespace

// Takes the source from the current dependencies, so a State must be built where those
// dependencies are set.
TasksFeature::State::State() : State(dependency<SharedValueSource>()) {}

TasksFeature::State::State(const SharedValueSource& source)
    : tasks(TaskFiles::tasks(source)),
      archivedTasks(TaskFiles::archivedTasks(source)),
      obsidianVaultPath(source.preference(PreferenceKeys::obsidianVaultPath)) {}

Effect<TasksAction> TasksFeature::reduce(State& state, const TasksAction& action) {
    // std::visit picks the on overload that matches the action's alternative, so an action added
    // to the variant needs an overload here or this does not compile.
    return std::visit([&](const auto& a) { return on(state, a); }, action);
}

TasksEffect TasksFeature::on(State& state, const AddTask& action) {
    TavlenTask task;
    // The identifier comes from the UUID dependency; every field not set below keeps its
    // default-constructed value.
    task.id = dependency<UuidKey>()();
    task.title = action.title;
    task.type = action.type;
    task.notes = action.notes;
    // Appended under the lock, so the task lands at the end of whatever the list holds at that
    // moment, including what other writers changed.
    state.tasks.withLock([&](TaskCollection& list) { list.append(task); });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const DeleteTask& action) {
    state.tasks.withLock([&](TaskCollection& list) { list.remove(action.id); });
    // The focus is dropped only when it pointed at the deleted task; a pending switch that names
    // the task is left untouched.
    if (state.currentFocusedTaskID == action.id) state.currentFocusedTaskID.reset();
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const ToggleTaskCompletion& action) {
    // Un-completing sets inProgress with progress 0 rather than the progress the task had before,
    // and clears completedAt so that archiving no longer selects the task.
    changeSharedElement(state.tasks, action.id, [](TavlenTask& task) {
        if (task.status == TaskStatus::completed) {
            task.status = TaskStatus::inProgress;
            task.progress = 0;
            task.completedAt.reset();
        } else {
            task.status = TaskStatus::completed;
            task.progress = 1;
            task.completedAt = dependency<NowKey>()();
        }
    });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const SetFocusedTask& action) {
    state.currentFocusedTaskID = action.id;
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const UpdateTask& action) {
    // The result of changeSharedElement is the changed task, and nothing when the identifier is
    // absent; its linked path and the vault setting decide whether the edit goes on to the note.
    const auto changed = changeSharedElement(state.tasks, action.id, [&](TavlenTask& task) {
        task.title = action.title;
        task.notes = action.notes;
    });
    // No write when the task is gone, has no linked note or no vault is chosen; otherwise the
    // write goes out as its own action, which reads the list again after this edit.
    if (!changed || !changed->obsidianPath || state.obsidianVaultPath.get().empty()) return TasksEffect::none();
    return TasksEffect::send(WriteToObsidian{action.id});
}

TasksEffect TasksFeature::on(State& state, const UpdateTaskFocusDuration& action) {
    // An empty duration clears the task's own length.
    changeSharedElement(state.tasks, action.id,
                        [&](TavlenTask& task) { task.customFocusDurationMin = action.duration; });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const UpdateProgress& action) {
    // NaN or an infinity cannot be written to the task file, which would then keep no change at all.
    if (!std::isfinite(action.progress)) return TasksEffect::none();
    // Read outside the mutation; it is used only when the task newly reaches completion.
    const Date now = dependency<NowKey>()();
    changeSharedElement(state.tasks, action.id, [&](TavlenTask& task) {
        const bool wasCompleted = task.status == TaskStatus::completed;
        task.progress = action.progress;
        task.status = statusForProgress(action.progress);
        // Completed tasks are archived by their completion time: reaching 100 % sets it,
        // leaving completed clears it.
        if (task.status == TaskStatus::completed && !wasCompleted) task.completedAt = now;
        if (task.status != TaskStatus::completed) task.completedAt.reset();
    });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State&, const OpenInObsidian& action) {
    // Only the client and the note name are captured, and the effect sends no action back.
    return TasksEffect::run([client = dependency<ObsidianClient>(), name = action.noteName](const Send<TasksAction>&) {
        client.openNote(name);
    });
}

TasksEffect TasksFeature::on(State& state, const SyncWithObsidian& action) {
    // Without a vault there is nothing to read; the search would walk the working folder.
    if (action.vaultPath.empty()) return TasksEffect::none();
    // The task is copied now, and the effect works on this copy, so an edit made while the note is
    // being read is not seen by it.
    const auto task = findTask(state.tasks, action.id);
    if (!task) return TasksEffect::none();
    return TasksEffect::run([client = dependency<ObsidianClient>(), vault = std::filesystem::path(action.vaultPath),
                             task = *task](const Send<TasksAction>& send) {
        try {
            std::string path;
            // The note is looked up in this order: the linked path, then a note found by title in
            // the vault, then a path guessed from the title; an unlinked task titled Plan with no
            // match reads Plan.md.
            if (task.obsidianPath) {
                path = *task.obsidianPath;
            } else if (auto found = client.findNote(vault, task.title)) {
                path = std::move(*found);
            } else {
                path = task.title + ".md";
            }
            auto notes = client.readNote(vault, path);
            // The result comes back as an action, so the list is changed by the reducer and not by
            // this thread.
            send(SyncFinished{task.id, std::move(notes), std::move(path)});
        } catch (...) {
            // Any failure, an unreadable guessed path included, only prints a line: no action is
            // sent and the task stays as it was.
            reportFailure("Sync failed: ");
        }
    });
}

TasksEffect TasksFeature::on(State& state, const SyncFinished& action) {
    state.tasks.withLock([&](TaskCollection& list) {
        list.mutate(action.id, [&](TavlenTask& task) {
            // Notes and last known content get the same text, which is the base the next merged
            // write is given.
            task.notes = action.notes;
            task.obsidianPath = action.path;
            task.obsidianLastKnownContent = action.notes;
        });
    });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const WriteToObsidian& action) {
    // Path, notes and last known content are read from the current list, so a write sent right
    // after an edit carries that edit.
    const auto task = findTask(state.tasks, action.id);
    const auto vaultPath = state.obsidianVaultPath.get();
    if (!task || !task->obsidianPath || vaultPath.empty()) return TasksEffect::none();
    return TasksEffect::run([client = dependency<ObsidianClient>(), vault = std::filesystem::path(vaultPath),
                             path = *task->obsidianPath, notes = task->notes,
                             lastKnown = task->obsidianLastKnownContent,
                             id = action.id](const Send<TasksAction>& send) {
        try {
            // The last synced content goes to the client beside the new notes; on success those
            // notes become the new last known content.
            client.writeNoteWithMerge(vault, path, notes, lastKnown);
            send(ObsidianWriteSucceeded{id, notes});
        } catch (...) {
            // On failure no action is sent, so the last known content stays as before and the next
            // write is given the same base.
            reportFailure("Failed auto-save to Obsidian: ");
        }
    });
}

TasksEffect TasksFeature::on(State& state, const ObsidianWriteSucceeded& action) {
    state.tasks.withLock([&](TaskCollection& list) {
        list.mutate(action.id, [&](TavlenTask& task) { task.obsidianLastKnownContent = action.content; });
    });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State&, const LinkFileTapped& action) {
    // With no vault there is nothing to pick from.
    if (action.vaultPath.empty()) return TasksEffect::none();
    return TasksEffect::run([client = dependency<ObsidianClient>(), vault = std::filesystem::path(action.vaultPath),
                             id = action.id](const Send<TasksAction>& send) {
        try {
            // The pick runs on the effect's thread, and its answer comes back as FileLinked.
            auto path = client.pickNote(vault);
            send(FileLinked{id, std::move(path)});
        } catch (...) {
            reportFailure("Failed to pick note: ");
        }
    });
}

TasksEffect TasksFeature::on(State& state, const FileLinked& action) {
    state.tasks.withLock([&](TaskCollection& list) {
        list.mutate(action.id, [&](TavlenTask& task) { task.obsidianPath = action.path; });
    });
    // The link is followed at once by a sync that reads the note into the task, using the vault
    // setting as it is now, not the one the pick started with.
    return TasksEffect::send(SyncWithObsidian{action.id, state.obsidianVaultPath.get()});
}

TasksEffect TasksFeature::on(State& state, const PrepareTaskSwitch& action) {
    // With nothing focused there is no task to write a memo for, so the new task is focused
    // directly without a pending switch.
    if (!state.currentFocusedTaskID) {
        state.currentFocusedTaskID = action.newTaskID;
        return TasksEffect::none();
    }
    // Choosing the focused task again does nothing. An empty newTaskID does not match a set focus,
    // so it parks a switch to no task.
    if (action.newTaskID == state.currentFocusedTaskID) return TasksEffect::none();
    state.pendingSwitch = PendingSwitch{*state.currentFocusedTaskID, action.newTaskID};
    // Each new switch starts with an empty memo, and a second prepare replaces the pending one.
    state.switchMemo.clear();
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const ConfirmTaskSwitch& action) {
    if (!state.pendingSwitch) return TasksEffect::none();
    // Copied before the reset, so the steps below still have it while the state already shows no
    // pending switch.
    const PendingSwitch pending = *state.pendingSwitch;
    state.pendingSwitch.reset();
    state.switchMemo.clear();
    // An empty memo leaves the notes untouched and moves the focus at once.
    if (!action.memo.empty()) {
        const auto stamp = memoStamp(action.memo);
        const auto left =
            changeSharedElement(state.tasks, pending.previousID, [&](TavlenTask& task) { task.notes += stamp; });
        // In this case the focus stays on the left task until the run effect sends SetFocusedTask;
        // the write action is sent first and reads the notes with the memo in them.
        if (left && left->obsidianPath && !state.obsidianVaultPath.get().empty()) {
            // The memo is on its way to the note before the focus leaves the task.
            return TasksEffect::concatenate(TasksEffect::send(WriteToObsidian{pending.previousID}),
                                            TasksEffect::run([newID = pending.newID](const Send<TasksAction>& send) {
                                                send(SetFocusedTask{newID});
                                            }));
        }
    }
    // Without a memo, or for a task with no note to write to, the focus moves within this reduce.
    state.currentFocusedTaskID = pending.newID;
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const CancelTaskSwitch&) {
    state.pendingSwitch.reset();
    state.switchMemo.clear();
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const SetFilter& action) {
    state.taskFilter = action.filter;
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const ArchiveOldCompletedTasks&) {
    // The cutoff is seven days before now in the dependency calendar; run on the 10th at noon, it
    // archives a task completed on the 3rd at 11:00 but keeps one completed at 13:00.
    const Date cutoff = dependency<CalendarKey>()().addingDays(dependency<NowKey>()(), -7);
    std::vector<TavlenTask> selected;
    state.tasks.withLock([&](TaskCollection& list) {
        selected.clear();
        std::unordered_set<Uuid> ids;
        for (const auto& task : list) {
            // A completed task with no completedAt is never archived, and the strict comparison
            // keeps one completed exactly at the cutoff.
            if (task.status == TaskStatus::completed && task.completedAt && *task.completedAt < cutoff) {
                selected.push_back(task);
                ids.insert(task.id);
            }
        }
        // Removal uses the identifiers gathered in the same locked pass, so the version taken out
        // of the list is the one that goes to the archive.
        list.removeAll([&](const TavlenTask& task) { return ids.count(task.id) != 0; });
    });
    // A task the archive already holds (another process wrote both files) replaces that copy
    // instead of being lost from both.
    state.archivedTasks.withLock([&](TaskCollection& archive) {
        for (const auto& task : selected) archive.upsert(task);
    });
    return TasksEffect::none();
}

TasksEffect TasksFeature::on(State& state, const RestoreTask& action) {
    // Taken out as the archive holds it under the lock: a copy read before would lose what
    // another writer changed in the archived task meanwhile.
    std::optional<TavlenTask> restored;
    state.archivedTasks.withLock([&](TaskCollection& archive) { restored = archive.remove(action.id); });
    // An identifier that is not in the archive changes nothing.
    if (!restored) return TasksEffect::none();
    // The task comes back in progress at 0 with no completion time, whatever its progress was, so
    // the next archive pass does not move it back.
    restored->status = TaskStatus::inProgress;
    restored->progress = 0;
    restored->completedAt.reset();
    // Should the list hold the identifier already, the restored copy replaces it rather than vanish.
    state.tasks.withLock([&](TaskCollection& list) { list.upsert(*restored); });
    return TasksEffect::none();
}

}  // namespace tavlen
