#include "editor/project/CaptionWords.h"

#include <locale.h>
#include <wctype.h>
#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>

#include "editor/project/Clip.h"
#include "editor/project/Saturating.h"
#include "editor/project/Sequence.h"
#include "editor/project/TitleAnimation.h"
#include "editor/project/TokenTable.h"
#include "editor/project/Track.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {
namespace {

using detail::SaturatingAdd;
using detail::SaturatingMul;
using detail::SaturatingSub;

constexpr std::int64_t kRevealMotionTicks = 20'321'280'000;  // 0.08 s
constexpr std::int64_t kOtherMotionTicks = 30'481'920'000;   // 0.12 s

// glibc's C locale maps ASCII only; the process locale is left as it is.
locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

wchar_t Upper(wchar_t c) {
    const locale_t locale = CaseLocale();
    const wint_t mapped =
        locale ? towupper_l(static_cast<wint_t>(c), locale) : std::towupper(static_cast<wint_t>(c));
    return static_cast<wchar_t>(mapped);
}

wchar_t Lower(wchar_t c) {
    const locale_t locale = CaseLocale();
    const wint_t mapped =
        locale ? towlower_l(static_cast<wint_t>(c), locale) : std::towlower(static_cast<wint_t>(c));
    return static_cast<wchar_t>(mapped);
}

bool IsBreakOrSpace(wchar_t c) {
    return c == L'\n' || c == L'\r' || IsTitleSpace(c);
}

std::size_t WordUnitCount(const std::wstring& text) {
    return TitleAnimationUnitSpans(text, TitleAnimationUnit::Word).size();
}

// The rules and segmentation the sequence shows the clip's transcript with.
TranscriptSegmentation SegmentClip(const Sequence& sequence, const Clip& clip, TranscriptRules* rules) {
    *rules = ResolveTranscriptRules(sequence, clip.transcript);
    return SegmentTranscriptDocument(clip.transcript, *rules);
}

void AppendWord(std::wstring& text, std::wstring_view word) {
    if (!text.empty()) text += L' ';
    text += word;
}

}  // namespace

std::wstring CaptionWordSchedule::Text() const {
    std::wstring text;
    for (const CaptionWordUnit& word : words) AppendWord(text, word.text);
    return text;
}

TitleUnitSchedule CaptionWordSchedule::UnitSchedule() const {
    TitleUnitSchedule schedule;
    if (!timed) return schedule;
    schedule.intervals.reserve(words.size());
    for (const CaptionWordUnit& word : words) schedule.intervals.push_back({word.begin, word.end});
    return schedule;
}

const Clip* CaptionClipAt(const Sequence& sequence, std::int64_t time) {
    const Track* track = CaptionSourceTrack(sequence);
    const Clip* clip = track ? track->ClipAt(time) : nullptr;
    return clip && clip->kind == ClipKind::Transcript && clip->enabled ? clip : nullptr;
}

std::optional<CaptionCueAtTime> CaptionCueAt(const Sequence& sequence, std::int64_t time) {
    const Clip* clip = CaptionClipAt(sequence, time);
    if (!clip) return std::nullopt;
    TranscriptRules rules;
    const TranscriptSegmentation segmentation = SegmentClip(sequence, *clip, &rules);
    CaptionClipCue cue = CaptionCueInClip(*clip, segmentation, time);
    if (!cue.found) return std::nullopt;
    CaptionCueAtTime out;
    out.begin = cue.begin;
    out.end = cue.end;
    out.text = CaptionLineText(cue.text, rules);
    if (const TranscriptCueStyleOverride* style = TranscriptCueStyleAt(clip->transcript, cue.sourceStart)) {
        out.styleOverride = *style;
    }
    return out;
}

CaptionClipCue CaptionCueInClip(const Clip& clip, const TranscriptSegmentation& segmentation,
                                std::int64_t time) {
    CaptionClipCue out;
    if (clip.kind != ClipKind::Transcript || !clip.enabled) return out;
    const std::int64_t clipEnd = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
    for (const TranscriptCueView& cue : segmentation.cues) {
        const Clip::TimelineSpan span = clip.TimelineSpanForSource(cue.startTick, cue.endTick);
        const std::int64_t begin = std::max(span.start, clip.timelineStart);
        const std::int64_t end = std::min(span.end, clipEnd);
        if (begin >= end || time < begin || time >= end) continue;
        std::wstring text = CueText(segmentation.words, cue);
        if (text.empty()) continue;
        out.found = true;
        out.firstWord = cue.firstWord;
        out.endWord = std::min<std::uint64_t>(cue.endWord, segmentation.words.size());
        out.sourceStart = cue.startTick;
        out.sourceEnd = cue.endTick;
        out.begin = begin;
        out.end = end;
        out.text = std::move(text);
        return out;
    }
    return out;
}

CaptionWordSchedule CaptionWordsInClip(const Clip& clip, const TranscriptSegmentation& segmentation,
                                       std::int64_t time) {
    CaptionWordSchedule schedule;
    const CaptionClipCue cue = CaptionCueInClip(clip, segmentation, time);
    if (!cue.found) return schedule;
    schedule.clipId = clip.id;
    schedule.sourceStart = cue.sourceStart;
    schedule.sourceEnd = cue.sourceEnd;
    schedule.begin = cue.begin;
    schedule.end = cue.end;
    const std::int64_t length = SaturatingSub(cue.end, cue.begin);
    for (std::uint64_t i = cue.firstWord; i < cue.endWord; ++i) {
        const TranscriptWord& word = segmentation.words[i];
        CaptionWordUnit unit;
        unit.text = word.text;
        unit.sourceStart = word.sourceStart;
        unit.sourceEnd = word.sourceEnd;
        unit.interpolated = word.timeInterpolated;
        schedule.interpolated = schedule.interpolated || word.timeInterpolated;
        const Clip::TimelineSpan span = clip.TimelineSpanForSource(word.sourceStart, word.sourceEnd);
        unit.begin = std::clamp<std::int64_t>(SaturatingSub(span.start, cue.begin), 0, length);
        unit.end = std::clamp<std::int64_t>(SaturatingSub(span.end, cue.begin), unit.begin, length);
        schedule.words.push_back(std::move(unit));
    }
    auto& words = schedule.words;
    const std::size_t n = words.size();
    if (!clip.reverse) {
        for (std::size_t i = 1; i < n; ++i) words[i].begin = std::max(words[i].begin, words[i - 1].begin);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 < n) words[i].end = std::min(words[i].end, words[i + 1].begin);
            words[i].end = std::max(words[i].end, words[i].begin);
        }
    }
    const bool distinctTimes =
        (n == 1 && words[0].sourceEnd > words[0].sourceStart) ||
        (n > 1 && std::any_of(words.begin() + 1, words.end(), [&words](const CaptionWordUnit& w) {
             return w.sourceStart != words[0].sourceStart;
         }));
    schedule.timed = !clip.reverse && distinctTimes && WordUnitCount(schedule.Text()) == n;
    return schedule;
}

CaptionWordSchedule CaptionWordsAt(const Sequence& sequence, std::int64_t time) {
    const Clip* clip = CaptionClipAt(sequence, time);
    if (!clip) return {};
    TranscriptRules rules;
    return CaptionWordsInClip(*clip, SegmentClip(sequence, *clip, &rules), time);
}

CaptionWordCursor CaptionWordCursorAt(const CaptionWordSchedule& schedule, std::int64_t cueTime) {
    if (!schedule.timed || schedule.words.empty()) return {};
    const auto& words = schedule.words;
    const auto after = std::partition_point(
        words.begin(), words.end(), [cueTime](const CaptionWordUnit& w) { return w.begin <= cueTime; });
    const auto k = static_cast<std::uint64_t>(after - words.begin());
    if (k == 0) return {};
    if (cueTime < words[k - 1].end) return {k - 1, k - 1};
    return {kNoCaptionWord, k};
}

CaptionWordCursor CaptionWordCursorAtFrame(const CaptionWordSchedule& schedule, std::int64_t time,
                                           std::int64_t frameTicks) {
    const std::int64_t later = SaturatingAdd(time, std::max<std::int64_t>(frameTicks, 0) / 2);
    return CaptionWordCursorAt(schedule, SaturatingSub(later, schedule.begin));
}

CaptionWordState CaptionWordStateFor(const CaptionWordCursor& cursor, std::uint64_t wordIndex) {
    if (wordIndex < cursor.said) return CaptionWordState::Said;
    if (wordIndex == cursor.current) return CaptionWordState::Speaking;
    return CaptionWordState::Coming;
}

std::vector<CaptionWordState> CaptionWordStatesAt(const CaptionWordSchedule& schedule, std::int64_t cueTime) {
    std::vector<CaptionWordState> states;
    if (!schedule.timed || schedule.words.empty()) return states;
    const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, cueTime);
    states.reserve(schedule.words.size());
    for (std::uint64_t i = 0; i < schedule.words.size(); ++i)
        states.push_back(CaptionWordStateFor(cursor, i));
    return states;
}

const wchar_t* CaptionWordStateDisplayName(CaptionWordState state) {
    static constexpr std::array<const wchar_t*, 3> kNames = {L"Said", L"Speaking", L"Coming"};
    return detail::TokenAt(kNames, state, kNames[2]);
}

bool FitCaptionWordsToFrameGrid(CaptionWordSchedule* schedule, std::int64_t frameTicks) {
    if (!schedule || frameTicks < 1 || schedule->words.empty()) return true;
    const std::int64_t length = SaturatingSub(schedule->end, schedule->begin);
    if (length < 1) return false;
    auto& words = schedule->words;
    const auto n = static_cast<std::int64_t>(words.size());
    if (n <= length / frameTicks) {
        std::int64_t previousEnd = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            CaptionWordUnit& word = words[static_cast<std::size_t>(i)];
            word.begin = std::min(std::max(word.begin, previousEnd),
                                  SaturatingSub(length, SaturatingMul(n - i, frameTicks)));
            word.end = std::min(std::max(word.end, SaturatingAdd(word.begin, frameTicks)),
                                SaturatingSub(length, SaturatingMul(n - 1 - i, frameTicks)));
            previousEnd = word.end;
        }
        return true;
    }
    for (std::int64_t i = 0; i < n; ++i) {
        CaptionWordUnit& word = words[static_cast<std::size_t>(i)];
        word.begin = vy::detail::MulDivTruncate(i, length, n);
        word.end = vy::detail::MulDivTruncate(i + 1, length, n);
    }
    return false;
}

VisibleCaptionText VisibleCaptionTextFor(const CaptionClipCue& cue, const TranscriptRules& rules,
                                         const CaptionWordSchedule& schedule, std::int64_t cueTime,
                                         const CaptionStyle& style) {
    VisibleCaptionText out;
    if (!cue.found) return out;
    const bool wordWindow = style.window == CaptionWindow::Word || style.window == CaptionWindow::Run;
    if (wordWindow && schedule.timed && !schedule.words.empty()) {
        const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, cueTime);
        std::uint64_t current = cursor.current;
        if (current == kNoCaptionWord) {
            if (style.window != CaptionWindow::Run || cursor.said == 0) return out;
            current = cursor.said - 1;
        }
        std::uint64_t first = current;
        if (style.window == CaptionWindow::Run) {
            const auto n = static_cast<std::uint64_t>(NormalizeCaptionRunWords(style.runWords));
            first = current + 1 >= n ? current + 1 - n : 0;
        }
        std::wstring text;
        for (std::uint64_t i = first; i <= current; ++i) {
            AppendWord(text, schedule.words[i].text);
            out.wordIndexes.push_back(i);
        }
        out.text = ApplyCaptionTextCase(text, style.textCase);
        return out;
    }
    out.text = ApplyCaptionTextCase(CaptionLineText(cue.text, rules), style.textCase);
    if (WordUnitCount(out.text) == schedule.words.size()) {
        out.wordIndexes.reserve(schedule.words.size());
        for (std::uint64_t i = 0; i < schedule.words.size(); ++i) out.wordIndexes.push_back(i);
    }
    return out;
}

CaptionWordSchedule CaptionWordsForVisible(const CaptionWordSchedule& schedule,
                                           const std::vector<std::uint64_t>& wordIndexes) {
    if (wordIndexes.empty()) return {};
    bool all = wordIndexes.size() == schedule.words.size();
    for (std::size_t i = 0; all && i < wordIndexes.size(); ++i) all = wordIndexes[i] == i;
    if (all) return schedule;
    CaptionWordSchedule out = schedule;
    out.words.clear();
    for (std::uint64_t index : wordIndexes) {
        if (index < schedule.words.size()) out.words.push_back(schedule.words[index]);
    }
    return out;
}

std::int64_t WordsMotionDuration(const UnitMotion& motion, TitleAnimationPreset preset,
                                 std::int64_t wordDuration) {
    std::int64_t d = motion.unitDuration;
    if (d < 1) d = preset == TitleAnimationPreset::FadeUnits ? kRevealMotionTicks : kOtherMotionTicks;
    return wordDuration > 0 ? std::min(d, wordDuration) : d;
}

std::vector<TitleProgramUnit> BuildSpokenCaptionDraws(const std::wstring& text,
                                                      const CaptionSpokenState& state, std::int64_t cueTime) {
    std::vector<TitleProgramUnit> draws;
    if (text.empty()) return draws;
    CaptionWordSchedule schedule = state.schedule;
    if (state.frameTicks >= 1) FitCaptionWordsToFrameGrid(&schedule, state.frameTicks);
    const bool drawable = schedule.timed && !schedule.words.empty();
    const bool highlight = state.highlight.enabled && drawable;
    if (!drawable || !(highlight || state.wordsMotion)) return draws;
    const std::vector<TitleUnitSpan> spans = TitleAnimationUnitSpans(text, TitleAnimationUnit::Word);
    const std::size_t n = schedule.words.size();
    if (spans.size() != n) return draws;
    const std::int64_t later = SaturatingAdd(cueTime, std::max<std::int64_t>(state.frameTicks, 0) / 2);

    std::vector<TitleUnitFrame> frames(n);
    if (state.wordsMotion) {
        UnitMotion motion = state.motion;
        if (state.motionPreset != TitleAnimationPreset::None) motion.preset = state.motionPreset;
        TitleUnitSchedule units = schedule.UnitSchedule();
        for (TitleUnitInterval& interval : units.intervals) {
            const std::int64_t length = SaturatingSub(interval.end, interval.begin);
            interval.end = SaturatingAdd(interval.begin, WordsMotionDuration(motion, motion.preset, length));
        }
        std::vector<TitleUnitFrame> moved =
            EvaluateTitleUnitFrames(text, TitleAnimationUnit::Word, units, motion, cueTime);
        if (moved.size() == n) frames = std::move(moved);
    }
    if (highlight) {
        const CaptionHighlight& h = state.highlight;
        const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, later);
        for (std::size_t i = 0; i < n; ++i) {
            TitleUnitFrame over;
            switch (CaptionWordStateFor(cursor, i)) {
                case CaptionWordState::Speaking: {
                    double strength = 1;
                    if (h.attack >= 1) {
                        const double since =
                            static_cast<double>(SaturatingSub(later, schedule.words[i].begin));
                        strength = std::clamp(since / static_cast<double>(h.attack), 0.0, 1.0);
                    }
                    over.colorMix = strength;
                    over.color = h.spokenFill;
                    over.scaleX = over.scaleY = 1 + (h.spokenScale - 1) * strength;
                    break;
                }
                case CaptionWordState::Coming:
                    over.opacity = h.comingOpacity;
                    break;
                case CaptionWordState::Said:
                    if (h.saidFill != state.fill) {
                        over.colorMix = 1;
                        over.color = h.saidFill;
                    }
                    break;
            }
            ComposeUnitFrame(&frames[i], over);
        }
    }
    draws.reserve(n);
    for (std::size_t i = 0; i < n; ++i) draws.push_back({spans[i].begin, spans[i].end, frames[i]});
    return draws;
}

std::wstring ApplyCaptionTextCase(std::wstring_view text, CaptionTextCase textCase) {
    std::wstring out(text);
    switch (textCase) {
        case CaptionTextCase::AsWritten:
            return out;
        case CaptionTextCase::Uppercase:
            for (wchar_t& c : out) {
                if (!IsBreakOrSpace(c)) c = Upper(c);
            }
            return out;
        case CaptionTextCase::Lowercase:
            for (wchar_t& c : out) {
                if (!IsBreakOrSpace(c)) c = Lower(c);
            }
            return out;
        default: {
            bool wordStart = true;
            for (wchar_t& c : out) {
                if (IsBreakOrSpace(c)) {
                    wordStart = true;
                    continue;
                }
                c = wordStart ? Upper(c) : Lower(c);
                wordStart = false;
            }
            return out;
        }
    }
}

}  // namespace kvr::project
