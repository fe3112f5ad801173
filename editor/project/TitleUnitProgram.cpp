#include "editor/project/TitleUnitProgram.h"

#include <algorithm>
#include <string_view>

#include "editor/project/TitleAnimation.h"

namespace kvr::project {
namespace {

constexpr std::uint32_t kCycleShape = 1;

struct ResolvedGroup {
    const TitleUnitGroup* group = nullptr;
    std::vector<TitleUnitSpan> spans;
    std::vector<TitleUnitSchedule> schedules;  // one per segment
    std::vector<TitleUnitInterval> windows;    // one per segment
};

std::wstring_view Trimmed(std::wstring_view s) {
    while (!s.empty() && IsTitleSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTitleSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool GroupActs(const TitleUnitGroup& group) {
    const TitleUnitTreatment& t = group.treatment;
    return t.colorEnabled || t.opacity != 1 || t.scale != 1 || !group.segments.empty();
}

// The segment's contribution to span j at time t, composed onto state; false when it has none.
bool ComposeSegment(const TitleUnitSegment& segment, const TitleUnitSchedule& schedule,
                    TitleUnitInterval window, std::size_t j, std::int64_t t, TitleUnitFrame* state) {
    if (j >= schedule.intervals.size()) return false;
    const auto [b, e] = schedule.intervals[j];
    const std::int64_t period = segment.period > 0 ? segment.period : e - b;
    if (period < 1) return false;
    std::int64_t runs = std::max<std::int64_t>(window.end - b, 0) / period + 1;
    if (segment.repeat >= 1) runs = std::min<std::int64_t>(runs, segment.repeat);
    if (t >= std::min(b + runs * period, window.end)) return false;

    const bool cycle = segment.shape == kCycleShape;
    double progress = 0;
    if (t < b) {
        if (cycle || static_cast<TitleUnitPreState>(segment.motion.preState) == TitleUnitPreState::Neutral)
            return false;
    } else {
        const double phase = static_cast<double>((t - b) % period) / static_cast<double>(period);
        progress = cycle ? std::abs(2 * phase - 1) : phase;
    }
    const double eased = detail::EaseUnitProgress(segment.motion.ease, progress);
    ComposeUnitFrame(state, detail::UnitMotionFrame(segment.motion, eased, j));
    return true;
}

}  // namespace

std::vector<TitleUnitSpan> ResolveTitleUnitGroupSpans(const std::wstring& text, const TitleUnitGroup& group) {
    std::vector<TitleUnitSpan> spans;
    if (text.empty()) return spans;
    const std::uint64_t length = text.size();
    if (!group.spans.empty()) {
        for (const TitleUnitSpan& span : group.spans) {
            const TitleUnitSpan clipped{std::min(span.begin, length), std::min(span.end, length)};
            if (clipped.begin < clipped.end) spans.push_back(clipped);
        }
        return spans;
    }
    if (group.match.empty()) return TitleAnimationUnitSpans(text, group.unit);
    if (text.size() < group.match.size()) return spans;
    const std::wstring_view match = Trimmed(group.match);
    if (match.empty()) return spans;
    const std::wstring_view whole(text);
    for (const TitleUnitSpan& unit : TitleAnimationUnitSpans(text, TitleAnimationUnit::Word)) {
        const std::wstring_view word = Trimmed(whole.substr(unit.begin, unit.end - unit.begin));
        if (TitleWordsEqual(word, match)) spans.push_back({unit.begin, unit.begin + word.size()});
    }
    return spans;
}

bool TitleUnitProgramActs(const TitleUnitProgram& program) {
    return std::any_of(program.groups.begin(), program.groups.end(), GroupActs);
}

bool TitleAnimationHasUnitProgram(const TitleAnimation& animation) {
    const TitleUnitProgram* program = animation.program.get();
    return animation.enabled && program && TitleUnitProgramActs(*program);
}

std::vector<TitleProgramUnit> EvaluateTitleUnitFrames(const std::wstring& text,
                                                      const TitleUnitProgram& program,
                                                      TitleUnitInterval window, std::int64_t time) {
    if (text.empty() || program.groups.empty()) return {};
    window.end = std::max(window.end, window.begin);

    std::vector<std::uint64_t> cuts = {0, text.size()};
    std::vector<ResolvedGroup> resolved;
    for (const TitleUnitGroup& group : program.groups) {
        if (!GroupActs(group)) continue;
        ResolvedGroup r{&group, ResolveTitleUnitGroupSpans(text, group), {}, {}};
        if (r.spans.empty()) continue;
        for (const TitleUnitSpan& span : r.spans) {
            cuts.push_back(span.begin);
            cuts.push_back(span.end);
        }
        for (const TitleUnitSegment& segment : group.segments) {
            const std::int64_t start = std::clamp(segment.begin, window.begin, window.end);
            const std::int64_t end =
                segment.end > segment.begin ? std::clamp(segment.end, start, window.end) : window.end;
            const TitleUnitInterval segmentWindow{start, end};
            const bool marks = static_cast<TitleUnitTiming>(segment.timing) == TitleUnitTiming::Marks &&
                               !segment.marks.empty();
            r.schedules.push_back(
                marks ? MakeMarksSchedule(r.spans.size(), segment.motion, segment.marks, segmentWindow)
                      : MakeStaggerSchedule(r.spans.size(), segment.motion, segmentWindow));
            r.windows.push_back(segmentWindow);
        }
        resolved.push_back(std::move(r));
    }
    if (resolved.empty()) return {};

    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const std::size_t pieceCount = cuts.size() - 1;
    std::vector<TitleUnitFrame> pieces(pieceCount);

    for (const ResolvedGroup& r : resolved) {
        const TitleUnitTreatment& treatment = r.group->treatment;
        for (std::size_t j = 0; j < r.spans.size(); ++j) {
            const auto first = static_cast<std::size_t>(
                std::lower_bound(cuts.begin(), cuts.end(), r.spans[j].begin) - cuts.begin());
            const auto last = static_cast<std::size_t>(
                std::lower_bound(cuts.begin(), cuts.end(), r.spans[j].end) - cuts.begin());
            if (first >= pieceCount) continue;

            TitleUnitFrame state;
            if (treatment.colorEnabled) {
                state.colorMix = 1;
                state.color = treatment.color;
            }
            state.opacity = treatment.opacity;
            state.scaleX = state.scaleY = treatment.scale;
            bool applies = treatment.colorEnabled || treatment.opacity != 1 || treatment.scale != 1;
            for (std::size_t k = 0; k < r.schedules.size(); ++k) {
                if (ComposeSegment(r.group->segments[k], r.schedules[k], r.windows[k], j, time, &state))
                    applies = true;
            }
            if (!applies) continue;
            for (std::size_t piece = first; piece < last && piece < pieceCount; ++piece) {
                ComposeUnitFrame(&pieces[piece], state);
            }
        }
    }

    const TitleUnitFrame neutral;
    if (std::all_of(pieces.begin(), pieces.end(), [&](const TitleUnitFrame& f) { return f == neutral; }))
        return {};

    std::vector<TitleProgramUnit> result;
    for (std::size_t piece = 0; piece < pieceCount; ++piece) {
        if (!result.empty() && result.back().end == cuts[piece] && result.back().frame == pieces[piece]) {
            result.back().end = cuts[piece + 1];
        } else {
            result.push_back({cuts[piece], cuts[piece + 1], pieces[piece]});
        }
    }
    return result;
}

std::vector<TitleProgramUnit> EvaluateTitleUnitProgram(const std::wstring& text,
                                                       const TitleAnimation& animation, std::int64_t time,
                                                       std::int64_t clipDuration) {
    if (!TitleAnimationHasUnitProgram(animation)) return {};
    return EvaluateTitleUnitFrames(text, *animation.program.get(),
                                   ResolveTitleAnimationWindow(animation, clipDuration), time);
}

}  // namespace kvr::project
