// The undo history must stay flat as a document grows: a push, undo and redo of a one-clip edit
// copies handles, never clips. Beside it, the live-state merge that runs on every project undo when
// nothing changed outside the history, and path lookups of media with a warm and a stale index.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/SyntheticProject.h"
#include "editor/project/commands/ClipPlacement.h"
#include "editor/project/commands/LiveState.h"
#include "editor/project/commands/UndoStack.h"

namespace {

using kvr::project::Clip;
using kvr::project::MediaItem;
using kvr::project::Project;

const Project& Synthetic(std::size_t clips) {
    return kvr::bench::CachedSyntheticProject(clips);
}

Project ManyMedia(std::size_t count) {
    Project project;
    for (std::size_t i = 0; i < count; ++i) {
        MediaItem item;
        item.path = "/media/clip" + std::to_string(i) + ".mov";
        project.AppendMediaForProjectIO(std::move(item));
    }
    return project;
}

struct OneClipEdit {
    Project project;
    kvr::project::UndoStack stack{200};
    std::uint64_t now = 0;
    std::uint64_t sequenceId = 0;
    std::uint64_t trackId = 0;
    Clip clip;

    explicit OneClipEdit(std::size_t clips) : project(Synthetic(clips)) {
        const kvr::project::Sequence& sequence = project.Sequences().front();
        sequenceId = sequence->id;
        trackId = sequence->videoTracks[4]->id;
        // After the last clip: cutting a synthetic clip would give both pieces its effect ids, which the
        // sequence check refuses.
        const Clip& last = *sequence->videoTracks[4].Clips().back();
        clip = last;
        clip.id = 0;
        clip.effects.clear();
        clip.masks.clear();
        clip.linkGroupId = 0;
        clip.groupId = 0;
        clip.timelineStart = last.timelineStart + last.timelineDuration + kvr::bench::SyntheticFrames(10);
        clip.timelineDuration = kvr::bench::SyntheticFrames(5);
        clip.sourceOut = clip.sourceIn + clip.timelineDuration;
        // The synthetic ids of media and sequences overlap; a source that is also a sequence would nest.
        for (std::size_t i = 0; i < project.MediaCount(); ++i) {
            if (!std::as_const(project).FindSequence(project.MediaAt(i).id))
                clip.sourceId = project.MediaAt(i).id;
        }
        // New ids must not meet the synthetic ones, which the builder did not count.
        project.AdoptId(std::uint64_t{1} << 40);
        stack.clock = [this] { return now; };
    }

    int Push() {
        now += 1000;
        return stack.Push(project, kvr::project::commands::AddClip(sequenceId, trackId, clip,
                                                                   kvr::project::EditMode::Overwrite));
    }
    void UndoRedo() {
        stack.MoveTo(project, stack.index - 1);
        stack.MoveTo(project, stack.index + 1);
    }
};

// Undo and redo restore snapshots of handles: their cost must not grow with the clips.
void BM_UndoRedoAddClip(benchmark::State& state) {
    OneClipEdit edit(static_cast<std::size_t>(state.range(0)));
    if (edit.Push() != 0) state.SkipWithError("the edit was refused");
    for (auto _ : state) edit.UndoRedo();
}

// The first apply also runs the edit and the sequence's settling and checks over every track.
void BM_PushUndoRedoAddClip(benchmark::State& state) {
    OneClipEdit edit(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(edit.Push());
        edit.UndoRedo();
    }
}

void BM_KeepLiveTrackChoices(benchmark::State& state) {
    const Project& restored = Synthetic(10'000);
    Project live = restored;
    live.EnsureUniqueSequences();
    for (auto _ : state) {
        Project target = restored;
        kvr::project::command_detail::KeepLiveTrackChoices(target, restored, live);
        benchmark::DoNotOptimize(target);
    }
}

void BM_KeepLiveOperationalMedia(benchmark::State& state) {
    const Project restored = ManyMedia(10'000);
    Project live = restored;
    live.EnsureUniqueMedia();
    for (auto _ : state) {
        Project target = restored;
        kvr::project::command_detail::KeepLiveOperationalMedia(target, restored, live);
        benchmark::DoNotOptimize(target);
    }
}

void BM_FindMediaByPath(benchmark::State& state) {
    Project project = ManyMedia(10'000);
    const bool stale = state.range(0) != 0;
    std::filesystem::path path = "/media/clip5000.mov";
    if (stale) {
        // Renamed behind the index's back: the hint no longer matches and the lookup scans.
        path = "/media/renamed.mov";
        project.MutableMediaAt(5000).path = path;
    }
    const Project& lookups = project;
    for (auto _ : state) benchmark::DoNotOptimize(lookups.FindMediaByPath(path));
}

}  // namespace

BENCHMARK(BM_UndoRedoAddClip)->Arg(10'000)->Arg(60'000);
BENCHMARK(BM_PushUndoRedoAddClip)->Arg(10'000)->Arg(60'000);
BENCHMARK(BM_KeepLiveTrackChoices);
BENCHMARK(BM_KeepLiveOperationalMedia);
BENCHMARK(BM_FindMediaByPath)->ArgName("stale")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
