// Unit-by-unit title animation evaluated once per video frame for a long title: the cost the
// renderer pays per frame before drawing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "editor/project/TitleUnitFrames.h"
#include "editor/project/TitleUnitProgram.h"
#include "framework/core/TimeBase.h"

namespace {

using namespace kvr::project;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kFrame = kSecond / 30;
constexpr std::int64_t kClip = 4 * kSecond;

std::wstring LongTitle() {
    static const wchar_t* const kWords[] = {L"quiet", L"river",   L"Lights", L"over",
                                            L"the",   L"harbour", L"at",     L"dusk"};
    std::wstring text;
    for (std::size_t i = 0; text.size() < 2000; ++i) {
        text += kWords[i % 8];
        text += i % 11 == 10 ? L'\n' : L' ';
    }
    text.resize(2000);
    return text;
}

void Frames(benchmark::State& state, const std::function<std::size_t(std::int64_t)>& evaluate) {
    std::int64_t time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(time));
        time = (time + kFrame) % kClip;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ScheduleOfCharacters(benchmark::State& state) {
    const std::wstring text = LongTitle();
    TitleAnimation a;
    a.enabled = true;
    a.preset = TitleAnimationPreset::ConfettiToss;
    a.unit = TitleAnimationUnit::Character;
    a.motion.order = static_cast<std::uint32_t>(TitleUnitOrder::Shuffled);
    a.motion.ease = static_cast<std::uint32_t>(TitleUnitEase::OutBack);
    Frames(state, [&](std::int64_t t) { return EvaluateTitleUnitFrames(text, a, t, kClip).size(); });
}
BENCHMARK(BM_ScheduleOfCharacters);

void BM_FourGroupProgram(benchmark::State& state) {
    const std::wstring text = LongTitle();
    TitleAnimation a;
    a.enabled = true;
    TitleUnitProgram& program = a.program.Mutable();

    TitleUnitGroup words;
    words.unit = TitleAnimationUnit::Word;
    TitleUnitSegment wave;
    wave.motion.preset = TitleAnimationPreset::WordWave;
    words.segments.push_back(wave);
    program.groups.push_back(words);

    TitleUnitGroup harbour;
    harbour.match = L"HARBOUR";
    harbour.treatment.colorEnabled = true;
    harbour.treatment.color = {1, 0.8f, 0.2f, 1};
    TitleUnitSegment pulse;
    pulse.shape = 1;
    pulse.repeat = 0;
    pulse.period = kSecond / 2;
    pulse.motion.preset = TitleAnimationPreset::HeartbeatWords;
    harbour.segments.push_back(pulse);
    program.groups.push_back(harbour);

    TitleUnitGroup lines;
    lines.unit = TitleAnimationUnit::Line;
    lines.treatment.opacity = 0.9;
    program.groups.push_back(lines);

    TitleUnitGroup opening;
    opening.spans = {{0, 120}, {600, 900}};
    TitleUnitSegment tint;
    tint.motion.colorMix = 1;
    tint.motion.color = {0.2f, 0.6f, 1, 1};
    opening.segments.push_back(tint);
    program.groups.push_back(opening);

    Frames(state, [&](std::int64_t t) { return EvaluateTitleUnitProgram(text, a, t, kClip).size(); });
}
BENCHMARK(BM_FourGroupProgram);

}  // namespace

BENCHMARK_MAIN();
