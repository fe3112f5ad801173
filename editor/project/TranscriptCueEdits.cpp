#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Saturating.h"
#include "editor/project/Transcript.h"

namespace kvr::project {

namespace {

constexpr std::int64_t kMoveLowest = -(std::int64_t{1} << 62);
constexpr std::int64_t kMoveHighest = (std::int64_t{1} << 62) - 1;

std::int64_t MinimumOrDefault(std::int64_t minimumWordDuration) {
    return minimumWordDuration < 1 ? kDefaultMinimumWordDuration : minimumWordDuration;
}

void CleanUpBreaks(std::vector<std::int64_t>& breaks) {
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
}

// The expanded words and their cues, the common ground of the edits that address a cue.
struct Prepared {
    std::vector<TranscriptWord> words;
    std::vector<TranscriptCueView> cues;
};

Prepared Prepare(const Transcript& transcript, const TranscriptRules& rules) {
    Prepared p;
    p.words = ExpandPhraseWords(transcript.words);
    p.cues = SegmentExpandedWords(p.words, transcript.breakTicks, rules);
    return p;
}

bool CueUsable(const Prepared& p, std::size_t cueIndex) {
    if (cueIndex >= p.cues.size()) return false;
    const TranscriptCueView& cue = p.cues[cueIndex];
    return cue.firstWord < cue.endWord && cue.endWord <= p.words.size();
}

// Old word starts with their indexes, by start; among equal starts the lowest index first.
using StartIndex = std::vector<std::pair<std::int64_t, std::size_t>>;

StartIndex RecordStarts(const std::vector<TranscriptWord>& words) {
    StartIndex starts(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) starts[i] = {words[i].sourceStart, i};
    std::stable_sort(starts.begin(), starts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return starts;
}

// The index of the first word that started at the tick, or none.
const std::size_t* FindStart(const StartIndex& starts, std::int64_t tick) {
    const auto it = std::lower_bound(starts.begin(), starts.end(), tick,
                                     [](const auto& entry, std::int64_t t) { return entry.first < t; });
    return it != starts.end() && it->first == tick ? &it->second : nullptr;
}

void StoreWords(Transcript& transcript, std::vector<TranscriptWord> words) {
    MakeTranscriptWordsMonotonic(words);
    transcript.words = std::move(words);
}

}  // namespace

bool SetTranscriptCueTimes(Transcript& transcript, std::size_t cueIndex, std::int64_t start, std::int64_t end,
                           std::int64_t minimumWordDuration, const TranscriptRules& rules) {
    if (start >= end) return false;
    Prepared p = Prepare(transcript, rules);
    if (!CueUsable(p, cueIndex)) return false;
    const std::int64_t g = MinimumOrDefault(minimumWordDuration);
    const TranscriptCueView cue = p.cues[cueIndex];
    const StartIndex oldStarts = RecordStarts(p.words);

    std::vector<TranscriptWord>& w = p.words;
    const std::size_t first = cue.firstWord;
    const std::size_t last = cue.endWord - 1;
    w[first].sourceStart = start;
    w[last].sourceEnd = end;
    if (last > first) {
        w[first].sourceEnd = std::max(w[first].sourceEnd, detail::SaturatingAdd(start, g));
        const std::int64_t latestStart = detail::SaturatingSub(end, g);
        if (w[last].sourceStart > latestStart) w[last].sourceStart = std::max(latestStart, start);
    }
    if (first > 0 && w[first - 1].sourceEnd > start) w[first - 1].sourceEnd = start;
    if (last + 1 < w.size() && w[last + 1].sourceStart < end) w[last + 1].sourceStart = end;
    MakeTranscriptWordsMonotonic(w);

    std::vector<std::int64_t> breaks = transcript.breakTicks;
    for (std::int64_t& b : breaks) {
        if (const std::size_t* index = FindStart(oldStarts, b)) b = w[*index].sourceStart;
    }
    CleanUpBreaks(breaks);

    if (!transcript.cueStyleOverrides.empty()) {
        const std::vector<TranscriptCueView> newCues = SegmentExpandedWords(w, breaks, rules);
        StartIndex oldCueStarts(p.cues.size());
        for (std::size_t i = 0; i < p.cues.size(); ++i) oldCueStarts[i] = {p.cues[i].startTick, i};
        std::stable_sort(oldCueStarts.begin(), oldCueStarts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (TranscriptCueStyleOverride& o : transcript.cueStyleOverrides) {
            if (const std::size_t* oldCue = FindStart(oldCueStarts, o.sourceStart)) {
                const std::uint64_t firstWord = p.cues[*oldCue].firstWord;
                const auto it = std::lower_bound(
                    newCues.begin(), newCues.end(), firstWord,
                    [](const TranscriptCueView& c, std::uint64_t f) { return c.firstWord < f; });
                if (it != newCues.end() && it->firstWord == firstWord) o.sourceStart = it->startTick;
            } else if (const std::size_t* index = FindStart(oldStarts, o.sourceStart)) {
                o.sourceStart = w[*index].sourceStart;
            }
        }
        NormalizeCueStyles(transcript.cueStyleOverrides);
    }
    transcript.breakTicks = std::move(breaks);
    transcript.words = std::move(w);
    return true;
}

bool SetTranscriptCueTimes(Transcript& transcript, std::size_t cueIndex, std::int64_t start, std::int64_t end,
                           std::int64_t minimumWordDuration) {
    return SetTranscriptCueTimes(transcript, cueIndex, start, end, minimumWordDuration,
                                 RulesForWords(transcript.words));
}

bool SetSegmentedTranscriptCueText(Transcript& transcript, const TranscriptSegmentation& segmentation,
                                   std::size_t cueIndex, std::wstring_view text,
                                   std::int64_t minimumWordDuration, std::int64_t fallbackStart,
                                   std::int64_t fallbackEnd) {
    const std::int64_t d = MinimumOrDefault(minimumWordDuration);
    if (segmentation.cues.empty()) {
        if (cueIndex != 0) return false;
        transcript.words =
            ReconcileTranscriptWords({}, TokenizeTranscriptFlowText(text), d, fallbackStart, fallbackEnd);
        return true;
    }
    if (cueIndex >= segmentation.cues.size()) return false;
    const TranscriptCueView& cue = segmentation.cues[cueIndex];
    const std::vector<TranscriptWord>& all = segmentation.words;
    // A segmentation made from another word list cannot be trusted with indexes.
    if (cue.firstWord > cue.endWord || cue.endWord > all.size()) return false;
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(cue.firstWord);
    const auto end = all.begin() + static_cast<std::ptrdiff_t>(cue.endWord);
    const std::vector<TranscriptWord> cueWords(first, end);
    std::vector<TranscriptWord> reconciled = ReconcileTranscriptWords(
        cueWords, TokenizeTranscriptFlowText(text, cueWords), d, cue.startTick, cue.endTick);
    std::vector<TranscriptWord> words;
    words.reserve(all.size() - cueWords.size() + reconciled.size());
    words.insert(words.end(), all.begin(), first);
    words.insert(words.end(), std::make_move_iterator(reconciled.begin()),
                 std::make_move_iterator(reconciled.end()));
    words.insert(words.end(), end, all.end());
    StoreWords(transcript, std::move(words));
    return true;
}

bool SetTranscriptCueText(Transcript& transcript, std::size_t cueIndex, std::wstring_view text,
                          const TranscriptRules& rules, std::int64_t minimumWordDuration,
                          std::int64_t fallbackStart, std::int64_t fallbackEnd) {
    const TranscriptSegmentation segmentation = SegmentTranscriptDocument(transcript, rules);
    return SetSegmentedTranscriptCueText(transcript, segmentation, cueIndex, text, minimumWordDuration,
                                         fallbackStart, fallbackEnd);
}

bool SetTranscriptCueText(Transcript& transcript, std::size_t cueIndex, std::wstring_view text,
                          std::int64_t minimumWordDuration, std::int64_t fallbackStart,
                          std::int64_t fallbackEnd) {
    return SetTranscriptCueText(transcript, cueIndex, text, RulesForWords(transcript.words),
                                minimumWordDuration, fallbackStart, fallbackEnd);
}

bool InsertTranscriptCue(Transcript& transcript, std::int64_t start, std::int64_t end, std::wstring text,
                         std::int64_t minimumWordDuration) {
    const std::int64_t g = MinimumOrDefault(minimumWordDuration);
    std::vector<TranscriptWord> words = ExpandPhraseWords(transcript.words);
    const bool hadWords = !words.empty();
    TranscriptWord word;
    word.sourceStart = start;
    word.sourceEnd = std::max(end, detail::SaturatingAdd(start, g));
    word.text = std::move(text);
    word.confidence = 1.0f;
    const auto at = std::find_if(words.begin(), words.end(),
                                 [start](const TranscriptWord& w) { return w.sourceStart >= start; });
    const auto inserted = words.insert(at, std::move(word));
    if (hadWords) {
        transcript.breakTicks.push_back(start);
        if (inserted + 1 != words.end()) transcript.breakTicks.push_back((inserted + 1)->sourceStart);
    }
    CleanUpBreaks(transcript.breakTicks);
    StoreWords(transcript, std::move(words));
    return true;
}

bool DeleteTranscriptCue(Transcript& transcript, std::size_t cueIndex, const TranscriptRules& rules) {
    Prepared p = Prepare(transcript, rules);
    if (!CueUsable(p, cueIndex)) return false;
    const TranscriptCueView cue = p.cues[cueIndex];
    const std::int64_t s = cue.startTick;
    const std::int64_t e = cue.endTick;
    const std::int64_t f = p.words[cue.firstWord].sourceStart;
    p.words.erase(p.words.begin() + static_cast<std::ptrdiff_t>(cue.firstWord),
                  p.words.begin() + static_cast<std::ptrdiff_t>(cue.endWord));
    const std::int64_t from = std::min(s, f);
    std::erase_if(transcript.breakTicks, [&](std::int64_t b) { return b >= from && b < e; });
    std::erase_if(transcript.cueStyleOverrides, [&](const TranscriptCueStyleOverride& o) {
        return o.sourceStart == s || o.sourceStart == f;
    });
    CleanUpBreaks(transcript.breakTicks);
    NormalizeCueStyles(transcript.cueStyleOverrides);
    StoreWords(transcript, std::move(p.words));
    return true;
}

bool DeleteTranscriptCue(Transcript& transcript, std::size_t cueIndex) {
    return DeleteTranscriptCue(transcript, cueIndex, RulesForWords(transcript.words));
}

bool MoveTranscriptCue(Transcript& transcript, std::size_t cueIndex, std::int64_t start,
                       std::int64_t minimumWordDuration, const TranscriptRules& rules) {
    (void)minimumWordDuration;  // a move keeps every duration
    Prepared p = Prepare(transcript, rules);
    if (!CueUsable(p, cueIndex)) return false;
    const TranscriptCueView cue = p.cues[cueIndex];
    if (cue.endTick <= cue.startTick) return false;
    const std::int64_t duration = detail::SaturatingSub(cue.endTick, cue.startTick);
    const std::int64_t lo = cueIndex > 0 ? p.cues[cueIndex - 1].endTick : kMoveLowest;
    const std::int64_t hi = cueIndex + 1 < p.cues.size()
                                ? detail::SaturatingSub(p.cues[cueIndex + 1].startTick, duration)
                                : kMoveHighest;
    const std::int64_t newStart = std::clamp(start, lo, std::max(lo, hi));
    const std::int64_t o = p.words[cue.firstWord].sourceStart;
    if (newStart == o) return true;
    const std::int64_t delta = detail::SaturatingSub(newStart, o);
    for (std::size_t i = cue.firstWord; i < cue.endWord; ++i) {
        p.words[i].sourceStart = detail::SaturatingAdd(p.words[i].sourceStart, delta);
        p.words[i].sourceEnd = detail::SaturatingAdd(p.words[i].sourceEnd, delta);
    }
    auto shifted = [&](std::int64_t tick) {
        return tick == o || tick == cue.startTick ? detail::SaturatingAdd(tick, delta) : tick;
    };
    for (std::int64_t& b : transcript.breakTicks) b = shifted(b);
    for (TranscriptCueStyleOverride& s : transcript.cueStyleOverrides) s.sourceStart = shifted(s.sourceStart);
    CleanUpBreaks(transcript.breakTicks);
    NormalizeCueStyles(transcript.cueStyleOverrides);
    StoreWords(transcript, std::move(p.words));
    return true;
}

bool MoveTranscriptCue(Transcript& transcript, std::size_t cueIndex, std::int64_t start,
                       std::int64_t minimumWordDuration) {
    return MoveTranscriptCue(transcript, cueIndex, start, minimumWordDuration,
                             RulesForWords(transcript.words));
}

bool IsEmptyCueStyleOverride(const TranscriptCueStyleOverride& override) {
    return override.preset == 0 && !override.bold.present && !override.italic.present && override.align == 0;
}

namespace {

auto LowerBoundByTick(std::vector<TranscriptCueStyleOverride>& list, std::int64_t tick) {
    return std::lower_bound(
        list.begin(), list.end(), tick,
        [](const TranscriptCueStyleOverride& o, std::int64_t t) { return o.sourceStart < t; });
}

}  // namespace

const TranscriptCueStyleOverride* TranscriptCueStyleAt(const Transcript& transcript,
                                                       std::int64_t sourceTicks) {
    const auto& list = transcript.cueStyleOverrides;
    const auto it = std::lower_bound(
        list.begin(), list.end(), sourceTicks,
        [](const TranscriptCueStyleOverride& o, std::int64_t t) { return o.sourceStart < t; });
    return it != list.end() && it->sourceStart == sourceTicks ? &*it : nullptr;
}

void SetTranscriptCueStyleOverride(Transcript& transcript, const TranscriptCueStyleOverride& override) {
    auto& list = transcript.cueStyleOverrides;
    const auto it = LowerBoundByTick(list, override.sourceStart);
    const bool present = it != list.end() && it->sourceStart == override.sourceStart;
    if (IsEmptyCueStyleOverride(override)) {
        if (present) list.erase(it);
    } else if (present) {
        *it = override;
    } else {
        list.insert(it, override);
    }
}

void NormalizeCueStyles(std::vector<TranscriptCueStyleOverride>& overrides) {
    std::erase_if(overrides, IsEmptyCueStyleOverride);
    std::stable_sort(overrides.begin(), overrides.end(),
                     [](const auto& a, const auto& b) { return a.sourceStart < b.sourceStart; });
    overrides.erase(std::unique(overrides.begin(), overrides.end(),
                                [](const auto& a, const auto& b) { return a.sourceStart == b.sourceStart; }),
                    overrides.end());
}

}  // namespace kvr::project
