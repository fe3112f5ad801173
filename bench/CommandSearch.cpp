#include "framework/platform/CommandSearch.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vy::platform::search;

std::vector<std::wstring> Titles() {
    const wchar_t* verbs[] = {L"Open",   L"Export", L"Toggle", L"Add",
                              L"Remove", L"Split",  L"Select", L"Render"};
    const wchar_t* nouns[] = {L"Project File", L"Media Clip", L"Full Screen", L"Marker",
                              L"Track",        L"Transition", L"Preview",     L"Caption Track"};
    std::vector<std::wstring> titles;
    for (int round = 0; round < 8; ++round) {
        for (const wchar_t* verb : verbs) {
            for (const wchar_t* noun : nouns) {
                titles.push_back(std::wstring(verb) + L" " + noun + L" " + std::to_wstring(round));
            }
        }
    }
    return titles;
}

// The palette's path: titles normalized once, the query once per keystroke.
void BM_ScoreNormalized(benchmark::State& state) {
    std::vector<std::wstring> titles = Titles();
    for (auto& title : titles) title = NormalizeCommandSearchText(title);
    const std::wstring query = NormalizeCommandSearchText(L"ex cap");
    for (auto _ : state) {
        int64_t sum = 0;
        for (const auto& title : titles) sum += FuzzyCommandScoreNormalized(query, title);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titles.size()));
}
BENCHMARK(BM_ScoreNormalized);

// Quick open: raw titles, prepared query, no allocation.
void BM_ScorePreparedQuery(benchmark::State& state) {
    const std::vector<std::wstring> titles = Titles();
    const std::wstring query = NormalizeCommandSearchText(L"ex cap");
    for (auto _ : state) {
        int64_t sum = 0;
        for (const auto& title : titles) sum += FuzzyCommandScorePreparedQuery(query, title);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titles.size()));
}
BENCHMARK(BM_ScorePreparedQuery);

// The same with the character-mask pre-filter in front, masks computed once per title.
void BM_ScorePreparedQueryWithMask(benchmark::State& state) {
    const std::vector<std::wstring> titles = Titles();
    std::vector<uint64_t> masks;
    for (const auto& title : titles) masks.push_back(PaletteCharacterMask(title));
    const std::wstring query = NormalizeCommandSearchText(L"ex cap");
    const uint64_t queryMask = PaletteCharacterMask(query);
    for (auto _ : state) {
        int64_t sum = 0;
        for (size_t i = 0; i < titles.size(); ++i) {
            if ((masks[i] & queryMask) != queryMask) continue;
            sum += FuzzyCommandScorePreparedQuery(query, titles[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titles.size()));
}
BENCHMARK(BM_ScorePreparedQueryWithMask);

// Normalizing on every call, as the two-argument convenience form does.
void BM_ScoreUnprepared(benchmark::State& state) {
    const std::vector<std::wstring> titles = Titles();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const auto& title : titles) sum += FuzzyCommandScore(L"ex cap", title);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titles.size()));
}
BENCHMARK(BM_ScoreUnprepared);

}  // namespace

BENCHMARK_MAIN();
