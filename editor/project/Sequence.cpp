#include "editor/project/Sequence.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "editor/project/CopyOnWrite.h"
#include "editor/project/Saturating.h"

namespace kvr::project {

namespace {

using detail::MakeUnique;

std::uint64_t RepairActiveTrack(const std::vector<Track>& tracks, std::uint64_t active) {
    const auto usable = [](const Track& track) { return track && !track->locked; };
    for (const Track& track : tracks) {
        if (usable(track) && track->id == active) return active;
    }
    for (const Track& track : tracks) {
        if (usable(track) && track->targeted) return track->id;
    }
    for (const Track& track : tracks) {
        if (usable(track)) return track->id;
    }
    return 0;
}

std::int64_t LastEnd(const Track& track) {
    if (track.Clips().empty()) return 0;
    const Clip& last = *track.Clips().back();
    return detail::SaturatingAdd(last.timelineStart, last.timelineDuration);
}

__int128 Distance(std::int64_t a, std::int64_t b) {
    const __int128 difference = static_cast<__int128>(a) - b;
    return difference < 0 ? -difference : difference;
}

// The clip kind that belongs on a list of that kind.
bool ClipBelongsOn(ClipKind clip, TrackKind list) {
    if (clip == ClipKind::Audio) return list == TrackKind::Audio;
    if (clip == ClipKind::Transcript) return list == TrackKind::Transcript;
    return list == TrackKind::Video;
}

}  // namespace

bool SequenceSettings::operator==(const SequenceSettings& other) const {
    return name == other.name && vy::SameRatio(frameRate, other.frameRate) && width == other.width &&
           height == other.height && vy::SameRatio(pixelAspect, other.pixelAspect) &&
           sampleRate == other.sampleRate && channelCount == other.channelCount &&
           blendSpace == other.blendSpace && previewDivisor == other.previewDivisor &&
           pausedDivisor == other.pausedDivisor;
}

void Sequence::EnsureUnique() {
    if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
}

Sequence::Data& Sequence::MutableData() {
    EnsureUnique();
    return *data_;
}

std::vector<const Track*> Sequence::AllTracks() const {
    std::vector<const Track*> tracks;
    tracks.reserve(data_->videoTracks.size() + data_->transcriptTracks.size() + data_->audioTracks.size());
    for (const auto* list : {&data_->videoTracks, &data_->transcriptTracks, &data_->audioTracks}) {
        for (const Track& track : *list) {
            if (track) tracks.push_back(&track);
        }
    }
    return tracks;
}

void Sequence::EnsureUniqueMarkers() {
    EnsureUnique();
    MakeUnique(data_->markers);
}

void Sequence::EnsureUniqueTranscriptGroups() {
    EnsureUnique();
    MakeUnique(data_->transcriptGroups);
}

std::vector<Track*> Sequence::AllTracks() {
    EnsureUnique();
    std::vector<Track*> tracks;
    tracks.reserve(data_->videoTracks.size() + data_->transcriptTracks.size() + data_->audioTracks.size());
    for (auto* list : {&data_->videoTracks, &data_->transcriptTracks, &data_->audioTracks}) {
        for (Track& track : *list) {
            if (track) tracks.push_back(&track);
        }
    }
    return tracks;
}

const std::vector<Track>& Sequence::TracksOfKind(TrackKind kind) const {
    switch (kind) {
        case TrackKind::Audio:
            return data_->audioTracks;
        case TrackKind::Transcript:
            return data_->transcriptTracks;
        default:
            return data_->videoTracks;
    }
}

std::vector<Track>& Sequence::TracksOfKind(TrackKind kind) {
    EnsureUnique();
    return const_cast<std::vector<Track>&>(std::as_const(*this).TracksOfKind(kind));
}

std::ptrdiff_t Sequence::IndexInKind(const Track& track) const {
    const std::vector<Track>& list = TracksOfKind(track->kind);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->id == track->id) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

std::ptrdiff_t Sequence::IndexInKind(std::uint64_t trackId) const {
    const Track* track = FindTrack(trackId);
    return track ? IndexInKind(*track) : -1;
}

const Track* Sequence::FindTrack(std::uint64_t trackId) const {
    for (const Track* track : AllTracks()) {
        if ((*track)->id == trackId) return track;
    }
    return nullptr;
}

Track* Sequence::FindTrack(std::uint64_t trackId) {
    const Track* found = std::as_const(*this).FindTrack(trackId);
    if (!found) return nullptr;
    EnsureUnique();
    // The walk found it in this data block's lists; after EnsureUnique the same lists are ours.
    return const_cast<Track*>(std::as_const(*this).FindTrack(trackId));
}

const Track* Sequence::FindTrackOfClip(std::uint64_t clipId) const {
    for (const Track* track : AllTracks()) {
        if (track->FindClip(clipId)) return track;
    }
    return nullptr;
}

Track* Sequence::FindTrackOfClip(std::uint64_t clipId) {
    if (!std::as_const(*this).FindTrackOfClip(clipId)) return nullptr;
    EnsureUnique();
    return const_cast<Track*>(std::as_const(*this).FindTrackOfClip(clipId));
}

const Clip* Sequence::FindClip(std::uint64_t clipId) const {
    const Track* track = FindTrackOfClip(clipId);
    return track ? track->FindClip(clipId) : nullptr;
}

Clip* Sequence::FindClip(std::uint64_t clipId) {
    Track* track = FindTrackOfClip(clipId);
    return track ? track->FindClip(clipId) : nullptr;
}

std::vector<std::uint64_t> Sequence::LinkedClips(std::uint64_t clipId) const {
    const Clip* clip = FindClip(clipId);
    if (!clip) return {};
    std::vector<std::uint64_t> ids{clip->id};
    const std::uint64_t link = clip->linkGroupId;
    const std::uint64_t group = clip->groupId;
    if (link == 0 && group == 0) return ids;
    for (const Track* track : AllTracks()) {
        for (const std::shared_ptr<Clip>& other : track->Clips()) {
            if (other.get() == clip) continue;
            if ((link != 0 && other->linkGroupId == link) || (group != 0 && other->groupId == group)) {
                ids.push_back(other->id);
            }
        }
    }
    return ids;
}

Track& Sequence::AddVideoTrack(std::uint64_t id, std::wstring name) {
    return TracksOfKind(TrackKind::Video).emplace_back(id, TrackKind::Video, std::move(name));
}

Track& Sequence::AddAudioTrack(std::uint64_t id, std::wstring name) {
    return TracksOfKind(TrackKind::Audio).emplace_back(id, TrackKind::Audio, std::move(name));
}

Track& Sequence::AddTranscriptTrack(std::uint64_t id, std::wstring name) {
    return TracksOfKind(TrackKind::Transcript).emplace_back(id, TrackKind::Transcript, std::move(name));
}

std::int64_t Sequence::Duration() const {
    std::int64_t duration = 0;
    for (const auto* list : {&data_->videoTracks, &data_->audioTracks}) {
        for (const Track& track : *list) {
            if (track) duration = std::max(duration, LastEnd(track));
        }
    }
    return duration;
}

std::int64_t Sequence::ViewExtent() const {
    std::int64_t extent = 0;
    for (const Track* track : AllTracks()) extent = std::max(extent, LastEnd(*track));
    return extent;
}

std::vector<const Track*> Sequence::CompositeOrder() const {
    std::vector<const Track*> tracks;
    for (const Track& track : data_->videoTracks) {
        if (track) tracks.push_back(&track);
    }
    return tracks;
}

std::vector<std::int64_t> Sequence::EditPoints(bool targetedOnly) const {
    std::vector<std::int64_t> points{0};
    for (const Track* track : AllTracks()) {
        if (!targetedOnly || (*track)->targeted) track->CollectEdges(points);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::optional<std::int64_t> Sequence::AdjacentEdit(std::int64_t time, bool forward, bool targetedOnly) const {
    std::optional<std::int64_t> best;
    for (const Track* track : AllTracks()) {
        if (targetedOnly && !(*track)->targeted) continue;
        const std::optional<std::int64_t> edge = track->AdjacentEdge(time, forward);
        if (edge && (!best || (forward ? *edge < *best : *edge > *best))) best = edge;
    }
    if (!best && !forward && time > 0) return 0;
    return best;
}

std::int64_t Sequence::Snap(std::int64_t time, std::int64_t tolerance, std::uint64_t ignoreClipId) const {
    const std::int64_t radius = std::max<std::int64_t>(tolerance, 0);
    __int128 bestDistance = detail::SaturatingAdd(tolerance, 1);
    std::int64_t best = time;
    const auto consider = [&](std::int64_t candidate) {
        const __int128 distance = Distance(candidate, time);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    };

    const std::int64_t low = detail::SaturatingSub(time, radius);
    const std::int64_t rangeStart = low <= 1 ? 0 : low - 1;
    const std::int64_t rangeEnd = detail::SaturatingAdd(detail::SaturatingAdd(time, radius), 1);
    for (const Track* track : AllTracks()) {
        const TrackRange range = track->ClipRange(rangeStart, rangeEnd);
        for (std::size_t i = range.first; i < range.last; ++i) {
            const Clip& clip = *track->Clips()[i];
            if (ignoreClipId != 0 && clip.id == ignoreClipId) continue;
            const std::int64_t end = detail::SaturatingAdd(clip.timelineStart, clip.timelineDuration);
            const __int128 toStart = Distance(clip.timelineStart, time);
            const __int128 toEnd = Distance(end, time);
            if (toEnd < toStart && toEnd < bestDistance) {
                bestDistance = toEnd;
                best = end;
            } else {
                consider(clip.timelineStart);
            }
        }
    }
    const __int128 toZero = Distance(0, time);
    const __int128 toPlayhead = Distance(data_->playhead, time);
    if (toZero < toPlayhead && toZero < bestDistance) {
        bestDistance = toZero;
        best = 0;
    } else {
        consider(data_->playhead);
    }
    for (const Marker& marker : *data_->markers) consider(marker.time);
    return bestDistance > radius ? time : best;
}

bool Sequence::CheckInvariants() const {
    const Data& data = *data_;
    if (data.inPoint != kUnsetTime && data.inPoint < 0) return false;
    if (data.outPoint != kUnsetTime && data.outPoint < 0) return false;
    if (data.inPoint != kUnsetTime && data.outPoint != kUnsetTime && data.inPoint >= data.outPoint)
        return false;

    std::unordered_set<std::uint64_t> seen;
    const auto fresh = [&seen](std::uint64_t id) { return id != 0 && seen.insert(id).second; };
    for (const TrackKind list : {TrackKind::Video, TrackKind::Transcript, TrackKind::Audio}) {
        for (const Track& track : TracksOfKind(list)) {
            if (!track) continue;
            if (!track.CheckInvariants(data.frameRate) || !fresh(track->id)) return false;
            for (const std::shared_ptr<Clip>& clip : track.Clips()) {
                if (!fresh(clip->id) || static_cast<std::uint32_t>(clip->kind) > 11 ||
                    !ClipBelongsOn(clip->kind, list)) {
                    return false;
                }
                if (clip->kind == ClipKind::Transcript && !clip->effects.empty()) return false;
                const EffectDomain domain =
                    clip->kind == ClipKind::Audio ? EffectDomain::Audio : EffectDomain::Video;
                for (const Effect& effect : clip->effects) {
                    if (!fresh(effect.id) || DomainOf(effect.type) != domain) return false;
                }
            }
            for (const Transition& transition : track.Transitions()) {
                if (!fresh(transition.id) || transition.duration < 1) return false;
                if (!transition.outgoingClipId && !transition.incomingClipId) return false;
                const Clip* outgoing =
                    transition.outgoingClipId ? track.FindClip(transition.outgoingClipId) : nullptr;
                const Clip* incoming =
                    transition.incomingClipId ? track.FindClip(transition.incomingClipId) : nullptr;
                if ((transition.outgoingClipId && !outgoing) || (transition.incomingClipId && !incoming))
                    return false;
                std::int64_t outgoingNeed = 0;
                std::int64_t incomingNeed = 0;
                switch (transition.alignment) {
                    case TransitionAlignment::StartAtCut:
                        incomingNeed = transition.duration;
                        break;
                    case TransitionAlignment::EndAtCut:
                        outgoingNeed = transition.duration;
                        break;
                    case TransitionAlignment::Centered:
                        outgoingNeed = incomingNeed = transition.duration / 2;
                        break;
                    default:
                        return false;
                }
                if ((outgoing && outgoing->timelineDuration < outgoingNeed) ||
                    (incoming && incoming->timelineDuration < incomingNeed)) {
                    return false;
                }
                if (list == TrackKind::Transcript ||
                    IsAudioCrossfade(transition.type) != (list == TrackKind::Audio)) {
                    return false;
                }
            }
        }
    }
    return true;
}

SequenceSettings Sequence::Settings() const {
    const Data& data = *data_;
    return {data.name,       data.frameRate,    data.width,      data.height,         data.pixelAspect,
            data.sampleRate, data.channelCount, data.blendSpace, data.previewDivisor, data.pausedDivisor};
}

const Track* Sequence::ActiveTrack(TrackKind kind) const {
    std::uint64_t id = 0;
    switch (kind) {
        case TrackKind::Video:
            id = data_->activeVideoTrack;
            break;
        case TrackKind::Audio:
            id = data_->activeAudioTrack;
            break;
        case TrackKind::Transcript:
            id = data_->activeTranscriptTrack;
            break;
    }
    const Track* track = FindTrack(id);
    return track && (*track)->kind == kind && !(*track)->locked ? track : nullptr;
}

void DropBondsWithOneMember(Sequence& sequence) {
    std::unordered_map<std::uint64_t, std::size_t> groups;
    std::unordered_map<std::uint64_t, std::size_t> links;
    for (const Track* track : std::as_const(sequence).AllTracks()) {
        for (const std::shared_ptr<Clip>& clip : track->Clips()) {
            if (clip->groupId) ++groups[clip->groupId];
            if (clip->linkGroupId) ++links[clip->linkGroupId];
        }
    }
    const auto alone = [](const std::unordered_map<std::uint64_t, std::size_t>& counts, std::uint64_t id) {
        return id != 0 && counts.at(id) == 1;
    };
    std::vector<std::pair<std::uint64_t, std::uint64_t>> lone;  // track id, clip id
    for (const Track* track : std::as_const(sequence).AllTracks()) {
        for (const std::shared_ptr<Clip>& clip : track->Clips()) {
            if (alone(groups, clip->groupId) || alone(links, clip->linkGroupId))
                lone.emplace_back((*track)->id, clip->id);
        }
    }
    if (lone.empty()) return;
    for (Track* track : sequence.AllTracks()) {
        for (const auto& [trackId, clipId] : lone) {
            if ((*track)->id != trackId || !std::as_const(*track).FindClip(clipId)) continue;
            Clip* clip = track->FindClip(clipId);
            if (!clip) continue;
            if (alone(groups, clip->groupId)) clip->groupId = 0;
            if (alone(links, clip->linkGroupId)) clip->linkGroupId = 0;
        }
    }
}

void Sequence::ApplySettings(const SequenceSettings& settings) {
    Data& data = MutableData();
    data.name = settings.name;
    data.frameRate = settings.frameRate;
    data.width = settings.width;
    data.height = settings.height;
    data.pixelAspect = settings.pixelAspect;
    data.sampleRate = settings.sampleRate;
    data.channelCount = settings.channelCount;
    data.blendSpace = settings.blendSpace;
    data.previewDivisor = settings.previewDivisor;
    data.pausedDivisor = settings.pausedDivisor;
}

const char* BlendSpaceToken(BlendSpace space) {
    return space == BlendSpace::Gamma ? "gamma" : "linear";
}

bool ParseBlendSpace(const char* text, BlendSpace& out) {
    if (!text) return false;
    const std::string_view token(text);
    if (token != "linear" && token != "gamma") return false;
    out = token == "gamma" ? BlendSpace::Gamma : BlendSpace::Linear;
    return true;
}

void Sequence::SetTranscriptLocale(std::wstring locale) {
    MutableData().transcriptLocale = std::move(locale);
}

void Sequence::SetSelection(std::vector<std::uint64_t> ids) {
    if (ids == data_->selection) return;
    MutableData().selection = std::move(ids);
}

void Sequence::SetPlayhead(std::int64_t ticks) {
    Data& data = MutableData();
    const vy::Rational rate = data.frameRate;
    // den x ticks-per-second must stay within 64 bits; such a rate is as unusable as no rate.
    constexpr std::int64_t kMaxDen = std::numeric_limits<std::int64_t>::max() / vy::kTicksPerSecond;
    if (rate.num == 0 || rate.den == 0 || rate.den > kMaxDen || rate.den < -kMaxDen) {
        data.playhead = 0;
        return;
    }
    const std::int64_t frame = vy::TicksToFrame(ticks, rate);
    const std::int64_t start = vy::detail::MulDivRound(frame, rate.den * vy::kTicksPerSecond, rate.num);
    data.playhead = std::max<std::int64_t>(start, 0);
}

void Sequence::NormalizeActiveTracks() {
    Data& data = MutableData();
    data.activeVideoTrack = RepairActiveTrack(data.videoTracks, data.activeVideoTrack);
    data.activeTranscriptTrack = RepairActiveTrack(data.transcriptTracks, data.activeTranscriptTrack);
    data.activeAudioTrack = RepairActiveTrack(data.audioTracks, data.activeAudioTrack);
}

}  // namespace kvr::project
