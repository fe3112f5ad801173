// Transcripts straight from a file: word, break and override ticks may be any 64-bit value and the
// reading rules anything at all. Expansion, segmentation, flow-text reconciliation and every cue edit
// must neither fault nor overflow, and must keep their results in shape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/Transcript.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace kvr::project;
using kvr::fuzz::FuzzInput;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Mostly the extremes and their neighbours, where overflow hides.
std::int64_t Tick(FuzzInput& in) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    switch (in.Below(6)) {
        case 0:
            return kMax - static_cast<std::int64_t>(in.Below(4));
        case 1:
            return kMin + static_cast<std::int64_t>(in.Below(4));
        case 2:
            return in.Within(1000);
        default:
            return in.Take<std::int64_t>();
    }
}

std::wstring Text(FuzzInput& in) {
    static constexpr const wchar_t* kPieces[] = {L"the", L"a",      L"word", L" ",      L"\t", L"\n", L"\r",
                                                 L",",   L"\u65E5", L"Hi!",  L"\u201C", L"x",  L""};
    std::wstring text;
    for (std::uint64_t n = in.Below(5); n > 0; --n) text += kPieces[in.Below(std::size(kPieces))];
    return text;
}

Transcript MakeTranscript(FuzzInput& in) {
    Transcript t;
    for (std::uint64_t n = in.Below(24); n > 0; --n) {
        t.words.push_back({Tick(in), Tick(in), Text(in), 1.0f, in.Bool()});
    }
    for (std::uint64_t n = in.Below(6); n > 0; --n) t.breakTicks.push_back(Tick(in));
    for (std::uint64_t n = in.Below(4); n > 0; --n) {
        TranscriptCueStyleOverride o;
        o.sourceStart = Tick(in);
        o.preset = static_cast<std::uint8_t>(in.Below(7));
        o.bold = {in.Bool(), in.Bool()};
        o.align = static_cast<std::uint8_t>(in.Below(5));
        t.cueStyleOverrides.push_back(o);
    }
    return t;
}

TranscriptRules MakeRules(FuzzInput& in) {
    TranscriptRules rules;
    if (!in.Bool()) return rules;
    rules.charsPerLine = in.Take<std::int32_t>();
    rules.maxLines = in.Take<std::int32_t>();
    rules.minDuration = Tick(in);
    rules.maxDuration = Tick(in);
    rules.minGap = Tick(in);
    rules.charsPerSecond = in.Real();
    return rules;
}

void CheckCues(const std::vector<TranscriptWord>& words, const std::vector<TranscriptCueView>& cues) {
    std::uint64_t next = 0;
    for (const TranscriptCueView& cue : cues) {
        Check(cue.firstWord == next && cue.firstWord < cue.endWord && cue.startTick <= cue.endTick);
        next = cue.endWord;
    }
    Check(next == words.size());
}

void CheckMonotonic(const std::vector<TranscriptWord>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        Check(words[i].sourceStart <= words[i].sourceEnd);
        if (i > 0) Check(words[i - 1].sourceStart <= words[i].sourceStart);
    }
}

void CheckSortedUnique(const std::vector<std::int64_t>& ticks) {
    Check(std::adjacent_find(ticks.begin(), ticks.end(), std::greater_equal<>()) == ticks.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const Transcript original = MakeTranscript(in);
    const TranscriptRules rules = MakeRules(in);

    const std::vector<TranscriptWord> expanded = ExpandPhraseWords(original.words);
    CheckCues(expanded, SegmentExpandedWords(expanded, original.breakTicks, rules));
    for (const TranscriptWord& word : expanded) CaptionLines(word.text, rules);
    TranscriptWordIndexAtSource(expanded, Tick(in));
    InsertTranscriptBreak(original, in.Below(30));
    MergeTranscriptCue(original, in.Below(30));

    std::wstring flow;
    for (std::uint64_t n = in.Below(12); n > 0; --n) flow += Text(in) + L" ";
    const std::vector<TranscriptWord> edited =
        ApplyTranscriptFlowText(expanded, flow, Tick(in), Tick(in), Tick(in));
    CheckMonotonic(edited);

    const std::size_t cue = in.Below(8);
    const std::int64_t a = Tick(in);
    const std::int64_t b = Tick(in);
    const std::int64_t g = Tick(in);
    Transcript t = original;
    bool accepted = false;
    bool cleansLists = true;
    switch (in.Below(6)) {
        case 0:
            accepted = SetTranscriptCueTimes(t, cue, a, b, g, rules);
            break;
        case 1:
            accepted = SetTranscriptCueText(t, cue, flow, rules, g, a, b);
            cleansLists = false;
            break;
        case 2:
            accepted = InsertTranscriptCue(t, a, b, flow, g);
            break;
        case 3:
            accepted = DeleteTranscriptCue(t, cue, rules);
            break;
        case 4:
            accepted = MoveTranscriptCue(t, cue, a, g, rules);
            break;
        default: {
            TranscriptCueStyleOverride o;
            o.sourceStart = a;
            o.preset = static_cast<std::uint8_t>(in.Below(6));
            NormalizeCueStyles(t.cueStyleOverrides);
            SetTranscriptCueStyleOverride(t, o);
            accepted = true;
            cleansLists = false;
            Check(std::is_sorted(t.cueStyleOverrides.begin(), t.cueStyleOverrides.end(),
                                 [](const auto& x, const auto& y) { return x.sourceStart < y.sourceStart; }));
            return 0;
        }
    }
    // A refusal changes nothing; so may an accepted move that lands where the cue already is.
    if (!accepted || t == original) {
        Check(accepted || t == original);
        return 0;
    }
    CheckMonotonic(t.words);
    CheckCues(ExpandPhraseWords(t.words), SegmentTranscript(t, rules));
    if (cleansLists) CheckSortedUnique(t.breakTicks);
    return 0;
}
