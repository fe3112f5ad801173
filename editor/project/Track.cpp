#include "editor/project/Track.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "editor/project/CopyOnWrite.h"
#include "editor/project/Saturating.h"

namespace kvr::project {

namespace {

using detail::MakeUnique;

using detail::SaturatingAdd;
using detail::SaturatingSub;

constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();

std::uint64_t Distance(std::int64_t a, std::int64_t b) {
    return a >= b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                  : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

// What each side of a cut must at least last for a transition of that alignment; none for an
// alignment outside the three.
std::optional<std::pair<std::int64_t, std::int64_t>> SideNeeds(TransitionAlignment alignment,
                                                               std::int64_t duration) {
    switch (alignment) {
        case TransitionAlignment::Centered:
            return std::pair{duration / 2, duration / 2};
        case TransitionAlignment::StartAtCut:
            return std::pair{std::int64_t{0}, duration};
        case TransitionAlignment::EndAtCut:
            return std::pair{duration, std::int64_t{0}};
    }
    return std::nullopt;
}

}  // namespace

Track::Track(std::uint64_t id, TrackKind kind, std::wstring name) : data_(std::make_shared<Data>()) {
    data_->id = id;
    data_->kind = kind;
    data_->name = std::move(name);
}

std::shared_ptr<Track::ClipIndex> Track::MakeEmptyIndex() {
    auto index = std::make_shared<ClipIndex>();
    index->max_load_factor(1.0f);
    return index;
}

void Track::EnsureUnique() {
    MakeUnique(data_);
}

void Track::EnsureUniqueClips() {
    EnsureUnique();
    MakeUnique(data_->clips);
}

void Track::EnsureUniqueClipIndex() {
    EnsureUnique();
    MakeUnique(data_->clipIndex);
}

void Track::EnsureUniqueTransitions() {
    EnsureUnique();
    MakeUnique(data_->transitions);
}

void Track::SetName(std::wstring name) {
    MutableData().name = std::move(name);
}

Track::Data& Track::MutableData() {
    EnsureUnique();
    return *data_;
}

Clip& Track::MutableClipAt(std::size_t position) {
    EnsureUniqueClips();
    std::shared_ptr<Clip>& clip = (*data_->clips)[position];
    MakeUnique(clip);
    return *clip;
}

void Track::RebuildClipIndex() {
    auto index = MakeEmptyIndex();
    const ClipList& clips = *data_->clips;
    index->reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) (*index)[clips[i]->id] = i;
    EnsureUnique();
    data_->clipIndex = std::move(index);
}

std::size_t Track::LowerBound(std::int64_t time) const {
    const ClipList& clips = *data_->clips;
    return static_cast<std::size_t>(std::partition_point(clips.begin(), clips.end(),
                                                         [time](const std::shared_ptr<Clip>& clip) {
                                                             return clip->timelineStart < time;
                                                         }) -
                                    clips.begin());
}

const Clip* Track::FindClip(std::uint64_t id) const {
    for (const std::shared_ptr<Clip>& clip : *data_->clips) {
        if (clip->id == id) return clip.get();
    }
    return nullptr;
}

Clip* Track::FindClip(std::uint64_t id) {
    const std::ptrdiff_t position = IndexOf(id);
    return position < 0 ? nullptr : &MutableClipAt(static_cast<std::size_t>(position));
}

std::ptrdiff_t Track::IndexOf(std::uint64_t id) const {
    const auto found = data_->clipIndex->find(id);
    if (found == data_->clipIndex->end()) return -1;
    const ClipList& clips = *data_->clips;
    // A stale entry (the index is rebuilt lazily by some edits) counts as absent.
    if (found->second >= clips.size() || clips[found->second]->id != id) return -1;
    return static_cast<std::ptrdiff_t>(found->second);
}

std::ptrdiff_t Track::IndexAt(std::int64_t time) const {
    const ClipList& clips = *data_->clips;
    const auto after = std::partition_point(
        clips.begin(), clips.end(),
        [time](const std::shared_ptr<Clip>& clip) { return clip->timelineStart <= time; });
    if (after == clips.begin()) return -1;
    const auto position = after - clips.begin() - 1;
    return ClipTimelineEnd(*clips[static_cast<std::size_t>(position)]) > time ? position : -1;
}

const Clip* Track::ClipAt(std::int64_t time) const {
    const std::ptrdiff_t position = IndexAt(time);
    return position < 0 ? nullptr : (*data_->clips)[static_cast<std::size_t>(position)].get();
}

Clip* Track::ClipAt(std::int64_t time) {
    const std::ptrdiff_t position = IndexAt(time);
    return position < 0 ? nullptr : &MutableClipAt(static_cast<std::size_t>(position));
}

TrackRange Track::ClipRange(std::int64_t start, std::int64_t end) const {
    const ClipList& clips = *data_->clips;
    if (start >= end || clips.empty()) return {};
    const auto first =
        std::partition_point(clips.begin(), clips.end(),
                             [start](const std::shared_ptr<Clip>& clip) { return ClipTimelineEnd(*clip) <= start; });
    const auto last = std::partition_point(
        first, clips.end(), [end](const std::shared_ptr<Clip>& clip) { return clip->timelineStart < end; });
    return {static_cast<std::size_t>(first - clips.begin()), static_cast<std::size_t>(last - clips.begin())};
}

bool Track::IsRangeFree(std::int64_t start, std::int64_t length, std::uint64_t ignoreId) const {
    if (length < 1) return false;
    const std::int64_t end = SaturatingAdd(start, length);
    for (const std::shared_ptr<Clip>& clip : *data_->clips) {
        if (clip->id != ignoreId && ClipTimelineEnd(*clip) > start && clip->timelineStart < end) return false;
    }
    return true;
}

std::optional<std::pair<std::int64_t, std::int64_t>> Track::BoundedGapAt(std::int64_t time) const {
    const ClipList& clips = *data_->clips;
    if (time < 0 || clips.empty() || IndexAt(time) >= 0) return std::nullopt;
    const std::size_t next = LowerBound(time);
    if (next >= clips.size()) return std::nullopt;
    const std::int64_t nextStart = clips[next]->timelineStart;
    const std::int64_t previousEnd = next == 0 ? 0 : ClipTimelineEnd(*clips[next - 1]);
    if (previousEnd <= time && time < nextStart && previousEnd < nextStart)
        return std::pair{previousEnd, nextStart};
    return std::nullopt;
}

std::optional<std::int64_t> Track::AdjacentEdge(std::int64_t time, bool forward) const {
    const ClipList& clips = *data_->clips;
    if (clips.empty()) return std::nullopt;
    if (forward) {
        const auto after = std::partition_point(
            clips.begin(), clips.end(),
            [time](const std::shared_ptr<Clip>& clip) { return clip->timelineStart <= time; });
        std::optional<std::int64_t> edge;
        if (after != clips.end()) edge = (*after)->timelineStart;
        if (after != clips.begin()) {
            const std::int64_t end = ClipTimelineEnd(**(after - 1));
            if (end > time && (!edge || end < *edge)) edge = end;
        }
        return edge;
    }
    const std::size_t before = LowerBound(time);
    if (before == 0) return std::nullopt;
    const Clip& clip = *clips[before - 1];
    const std::int64_t end = ClipTimelineEnd(clip);
    return end < time ? end : clip.timelineStart;
}

std::vector<std::uint64_t> Track::ClipsFrom(std::int64_t time, bool forward) const {
    std::vector<std::uint64_t> ids;
    for (const std::shared_ptr<Clip>& clip : *data_->clips) {
        if (forward ? ClipTimelineEnd(*clip) > time : clip->timelineStart <= time) ids.push_back(clip->id);
    }
    return ids;
}

void Track::CollectEdges(std::vector<std::int64_t>& edges) const {
    const ClipList& clips = *data_->clips;
    edges.reserve(edges.size() + 2 * clips.size());
    for (const std::shared_ptr<Clip>& clip : clips) {
        edges.push_back(clip->timelineStart);
        edges.push_back(ClipTimelineEnd(*clip));
    }
}

std::optional<TrackCut> Track::CutAt(std::int64_t time, std::int64_t tolerance) const {
    const ClipList& clips = *data_->clips;
    const std::int64_t radius = std::max<std::int64_t>(tolerance, 0);
    const std::int64_t low = SaturatingSub(time, radius);
    const std::int64_t high = SaturatingAdd(time, radius);
    const auto firstEnding = std::partition_point(
        clips.begin(), clips.end(), [low](const std::shared_ptr<Clip>& clip) { return ClipTimelineEnd(*clip) <= low; });
    const auto pastStarting = std::partition_point(
        clips.begin(), clips.end(),
        [high](const std::shared_ptr<Clip>& clip) { return clip->timelineStart <= high; });
    const std::size_t begin =
        firstEnding == clips.begin() ? 0 : static_cast<std::size_t>(firstEnding - clips.begin() - 1);
    const std::size_t end =
        std::min(clips.size(), static_cast<std::size_t>(pastStarting - clips.begin()) + 1);

    std::optional<std::int64_t> best;
    std::uint64_t bestDistance = 0;
    const auto consider = [&](std::int64_t edge) {
        const std::uint64_t distance = Distance(edge, time);
        if (distance <= static_cast<std::uint64_t>(radius) && (!best || distance < bestDistance)) {
            best = edge;
            bestDistance = distance;
        }
    };
    for (std::size_t i = begin; i < end; ++i) {
        consider(clips[i]->timelineStart);
        consider(ClipTimelineEnd(*clips[i]));
    }
    if (!best) return std::nullopt;

    TrackCut cut{*best, 0, 0};
    for (std::size_t i = begin; i < end; ++i) {
        if (!cut.outgoingClipId && ClipTimelineEnd(*clips[i]) == *best) cut.outgoingClipId = clips[i]->id;
        if (!cut.incomingClipId && clips[i]->timelineStart == *best) cut.incomingClipId = clips[i]->id;
    }
    if (!cut.outgoingClipId && !cut.incomingClipId) return std::nullopt;
    return cut;
}

const Transition* Track::FindTransition(std::uint64_t id) const {
    for (const Transition& transition : *data_->transitions) {
        if (transition.id == id) return &transition;
    }
    return nullptr;
}

Transition* Track::FindTransition(std::uint64_t id) {
    EnsureUniqueTransitions();
    for (Transition& transition : *data_->transitions) {
        if (transition.id == id) return &transition;
    }
    return nullptr;
}

TrackRange Track::TransitionRange(std::int64_t start, std::int64_t end) const {
    const TransitionList& transitions = *data_->transitions;
    if (start >= end || transitions.empty()) return {};
    const auto startsBefore = [](std::int64_t time) {
        return [time](const Transition& transition) { return transition.Start() < time; };
    };
    auto first = std::partition_point(transitions.begin(), transitions.end(), startsBefore(start));
    while (first != transitions.begin()) {
        const Transition& previous = *(first - 1);
        if (SaturatingAdd(previous.Start(), previous.duration) <= start) break;
        --first;
    }
    const auto last = std::partition_point(first, transitions.end(), startsBefore(end));
    return {static_cast<std::size_t>(first - transitions.begin()),
            static_cast<std::size_t>(last - transitions.begin())};
}

const Transition* Track::TransitionAt(std::int64_t time) const {
    if (time == kMaxTicks) return nullptr;
    const TrackRange range = TransitionRange(time, time + 1);
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Transition& transition = (*data_->transitions)[i];
        const std::int64_t start = transition.Start();
        if (start <= time && time < SaturatingAdd(start, transition.duration)) return &transition;
    }
    return nullptr;
}

bool Track::CanAddTransition(std::int64_t cut, TransitionType type, std::int64_t duration,
                             TransitionAlignment alignment) const {
    if (duration <= 0) return false;
    const TrackKind kind = data_->kind;
    if (kind == TrackKind::Transcript || IsAudioCrossfade(type) != (kind == TrackKind::Audio)) return false;
    const ClipList& clips = *data_->clips;
    if (clips.empty()) return false;
    const std::size_t at = LowerBound(cut);
    const Clip* incoming = at < clips.size() && clips[at]->timelineStart == cut ? clips[at].get() : nullptr;
    const Clip* outgoing = at > 0 && ClipTimelineEnd(*clips[at - 1]) == cut ? clips[at - 1].get() : nullptr;
    if (!incoming && !outgoing) return false;
    const auto needs = SideNeeds(alignment, duration);
    if (!needs) return false;
    if (outgoing && outgoing->timelineDuration < needs->first) return false;
    if (incoming && incoming->timelineDuration < needs->second) return false;
    return std::none_of(data_->transitions->begin(), data_->transitions->end(),
                        [cut](const Transition& transition) { return transition.cutPoint == cut; });
}

bool Track::Insert(const Clip& clip) {
    if (clip.timelineDuration < 1 || !IsRangeFree(clip.timelineStart, clip.timelineDuration, 0)) return false;
    const std::size_t at = LowerBound(clip.timelineStart);
    EnsureUniqueClips();
    data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(at),
                         std::make_shared<Clip>(clip));
    RebuildClipIndex();
    return true;
}

bool Track::InsertBatch(std::vector<Clip> clips) {
    if (clips.empty()) return true;
    std::stable_sort(clips.begin(), clips.end(),
                     [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
    const ClipList& existing = *data_->clips;
    ClipList merged;
    merged.reserve(existing.size() + clips.size());
    std::size_t old = 0;
    std::size_t added = 0;
    while (old < existing.size() || added < clips.size()) {
        if (added == clips.size() ||
            (old < existing.size() && clips[added].timelineStart >= existing[old]->timelineStart)) {
            merged.push_back(existing[old++]);
        } else {
            merged.push_back(std::make_shared<Clip>(std::move(clips[added++])));
        }
    }
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (merged[i]->timelineDuration <= 0) return false;
        if (i > 0 && merged[i]->timelineStart < ClipTimelineEnd(*merged[i - 1])) return false;
    }
    EnsureUnique();
    data_->clips = std::make_shared<ClipList>(std::move(merged));
    RebuildClipIndex();
    return true;
}

void Track::SortClips() {
    EnsureUniqueClips();
    std::stable_sort(data_->clips->begin(), data_->clips->end(),
                     [](const std::shared_ptr<Clip>& a, const std::shared_ptr<Clip>& b) {
                         return a->timelineStart < b->timelineStart;
                     });
    RebuildClipIndex();
}

namespace {

// The head piece [0, length) of a clip cut at length: it keeps the clip's id.
void MakeHeadPiece(Clip& head, const Clip& whole, std::int64_t length, const vy::Rational& frameRate) {
    const Clip::SourceSplit split = whole.SplitSourceAt(length);
    head.ShiftAnimation(0);
    head.sourceIn = split.headIn;
    head.sourceOut = split.headOut;
    if (!head.FitSourceToDuration(length, Clip::Edge::Tail, frameRate)) head.timelineDuration = length;
    head.AdoptFadesForRange(whole, 0, length);
}

// The tail piece of a clip cut at offset: it starts at the cut and plays its keyframes from there.
Clip MakeTailPiece(const Clip& whole, std::int64_t offset, std::uint64_t id, const vy::Rational& frameRate) {
    const Clip::SourceSplit split = whole.SplitSourceAt(offset);
    Clip tail = whole;
    tail.id = id;
    tail.timelineStart = SaturatingAdd(whole.timelineStart, offset);
    tail.sourceIn = split.tailIn;
    tail.sourceOut = split.tailOut;
    const std::int64_t length = SaturatingSub(whole.timelineDuration, offset);
    if (!tail.FitSourceToDuration(length, Clip::Edge::Head, frameRate)) tail.timelineDuration = length;
    tail.ShiftAnimation(-offset, whole.timelineDuration);
    tail.AdoptFadesForRange(whole, offset, whole.timelineDuration);
    return tail;
}

void RestoreFades(Clip& clip, const Clip& from) {
    clip.fadeIn = from.fadeIn;
    clip.fadeInOffset = from.fadeInOffset;
    clip.fadeOut = from.fadeOut;
    clip.fadeOutBeyond = from.fadeOutBeyond;
}

// One frame at the rate, or 0 without a usable rate.
std::int64_t FrameTicks(const vy::Rational& frameRate) {
    if (frameRate.num == 0 || frameRate.den == 0) return 0;
    return vy::detail::MulDivRound(frameRate.den, vy::kTicksPerSecond, frameRate.num);
}

}  // namespace

void Track::Overwrite(const Clip& clip, std::uint64_t newId, const vy::Rational& frameRate) {
    if (clip.timelineDuration <= 0) return;
    const std::int64_t a = clip.timelineStart;
    const std::int64_t b = ClipTimelineEnd(clip);
    const ClipList& clips = *data_->clips;
    ClipList rebuilt;
    rebuilt.reserve(clips.size() + 2);
    // Cuts after the overwritten span that the replaced clips led into, and the piece that now leads.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> outgoingTails;
    for (const std::shared_ptr<Clip>& existing : clips) {
        const Clip& c = *existing;
        if (ClipTimelineEnd(c) <= a || c.timelineStart >= b) {
            rebuilt.push_back(existing);
            continue;
        }
        const bool hasHead = c.timelineStart < a;
        if (hasHead) {
            auto head = std::make_shared<Clip>(c);
            MakeHeadPiece(*head, c, a - c.timelineStart, frameRate);
            rebuilt.push_back(std::move(head));
        }
        if (ClipTimelineEnd(c) > b) {
            const std::uint64_t tailId = hasHead ? newId : c.id;
            rebuilt.push_back(
                std::make_shared<Clip>(MakeTailPiece(c, b - c.timelineStart, tailId, frameRate)));
            outgoingTails.emplace_back(c.id, tailId);
        }
    }
    rebuilt.push_back(std::make_shared<Clip>(clip));
    EnsureUnique();
    data_->clips = std::make_shared<ClipList>(std::move(rebuilt));
    SortClips();

    for (const auto& [replacedId, tailId] : outgoingTails) {
        if (replacedId == tailId) continue;
        const auto follows = [&, replacedId = replacedId](const Transition& transition) {
            return transition.outgoingClipId == replacedId && transition.cutPoint > b;
        };
        if (std::none_of(data_->transitions->begin(), data_->transitions->end(), follows)) continue;
        EnsureUniqueTransitions();
        for (Transition& transition : *data_->transitions) {
            if (follows(transition)) transition.outgoingClipId = tailId;
        }
    }
}

void Track::InsertGap(std::int64_t time, std::int64_t length, std::uint64_t newId,
                      const vy::Rational& frameRate) {
    if (length <= 0) return;
    const Clip* covering = std::as_const(*this).ClipAt(time);
    if (covering && covering->timelineStart < time) SplitAt(time, newId, frameRate);
    for (std::size_t i = 0; i < data_->clips->size(); ++i) {
        const Clip& clip = *(*data_->clips)[i];
        if (clip.id == 0 || clip.timelineStart < time) continue;
        Clip& moved = MutableClipAt(i);
        moved.timelineStart = SaturatingAdd(moved.timelineStart, length);
    }
    const auto later = [time](const Transition& transition) { return transition.cutPoint >= time; };
    if (std::none_of(data_->transitions->begin(), data_->transitions->end(), later)) return;
    EnsureUniqueTransitions();
    for (Transition& transition : *data_->transitions) {
        if (later(transition)) transition.cutPoint = SaturatingAdd(transition.cutPoint, length);
    }
}

void Track::InsertAndRipple(const Clip& clip, std::uint64_t newId, const vy::Rational& frameRate) {
    if (clip.timelineDuration < 1) return;
    InsertGap(clip.timelineStart, clip.timelineDuration, newId, frameRate);
    const std::size_t at = LowerBound(clip.timelineStart);
    EnsureUniqueClips();
    data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(at),
                         std::make_shared<Clip>(clip));
    RebuildClipIndex();
}

std::uint64_t Track::SplitAt(std::int64_t time, std::uint64_t newId, const vy::Rational& frameRate) {
    const std::ptrdiff_t found = IndexAt(time);
    if (found < 0) return 0;
    const auto position = static_cast<std::size_t>(found);
    const Clip whole = *(*data_->clips)[position];
    if (whole.timelineStart >= time) return 0;
    const std::int64_t offset = time - whole.timelineStart;

    auto tail = std::make_shared<Clip>(MakeTailPiece(whole, offset, newId, frameRate));
    MakeHeadPiece(MutableClipAt(position), whole, offset, frameRate);
    data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(position) + 1, std::move(tail));
    RebuildClipIndex();

    const auto follows = [&](const Transition& transition) {
        return transition.cutPoint > time && transition.outgoingClipId == whole.id;
    };
    if (std::any_of(data_->transitions->begin(), data_->transitions->end(), follows)) {
        EnsureUniqueTransitions();
        for (Transition& transition : *data_->transitions) {
            if (follows(transition)) transition.outgoingClipId = newId;
        }
    }
    return newId;
}

void Track::ShiftClips(std::int64_t time, std::int64_t delta, std::uint64_t skipId, bool inclusive) {
    if (delta == 0) return;
    for (std::size_t i = 0; i < data_->clips->size(); ++i) {
        const Clip& clip = *(*data_->clips)[i];
        if (clip.id == skipId) continue;
        if (inclusive ? clip.timelineStart >= time : clip.timelineStart > time) {
            Clip& moved = MutableClipAt(i);
            moved.timelineStart = SaturatingAdd(moved.timelineStart, delta);
        }
    }
}

bool Track::Remove(std::uint64_t id) {
    const std::ptrdiff_t position = IndexOf(id);
    if (position < 0) return false;
    EnsureUniqueClips();
    data_->clips->erase(data_->clips->begin() + position);
    RebuildClipIndex();
    return true;
}

std::size_t Track::RemoveSourceClips(std::uint64_t mediaId) {
    const auto plays = [mediaId](const std::shared_ptr<Clip>& clip) {
        return clip->sourceId == mediaId && (clip->kind == ClipKind::Video || clip->kind == ClipKind::Audio ||
                                             clip->kind == ClipKind::Nested);
    };
    const auto count =
        static_cast<std::size_t>(std::count_if(data_->clips->begin(), data_->clips->end(), plays));
    if (count == 0) return 0;
    EnsureUniqueClips();
    std::erase_if(*data_->clips, plays);
    RebuildClipIndex();
    ReanchorTransitions();
    return count;
}

bool Track::RemoveAndRipple(std::uint64_t id) {
    const std::ptrdiff_t position = IndexOf(id);
    if (position < 0) return false;
    const Clip& removed = *(*data_->clips)[static_cast<std::size_t>(position)];
    const std::int64_t length = removed.timelineDuration;
    const std::int64_t removedEnd = ClipTimelineEnd(removed);
    EnsureUniqueClips();
    data_->clips->erase(data_->clips->begin() + position);
    for (std::size_t i = static_cast<std::size_t>(position); i < data_->clips->size(); ++i) {
        Clip& clip = MutableClipAt(i);
        clip.timelineStart = SaturatingSub(clip.timelineStart, length);
    }
    if (std::any_of(
            data_->transitions->begin(), data_->transitions->end(),
            [removedEnd](const Transition& transition) { return transition.cutPoint >= removedEnd; })) {
        EnsureUniqueTransitions();
        for (Transition& transition : *data_->transitions) {
            if (transition.cutPoint >= removedEnd)
                transition.cutPoint = SaturatingSub(transition.cutPoint, length);
        }
    }
    RebuildClipIndex();
    return true;
}

bool Track::MoveTo(std::uint64_t id, std::int64_t newStart) {
    const Clip* current = std::as_const(*this).FindClip(id);
    if (!current || newStart < 0 || current->timelineDuration <= 0 ||
        !IsRangeFree(newStart, current->timelineDuration, id)) {
        return false;
    }
    EnsureUniqueClips();
    ClipList& clips = *data_->clips;
    const auto found = std::find_if(clips.begin(), clips.end(),
                                    [id](const std::shared_ptr<Clip>& clip) { return clip->id == id; });
    auto moved = std::make_shared<Clip>(**found);
    clips.erase(found);
    moved->timelineStart = newStart;
    const std::size_t at = LowerBound(newStart);
    clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    RebuildClipIndex();
    return true;
}

bool Track::TrimHead(std::uint64_t id, std::int64_t newStart, const vy::Rational& frameRate) {
    const std::ptrdiff_t found = IndexOf(id);
    if (found < 0) return false;
    const auto position = static_cast<std::size_t>(found);
    const ClipList& clips = *data_->clips;
    const Clip& current = *clips[position];
    const std::int64_t end = ClipTimelineEnd(current);
    const std::int64_t minimum = current.kind == ClipKind::Audio ? 1 : FrameTicks(frameRate);
    if (newStart < 0 || newStart > SaturatingSub(end, minimum)) return false;
    if (position > 0 && ClipTimelineEnd(*clips[position - 1]) > newStart) return false;

    Clip trimmed = current;
    if (!trimmed.FitSourceToDuration(end - newStart, Clip::Edge::Head, frameRate)) return false;
    // The fit clamps the fades against the untrimmed offsets, which would cut a fade-in that the trim
    // only moves; the fades are clamped once the offsets follow the trim.
    RestoreFades(trimmed, current);
    const std::int64_t actualStart = end - trimmed.timelineDuration;
    if (actualStart < 0) return false;
    const std::int64_t delta = actualStart - current.timelineStart;
    trimmed.timelineStart = actualStart;
    trimmed.ShiftAnimation(-delta, current.timelineDuration);
    if (delta >= 1) {
        trimmed.fadeInOffset = SaturatingAdd(trimmed.fadeInOffset, delta);
        if (trimmed.fadeIn < 1 || trimmed.fadeInOffset >= trimmed.fadeIn)
            trimmed.fadeIn = trimmed.fadeInOffset = 0;
    }
    trimmed.ClampFadesToDuration();
    EnsureUniqueClips();
    (*data_->clips)[position] = std::make_shared<Clip>(std::move(trimmed));
    return true;
}

bool Track::TrimTail(std::uint64_t id, std::int64_t newEnd, const vy::Rational& frameRate) {
    const std::ptrdiff_t found = IndexOf(id);
    if (found < 0) return false;
    const auto position = static_cast<std::size_t>(found);
    const ClipList& clips = *data_->clips;
    const Clip& current = *clips[position];
    const std::int64_t minimum = current.kind == ClipKind::Audio ? 1 : FrameTicks(frameRate);
    if (newEnd < SaturatingAdd(current.timelineStart, minimum)) return false;
    if (position + 1 < clips.size() && clips[position + 1]->timelineStart < newEnd) return false;

    Clip trimmed = current;
    if (!trimmed.FitSourceToDuration(newEnd - current.timelineStart, Clip::Edge::Tail, frameRate))
        return false;
    RestoreFades(trimmed, current);
    const std::int64_t shortened = current.timelineDuration - trimmed.timelineDuration;
    if (shortened >= 1 && trimmed.fadeOutBeyond >= 1) {
        trimmed.fadeOutBeyond = SaturatingAdd(trimmed.fadeOutBeyond, shortened);
        if (trimmed.fadeOut < 1 || trimmed.fadeOutBeyond >= trimmed.fadeOut)
            trimmed.fadeOut = trimmed.fadeOutBeyond = 0;
    }
    trimmed.ClampFadesToDuration();
    EnsureUniqueClips();
    (*data_->clips)[position] = std::make_shared<Clip>(std::move(trimmed));
    return true;
}

void Track::SortTransitions() {
    std::stable_sort(data_->transitions->begin(), data_->transitions->end(),
                     [](const Transition& a, const Transition& b) { return a.Start() < b.Start(); });
}

bool Track::AddTransition(std::int64_t cut, TransitionType type, std::int64_t duration,
                          TransitionAlignment alignment, std::uint64_t id) {
    if (!CanAddTransition(cut, type, duration, alignment)) return false;
    const ClipList& clips = *data_->clips;
    const std::size_t at = LowerBound(cut);
    Transition transition = MakeTransition(type, id);
    transition.cutPoint = cut;
    transition.duration = duration;
    transition.alignment = alignment;
    transition.outgoingClipId = at > 0 && ClipTimelineEnd(*clips[at - 1]) == cut ? clips[at - 1]->id : 0;
    transition.incomingClipId = at < clips.size() && clips[at]->timelineStart == cut ? clips[at]->id : 0;
    EnsureUniqueTransitions();
    data_->transitions->push_back(std::move(transition));
    SortTransitions();
    return true;
}

bool Track::AddSmartTransition(std::int64_t cut, std::string_view packageId, std::int64_t duration,
                               TransitionAlignment alignment, std::uint64_t id) {
    const TransitionPackage* package = FindSmartTransition(packageId);
    if (!package || !AddTransition(cut, TransitionType::SmartTransition, duration, alignment, id))
        return false;
    for (Transition& transition : *data_->transitions) {
        if (transition.id != id || transition.cutPoint != cut) continue;
        transition.package = package->id;
        transition.packageVersion = package->version;
        transition.packageSeed = MakeSmartTransitionSeed(package->id, id, cut);
        transition.params = package->params;
        break;
    }
    return true;
}

bool Track::RemoveTransition(std::uint64_t id) {
    if (!std::as_const(*this).FindTransition(id)) return false;
    EnsureUniqueTransitions();
    TransitionList& transitions = *data_->transitions;
    transitions.erase(std::find_if(transitions.begin(), transitions.end(),
                                   [id](const Transition& transition) { return transition.id == id; }));
    return true;
}

void Track::ReanchorTransitions() {
    const TransitionList& current = *data_->transitions;
    if (current.empty()) return;
    const ClipList& clips = *data_->clips;
    const auto clipById = [&](std::uint64_t id) -> const Clip* {
        if (id == 0) return nullptr;
        const std::ptrdiff_t position = IndexOf(id);
        return position < 0 ? std::as_const(*this).FindClip(id)
                            : clips[static_cast<std::size_t>(position)].get();
    };

    TransitionList kept;
    kept.reserve(current.size());
    bool changed = false;
    for (Transition transition : current) {
        const Clip* outgoing = clipById(transition.outgoingClipId);
        const Clip* incoming = clipById(transition.incomingClipId);
        const bool broken = (transition.outgoingClipId && !outgoing) ||
                            (transition.incomingClipId && !incoming) ||
                            (!transition.outgoingClipId && !transition.incomingClipId) ||
                            (outgoing && incoming && ClipTimelineEnd(*outgoing) != incoming->timelineStart);
        if (!broken) {
            const std::int64_t cut = outgoing ? ClipTimelineEnd(*outgoing) : incoming->timelineStart;
            std::optional<std::int64_t> limit;
            bool knownAlignment = true;
            switch (transition.alignment) {
                case TransitionAlignment::Centered: {
                    std::int64_t shorter = kMaxTicks;
                    if (outgoing) shorter = std::min(shorter, outgoing->timelineDuration);
                    if (incoming) shorter = std::min(shorter, incoming->timelineDuration);
                    limit = SaturatingAdd(shorter, shorter);
                    break;
                }
                case TransitionAlignment::StartAtCut:
                    if (incoming) limit = incoming->timelineDuration;
                    break;
                case TransitionAlignment::EndAtCut:
                    if (outgoing) limit = outgoing->timelineDuration;
                    break;
                default:
                    knownAlignment = false;
            }
            std::int64_t duration = transition.duration;
            if (!knownAlignment || (limit && *limit < 1)) {
                duration = 0;
            } else if (limit && *limit < duration) {
                duration = *limit;
            }
            if (cut != transition.cutPoint || duration != transition.duration) changed = true;
            transition.cutPoint = cut;
            transition.duration = duration;
        }
        if (broken || transition.duration <= 0) {
            changed = true;
            continue;
        }
        kept.push_back(std::move(transition));
    }
    const auto byStart = [](const Transition& a, const Transition& b) { return a.Start() < b.Start(); };
    if (!std::is_sorted(kept.begin(), kept.end(), byStart)) {
        std::stable_sort(kept.begin(), kept.end(), byStart);
        changed = true;
    }
    // Every sequence edit runs this on every track: an unchanged list stays shared.
    if (!changed) return;
    EnsureUnique();
    data_->transitions = std::make_shared<TransitionList>(std::move(kept));
}

bool Track::CheckInvariants(const vy::Rational& frameRate) const {
    const ClipList& clips = *data_->clips;
    const ClipIndex& index = *data_->clipIndex;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& clip = *clips[i];
        const auto indexed = index.find(clip.id);
        if (indexed == index.end() || indexed->second != i) return false;
        std::int64_t end = 0;
        if (clip.timelineDuration < 1 || clip.timelineStart < 0 ||
            __builtin_add_overflow(clip.timelineStart, clip.timelineDuration, &end)) {
            return false;
        }
        if (clip.sourceIn >= clip.sourceOut) return false;
        if (clip.fadeIn < 0 || clip.fadeOut < 0 || clip.fadeInOffset < 0 || clip.fadeOutBeyond < 0)
            return false;
        if (clip.fadeIn != 0 && clip.fadeOut != 0) {
            const __int128 visibleInEnd =
                std::max<__int128>(static_cast<__int128>(clip.fadeIn) - clip.fadeInOffset, 0);
            const __int128 visibleOutStart =
                static_cast<__int128>(clip.timelineDuration) + clip.fadeOutBeyond - clip.fadeOut;
            if (visibleInEnd > visibleOutStart) return false;
        }
        if (clip.rate.num <= 0 || clip.rate.den <= 0) return false;
        if (clip.timelineDuration != clip.DurationForSource(frameRate)) return false;
        if (i > 0 && clip.timelineStart < ClipTimelineEnd(*clips[i - 1])) return false;
    }
    return true;
}

void Track::AppendClipForProjectIO(const Clip& clip) {
    EnsureUniqueClips();
    EnsureUniqueClipIndex();
    (*data_->clipIndex)[clip.id] = data_->clips->size();
    data_->clips->push_back(std::make_shared<Clip>(clip));
}

}  // namespace kvr::project
