#include "editor/project/commands/UndoStack.h"

#include <chrono>
#include <utility>

namespace kvr::project {

UndoStack::TrackedCommand::TrackedCommand(ProjectCommandPtr command, UndoStack* owner)
    : command_(std::move(command)), owner_(owner) {}

bool UndoStack::TrackedCommand::Apply(Project& project) {
    const bool ok = command_->Apply(project);
    if (ok) Note();
    return ok;
}

bool UndoStack::TrackedCommand::Revert(Project& project) {
    const bool ok = command_->Revert(project);
    if (ok) Note();
    return ok;
}

void UndoStack::TrackedCommand::Note() {
    if (!command_->AffectsDerivedOutput()) return;
    PlaybackChangeSet changed;
    if (const auto* scoped = dynamic_cast<const PlaybackScopedCommand*>(command_.get())) {
        changed = scoped->PlaybackChanges();
    } else {
        changed.all = true;
    }
    changes_.Merge(changed);
    owner_->pendingChanges.Merge(changes_);
}

bool UndoStack::TrackedCommand::CoalesceWith(const ProjectCommand& later) {
    const auto* tracked = dynamic_cast<const TrackedCommand*>(&later);
    if (!tracked || !command_->CoalesceWith(*tracked->command_)) return false;
    changes_.Merge(tracked->changes_);
    return true;
}

std::uint64_t UndoStack::TrackedCommand::MemoryCost() const {
    return command_->MemoryCost() + 24 * static_cast<std::uint64_t>(changes_.ranges.capacity()) + 64;
}

UndoStack::UndoStack(std::uint64_t limit) {
    countLimit = limit;
    memoryLimit = 0;
    cleanIndex = 0;
    cleanValid = true;
    beforeApply = [](const Project& project) { return project.modified(); };
    afterApply = [](Project& project, bool modified) { project.SetModified(modified); };
    clock = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() /
                                          1'000'000);
    };
}

int UndoStack::Push(Project& project, ProjectCommandPtr command) {
    pendingChanges = {};
    if (!command) return kRefused;
    return vy::CommandStack<Project>::Push(project,
                                           std::make_unique<TrackedCommand>(std::move(command), this));
}

}  // namespace kvr::project
