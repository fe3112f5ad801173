// Transcript work the editor repeats: the timeline segments every visible transcript clip on each
// paint, the caption builder breaks each cue into lines, and the inline editor reconciles the whole
// flow text after each keystroke. No other library does this work to compare with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace {

using namespace kvr::project;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

Transcript Speech(std::size_t words) {
    static const wchar_t* const kWords[] = {L"so", L"the",   L"river", L"runs",  L"quietly", L"past",
                                            L"a",  L"mill,", L"and",   L"then.", L"Nobody",  L"knows"};
    std::mt19937 random(7);
    Transcript t;
    std::int64_t at = 0;
    for (std::size_t i = 0; i < words; ++i) {
        const std::int64_t length = kSecond / 10 + static_cast<std::int64_t>(random() % (kSecond / 3));
        t.words.push_back({at, at + length, kWords[random() % 12], 0.9f, false});
        at += length + static_cast<std::int64_t>(random() % (kSecond / 8));
        if (i % 40 == 39) t.breakTicks.push_back(at);
    }
    return t;
}

void BM_SegmentTranscript(benchmark::State& state) {
    const Transcript t = Speech(static_cast<std::size_t>(state.range(0)));
    const TranscriptRules rules;
    for (auto _ : state) benchmark::DoNotOptimize(SegmentTranscript(t, rules).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SegmentTranscript)->Arg(20'000)->Arg(200'000)->Complexity(benchmark::oN);

// 256 words are balanced, 257 fall back to first-fit.
void BM_CaptionLines(benchmark::State& state) {
    const Transcript t = Speech(static_cast<std::size_t>(state.range(0)));
    std::wstring text;
    for (const auto& w : t.words) text += w.text + L" ";
    const TranscriptRules rules;
    for (auto _ : state) benchmark::DoNotOptimize(CaptionLines(text, rules).size());
}
BENCHMARK(BM_CaptionLines)->Arg(256)->Arg(257);

void BM_OneWordFlowEdit(benchmark::State& state) {
    const Transcript t = Speech(20'000);
    std::wstring text;
    for (std::size_t i = 0; i < t.words.size(); ++i)
        text += (i == 10'000 ? std::wstring(L"changed") : t.words[i].text) + L" ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ApplyTranscriptFlowText(t.words, text, kDefaultMinimumWordDuration, 0, 0).size());
    }
}
BENCHMARK(BM_OneWordFlowEdit);

}  // namespace

BENCHMARK_MAIN();
