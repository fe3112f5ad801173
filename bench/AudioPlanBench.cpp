// Flattening a sequence's sound: 500 audible clips reached through three levels of nesting (the top
// sequence uses a middle one five times, which uses a leaf of 20 clips five times). No other library
// does this work to compare with.
#include "editor/engine/AudioPlan.h"

#include <benchmark/benchmark.h>

#include "editor/project/Project.h"
#include "editor/project/Sequence.h"
#include "editor/project/Track.h"

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Project;
using kvr::project::Sequence;
using kvr::project::Track;
using kvr::project::TrackKind;

constexpr std::uint64_t kMedia = 900;
constexpr std::int64_t kClipTicks = 1000;

Clip AudioClip(std::uint64_t id, std::uint64_t source, std::int64_t start, std::int64_t duration) {
    Clip clip;
    clip.id = id;
    clip.kind = ClipKind::Audio;
    clip.sourceId = source;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    clip.sourceOut = duration;
    clip.audio.gainDb.SetKey(duration / 2, -3, vy::Interpolation::Linear);
    return clip;
}

Sequence SequenceOf(std::uint64_t id, std::uint64_t source, int count, std::int64_t each,
                    std::uint64_t& nextId) {
    Track track(nextId++, TrackKind::Audio, L"Audio");
    for (int i = 0; i < count; ++i) track.AppendClipForProjectIO(AudioClip(nextId++, source, i * each, each));
    Sequence::Data data;
    data.id = id;
    data.audioTracks.push_back(track);
    return Sequence(std::move(data));
}

Project NestedProject() {
    Project project;
    kvr::project::MediaItem media;
    media.id = kMedia;
    media.audioStreams = 1;
    media.duration = 1'000'000'000;
    project.AppendMediaForProjectIO(media);
    std::uint64_t nextId = 1000;
    project.AddSequence(SequenceOf(3, kMedia, 20, kClipTicks, nextId), 0);
    project.AddSequence(SequenceOf(2, 3, 5, 20 * kClipTicks, nextId), 0);
    project.AddSequence(SequenceOf(1, 2, 5, 100 * kClipTicks, nextId), 0);
    return project;
}

void BuildNestedPlan(benchmark::State& state) {
    const Project project = NestedProject();
    const Sequence& top = *project.FindSequence(1);
    for (auto _ : state) {
        kvr::engine::AudioSequencePlan plan = kvr::engine::BuildAudioPlan(project, top, false);
        if (plan.clips.size() != 500) state.SkipWithError("the plan should hold 500 clips");
        benchmark::DoNotOptimize(plan);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}

void DspSignatureOfNestedProject(benchmark::State& state) {
    const Project project = NestedProject();
    const Sequence& top = *project.FindSequence(1);
    for (auto _ : state) benchmark::DoNotOptimize(kvr::engine::AudioDspSignature(project, top));
}

BENCHMARK(BuildNestedPlan);
BENCHMARK(DspSignatureOfNestedProject);

}  // namespace

BENCHMARK_MAIN();
