// Caption work of every drawn frame: the captions effect reads its rows back into a style and rules, and
// the spoken-word builder finds the words under the playhead, segmenting the transcript on each call.
// No other library does this work to compare with.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "editor/project/CaptionEffect.h"
#include "editor/project/CaptionWords.h"
#include "editor/project/MakeEffect.h"
#include "editor/project/Sequence.h"
#include "editor/project/Track.h"
#include "framework/core/TimeBase.h"

namespace {

using namespace kvr::project;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

// Rows in list order cost one name comparison per read; shuffled rows fall back to a search by name.
void BM_EvaluateCaptionEffect(benchmark::State& state) {
    Effect effect = MakeEffect(EffectType::Captions, 1);
    if (state.range(0) != 0) std::shuffle(effect.params.begin(), effect.params.end(), std::mt19937(3));
    std::int64_t time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateCaptionEffect(effect, time));
        time += kSecond / 25;
    }
}
BENCHMARK(BM_EvaluateCaptionEffect)->ArgName("shuffled")->Arg(0)->Arg(1);

// One hour of speech at two and a half words a second on one transcript clip.
Sequence HourOfSpeech() {
    static const wchar_t* const kWords[] = {L"so",      L"the",  L"river", L"runs",
                                            L"quietly", L"past", L"a",     L"mill,"};
    Clip clip;
    clip.id = 2;
    clip.kind = ClipKind::Transcript;
    clip.sourceOut = 3600 * kSecond;
    clip.timelineDuration = clip.sourceOut;
    std::mt19937 random(7);
    for (std::int64_t at = 0; at + kSecond / 2 < clip.sourceOut; at += 2 * kSecond / 5) {
        clip.transcript.words.push_back({at, at + kSecond / 4, kWords[random() % 8], 0.9f, false});
    }
    Track track(3, TrackKind::Transcript, L"Transcript");
    track.AppendClipForProjectIO(clip);
    Sequence::Data data;
    data.id = 1;
    data.captionsEnabled = true;
    data.transcriptTracks.push_back(track);
    return Sequence(std::move(data));
}

void BM_CaptionWordsAt(benchmark::State& state) {
    const Sequence sequence = HourOfSpeech();
    std::int64_t time = 1800 * kSecond;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CaptionWordsAt(sequence, time).words.size());
        time += kSecond / 25;
    }
}
BENCHMARK(BM_CaptionWordsAt);

}  // namespace

BENCHMARK_MAIN();
