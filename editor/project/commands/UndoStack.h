#pragma once

#include <cstdint>
#include <memory>

#include "editor/project/PlaybackChangeSet.h"
#include "editor/project/commands/EditCommand.h"
#include "framework/core/CommandStack.h"

namespace kvr::project {

// The project's undo history: every command is wrapped so that each apply, undo and redo adds what it
// changed for playback to pendingChanges.
class UndoStack : public vy::CommandStack<Project> {
public:
    class TrackedCommand : public ProjectCommand {
    public:
        TrackedCommand(ProjectCommandPtr command, UndoStack* owner);

        const std::wstring& Label() const override { return command_->Label(); }
        bool Apply(Project& project) override;
        bool Revert(Project& project) override;
        bool NothingToDo() const override { return command_->NothingToDo(); }
        bool AffectsDerivedOutput() const override { return command_->AffectsDerivedOutput(); }
        bool CoalesceWith(const ProjectCommand& later) override;
        std::uint64_t MemoryCost() const override;
        void Note();

        const ProjectCommand& Wrapped() const { return *command_; }

    private:
        ProjectCommandPtr command_;
        UndoStack* owner_;
        PlaybackChangeSet changes_;
    };

    // Marks the project modified after every change of position, unless at the clean position;
    // the clock reads monotonic milliseconds until the owner replaces it.
    explicit UndoStack(std::uint64_t countLimit);

    int Push(Project& project, ProjectCommandPtr command);

    PlaybackChangeSet pendingChanges;
};

}  // namespace kvr::project
