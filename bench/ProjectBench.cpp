// Copy-on-write is what keeps undo snapshots and worker copies of a long edit cheap: a copy is one
// reference count and a one-clip edit copies only the levels it writes. Each benchmark runs on a
// synthetic document of 10,000 and 60,000 clips, beside a deep copy of the same document.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "bench/SyntheticProject.h"

namespace {

using kvr::project::Clip;
using kvr::project::Project;
using kvr::project::Sequence;
using kvr::project::Track;

const Project& Synthetic(std::size_t clips) {
    return kvr::bench::CachedSyntheticProject(clips);
}

const Sequence& FirstSequence(const Project& project) {
    return project.Sequences().front();
}

// What a sequence edit runs after its change, over every track.
void Settle(Sequence& sequence) {
    for (Track* track : sequence.AllTracks()) track->ReanchorTransitions();
    kvr::project::DropBondsWithOneMember(sequence);
}

// A five-frame clip inside the middle clip of the fifth video track.
Clip PlacedClip(const Project& project, std::uint64_t id) {
    const Track& track = FirstSequence(project)->videoTracks[4];
    const Clip& middle = *track.Clips()[track.Clips().size() / 2];
    Clip clip = middle;
    clip.id = id;
    clip.effects.clear();
    clip.masks.clear();
    clip.timelineStart = middle.timelineStart + kvr::bench::SyntheticFrames(10);
    clip.timelineDuration = kvr::bench::SyntheticFrames(5);
    clip.sourceOut = clip.sourceIn + clip.timelineDuration;
    return clip;
}

void OverwriteOneClip(Project& project, const Clip& clip) {
    const std::uint64_t newId = project.TakeId();
    Sequence& sequence = *project.FindSequence(FirstSequence(project)->id);
    sequence.MutableData().videoTracks[4].Overwrite(clip, newId, kvr::bench::kSyntheticRate);
    Settle(sequence);
}

void InsertOneClip(Project& project, const Clip& clip) {
    const std::uint64_t newId = project.TakeId();
    Sequence& sequence = *project.FindSequence(FirstSequence(project)->id);
    sequence.MutableData().videoTracks[4].InsertAndRipple(clip, newId, kvr::bench::kSyntheticRate);
    Settle(sequence);
}

void BM_CopyProject(benchmark::State& state) {
    const Project& original = Synthetic(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Project copy = original;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_DeepCopyProject(benchmark::State& state) {
    const Project& original = Synthetic(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Project copy = kvr::bench::DeepCopy(original);
        benchmark::DoNotOptimize(copy);
    }
}

Project ShareCopy(const Project& original) {
    return original;
}

// One edit on a copy made by Copy: the handle copy of copy-on-write, or a deep copy.
template <void (*Edit)(Project&, const Clip&), Project (*Copy)(const Project&)>
void BM_EditCopy(benchmark::State& state) {
    const Project& original = Synthetic(static_cast<std::size_t>(state.range(0)));
    const Clip clip = PlacedClip(original, original.data().idCounter + 10);
    for (auto _ : state) {
        Project copy = Copy(original);
        Edit(copy, clip);
        benchmark::DoNotOptimize(copy);
    }
}

std::vector<std::uint64_t> SampleClipIds(const Sequence& sequence) {
    std::vector<std::uint64_t> all;
    for (const Track* track : sequence.AllTracks()) {
        for (const auto& clip : track->Clips()) all.push_back(clip->id);
    }
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> ids(1024);
    for (auto& id : ids) id = all[random() % all.size()];
    return ids;
}

void BM_FindClip(benchmark::State& state) {
    const Sequence& sequence = FirstSequence(Synthetic(static_cast<std::size_t>(state.range(0))));
    const std::vector<std::uint64_t> ids = SampleClipIds(sequence);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sequence.FindClip(ids[i++ & 1023]));
}

void BM_Snap(benchmark::State& state) {
    const Sequence& sequence = FirstSequence(Synthetic(static_cast<std::size_t>(state.range(0))));
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> pick(0, sequence.Duration());
    std::vector<std::int64_t> times(1024);
    for (auto& t : times) t = pick(random);
    const std::int64_t tolerance = kvr::bench::SyntheticFrames(3);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sequence.Snap(times[i++ & 1023], tolerance, 0));
}

}  // namespace

BENCHMARK(BM_CopyProject)->Arg(10'000)->Arg(60'000);
BENCHMARK(BM_DeepCopyProject)->Arg(10'000)->Arg(60'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditCopy<OverwriteOneClip, ShareCopy>)
    ->Name("BM_OverwriteOneClipOnACopy")
    ->Arg(10'000)
    ->Arg(60'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditCopy<OverwriteOneClip, kvr::bench::DeepCopy>)
    ->Name("BM_OverwriteOneClipOnADeepCopy")
    ->Arg(10'000)
    ->Arg(60'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditCopy<InsertOneClip, ShareCopy>)
    ->Name("BM_InsertOneClipOnACopy")
    ->Arg(10'000)
    ->Arg(60'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditCopy<InsertOneClip, kvr::bench::DeepCopy>)
    ->Name("BM_InsertOneClipOnADeepCopy")
    ->Arg(10'000)
    ->Arg(60'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindClip)->Arg(10'000)->Arg(60'000);
BENCHMARK(BM_Snap)->Arg(10'000)->Arg(60'000);

BENCHMARK_MAIN();
