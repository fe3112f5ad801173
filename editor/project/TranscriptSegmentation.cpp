#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/Saturating.h"
#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

namespace {

constexpr double kSpeedSlack = 1e-9;

double CharsPerSecond(std::int64_t chars, std::int64_t ticks) {
    return static_cast<double>(chars) /
           (static_cast<double>(ticks) / static_cast<double>(vy::kTicksPerSecond));
}

// The end of the rule cue that starts at word b inside the region ending at regionEnd.
std::size_t GrowRuleCue(const std::vector<TranscriptWord>& words, std::size_t b, std::size_t regionEnd,
                        std::int64_t maxChars, const TranscriptRules& rules) {
    std::size_t e = b + 1;
    auto candidateChars = static_cast<std::int64_t>(words[b].text.size());
    std::int64_t count = 0;
    const double speedLimit = rules.charsPerSecond + kSpeedSlack;
    for (std::size_t k = b; k < regionEnd; ++k) {
        count += static_cast<std::int64_t>(words[k].text.size()) + (k > b ? 1 : 0);
        if (k > b) {
            const std::int64_t span = detail::SaturatingSub(words[k].sourceEnd, words[b].sourceStart);
            if (count > maxChars || span > rules.maxDuration) break;
            if (CharsPerSecond(count, std::max<std::int64_t>(span, 1)) > speedLimit) {
                if (candidateChars == 0) break;
                const std::int64_t candidateSpan =
                    detail::SaturatingSub(words[e - 1].sourceEnd, words[b].sourceStart);
                if (candidateSpan >= 1 && CharsPerSecond(candidateChars, candidateSpan) <= speedLimit) break;
            }
        }
        if (k + 1 == regionEnd) return regionEnd;
        if (!IsArticleText(words[k].text)) {
            e = k + 1;
            candidateChars = count;
        }
    }
    return e;
}

void LengthenShortCues(std::vector<TranscriptCueView>& cues, std::int64_t minDuration) {
    for (std::size_t i = cues.size(); i-- > 0;) {
        TranscriptCueView& cue = cues[i];
        if (detail::SaturatingSub(cue.endTick, cue.startTick) >= minDuration) continue;
        std::int64_t end = detail::SaturatingAdd(cue.startTick, minDuration);
        if (i + 1 < cues.size()) {
            const TranscriptCueView& next = cues[i + 1];
            end = std::min(end, std::max(next.startTick, detail::SaturatingSub(next.endTick, minDuration)));
        }
        cue.endTick = std::max(cue.endTick, end);
    }
}

void ResolveOverlaps(std::vector<TranscriptCueView>& cues) {
    for (std::size_t i = 1; i < cues.size(); ++i) {
        TranscriptCueView& previous = cues[i - 1];
        TranscriptCueView& cue = cues[i];
        if (cue.startTick >= previous.endTick) continue;
        if (previous.endTick < cue.endTick) {
            cue.startTick = previous.endTick;
        } else {
            previous.endTick = std::max(previous.startTick, cue.startTick);
            // The previous start was itself pushed past this cue's start (a word spanning later
            // words): this cue then follows it rather than overlap.
            if (cue.startTick < previous.endTick) {
                cue.startTick = previous.endTick;
                cue.endTick = std::max(cue.endTick, cue.startTick);
            }
        }
    }
}

}  // namespace

std::vector<TranscriptCueView> SegmentExpandedWords(const std::vector<TranscriptWord>& words,
                                                    const std::vector<std::int64_t>& breakTicks,
                                                    const TranscriptRules& rules) {
    const std::size_t n = words.size();
    std::vector<TranscriptCueView> cues;
    if (n == 0) return cues;
    std::vector<std::int64_t> breaks = breakTicks;
    std::sort(breaks.begin(), breaks.end());

    std::vector<std::size_t> next(n, n);
    for (std::size_t i = n - 1; i-- > 0;) {
        const auto found = std::upper_bound(breaks.begin(), breaks.end(), words[i].sourceStart);
        next[i] = found != breaks.end() && *found <= words[i + 1].sourceStart ? i + 1 : next[i + 1];
    }

    const std::int64_t lines = rules.maxLines < 1 ? 1 : rules.maxLines;
    const std::int64_t maxChars = std::max<std::int64_t>(1, std::int64_t{rules.charsPerLine} * lines);
    bool kept = !breaks.empty() && breaks.front() <= words[0].sourceStart;

    std::size_t b = 0;
    while (b < n) {
        const std::size_t d = next[b];
        std::size_t e = 0;
        if (kept && std::all_of(words.begin() + static_cast<std::ptrdiff_t>(b),
                                words.begin() + static_cast<std::ptrdiff_t>(d),
                                [](const TranscriptWord& w) { return w.timeInterpolated; })) {
            e = d;
        } else {
            e = GrowRuleCue(words, b, d, maxChars, rules);
            kept = false;
        }
        TranscriptCueView cue;
        cue.firstWord = b;
        cue.endWord = e;
        cue.startTick = words[b].sourceStart;
        cue.endTick = std::max(words[e - 1].sourceEnd, cue.startTick);
        cues.push_back(cue);
        b = e;
    }
    LengthenShortCues(cues, rules.minDuration);
    ResolveOverlaps(cues);
    return cues;
}

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript, const TranscriptRules& rules) {
    TranscriptSegmentation segmentation;
    segmentation.words = ExpandPhraseWords(transcript.words);
    segmentation.cues = SegmentExpandedWords(segmentation.words, transcript.breakTicks, rules);
    return segmentation;
}

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript) {
    return SegmentTranscriptDocument(transcript, RulesForWords(transcript.words));
}

std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript, const TranscriptRules& rules) {
    return SegmentExpandedWords(ExpandPhraseWords(transcript.words), transcript.breakTicks, rules);
}

std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript) {
    return SegmentTranscript(transcript, RulesForWords(transcript.words));
}

std::wstring CueText(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue) {
    std::wstring text;
    for (std::uint64_t i = cue.firstWord; i < cue.endWord && i < words.size(); ++i) {
        if (!text.empty()) text += L' ';
        text += words[i].text;
    }
    return text;
}

std::wstring CueText(const Transcript& transcript, const TranscriptCueView& cue) {
    return CueText(ExpandPhraseWords(transcript.words), cue);
}

std::wstring CueLines(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                      const TranscriptRules& rules) {
    return CaptionLineText(CueText(words, cue), rules);
}

bool CueTooFast(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                const TranscriptRules& rules) {
    if (cue.firstWord >= cue.endWord) return false;
    const std::int64_t span = detail::SaturatingSub(cue.endTick, cue.startTick);
    if (span < 1) return true;
    const std::wstring text = CueText(words, cue);
    if (text.empty()) return false;
    return CharsPerSecond(static_cast<std::int64_t>(text.size()), span) > rules.charsPerSecond + kSpeedSlack;
}

bool CueTooFast(const Transcript& transcript, const TranscriptCueView& cue, const TranscriptRules& rules) {
    return CueTooFast(ExpandPhraseWords(transcript.words), cue, rules);
}

std::pair<std::size_t, std::size_t> VisibleCues(const std::vector<TranscriptCueView>& cues, std::int64_t from,
                                                std::int64_t to) {
    if (from >= to || cues.empty()) return {0, 0};
    const auto first = std::partition_point(cues.begin(), cues.end(),
                                            [from](const TranscriptCueView& c) { return c.endTick <= from; });
    const auto last = std::partition_point(cues.begin(), cues.end(),
                                           [to](const TranscriptCueView& c) { return c.startTick < to; });
    const auto f = static_cast<std::size_t>(first - cues.begin());
    const auto l = static_cast<std::size_t>(last - cues.begin());
    return {f, std::max(f, l)};
}

}  // namespace kvr::project
