#pragma once

#include "base/Effect.h"
#include "base/Shared.h"
#include "base/SharedValueSource.h"
#include "base/Uuid.h"
#include "features/tasks/TaskFilter.h"
#include "model/TaskCollection.h"
#include "model/TaskType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tavlen {

// The task list: adding, editing, completing and archiving tasks, moving the focus with a
// progress memo, and keeping linked tasks in step with their notes in the vault.
//
// The list and the archive are the shared values of the task files, which other writers
// (the assistant's tools, the MCP server process) change too; the reducer keeps no copy of
// them between actions and changes them only by locked mutations.
class TasksFeature {
public:
    // A focus switch waiting for the progress memo of the task being left.
    struct PendingSwitch {
        Uuid previousID;
        std::optional<Uuid> newID;
        bool operator==(const PendingSwitch&) const = default;
    };

    struct State {
        // Binds the two task files and the vault setting in the current dependencies' source.
        State();
        explicit State(const SharedValueSource& source);

        Shared<TaskCollection> tasks;
        Shared<TaskCollection> archivedTasks;
        std::optional<Uuid> currentFocusedTaskID;
        TaskFilter taskFilter = TaskFilter::active;
        Shared<std::string> obsidianVaultPath;  // "" while no vault is chosen
        std::optional<PendingSwitch> pendingSwitch;
        std::string switchMemo;

        bool operator==(const State&) const = default;
    };

    struct AddTask {
        std::string title;
        TaskType type = TaskType::todo;
        std::string notes;
        bool operator==(const AddTask&) const = default;
    };
    struct DeleteTask {
        Uuid id;
        bool operator==(const DeleteTask&) const = default;
    };
    struct ToggleTaskCompletion {
        Uuid id;
        bool operator==(const ToggleTaskCompletion&) const = default;
    };
    struct SetFocusedTask {
        std::optional<Uuid> id;
        bool operator==(const SetFocusedTask&) const = default;
    };
    struct UpdateTask {
        Uuid id;
        std::string title;
        std::string notes;
        bool operator==(const UpdateTask&) const = default;
    };
    struct UpdateTaskFocusDuration {
        Uuid id;
        std::optional<std::int64_t> duration;  // whole minutes
        bool operator==(const UpdateTaskFocusDuration&) const = default;
    };
    struct UpdateProgress {
        Uuid id;
        double progress = 0;
        bool operator==(const UpdateProgress&) const = default;
    };
    struct OpenInObsidian {
        std::string noteName;
        bool operator==(const OpenInObsidian&) const = default;
    };
    struct SyncWithObsidian {
        Uuid id;
        std::string vaultPath;
        bool operator==(const SyncWithObsidian&) const = default;
    };
    struct SyncFinished {
        Uuid id;
        std::string notes;
        std::string path;
        bool operator==(const SyncFinished&) const = default;
    };
    struct WriteToObsidian {
        Uuid id;
        bool operator==(const WriteToObsidian&) const = default;
    };
    struct ObsidianWriteSucceeded {
        Uuid id;
        std::string content;
        bool operator==(const ObsidianWriteSucceeded&) const = default;
    };
    struct LinkFileTapped {
        Uuid id;
        std::string vaultPath;
        bool operator==(const LinkFileTapped&) const = default;
    };
    struct FileLinked {
        Uuid id;
        std::string path;
        bool operator==(const FileLinked&) const = default;
    };
    struct PrepareTaskSwitch {
        std::optional<Uuid> newTaskID;
        bool operator==(const PrepareTaskSwitch&) const = default;
    };
    struct ConfirmTaskSwitch {
        std::string memo;
        bool operator==(const ConfirmTaskSwitch&) const = default;
    };
    struct CancelTaskSwitch {
        bool operator==(const CancelTaskSwitch&) const = default;
    };
    struct SetFilter {
        TaskFilter filter = TaskFilter::active;
        bool operator==(const SetFilter&) const = default;
    };
    struct ArchiveOldCompletedTasks {
        bool operator==(const ArchiveOldCompletedTasks&) const = default;
    };
    struct RestoreTask {
        Uuid id;
        bool operator==(const RestoreTask&) const = default;
    };

    using Action = std::variant<AddTask, DeleteTask, ToggleTaskCompletion, SetFocusedTask, UpdateTask,
                                UpdateTaskFocusDuration, UpdateProgress, OpenInObsidian, SyncWithObsidian, SyncFinished,
                                WriteToObsidian, ObsidianWriteSucceeded, LinkFileTapped, FileLinked, PrepareTaskSwitch,
                                ConfirmTaskSwitch, CancelTaskSwitch, SetFilter, ArchiveOldCompletedTasks, RestoreTask>;

    // Resolves the UUID generator, the wall clock and the note client while reducing.
    Effect<Action> reduce(State& state, const Action& action);

private:
    using Result = Effect<Action>;

    Result on(State&, const AddTask&);
    Result on(State&, const DeleteTask&);
    Result on(State&, const ToggleTaskCompletion&);
    Result on(State&, const SetFocusedTask&);
    Result on(State&, const UpdateTask&);
    Result on(State&, const UpdateTaskFocusDuration&);
    Result on(State&, const UpdateProgress&);
    Result on(State&, const OpenInObsidian&);
    Result on(State&, const SyncWithObsidian&);
    Result on(State&, const SyncFinished&);
    Result on(State&, const WriteToObsidian&);
    Result on(State&, const ObsidianWriteSucceeded&);
    Result on(State&, const LinkFileTapped&);
    Result on(State&, const FileLinked&);
    Result on(State&, const PrepareTaskSwitch&);
    Result on(State&, const ConfirmTaskSwitch&);
    Result on(State&, const CancelTaskSwitch&);
    Result on(State&, const SetFilter&);
    Result on(State&, const ArchiveOldCompletedTasks&);
    Result on(State&, const RestoreTask&);
};

}  // namespace tavlen
