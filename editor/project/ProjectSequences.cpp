#include <algorithm>
#include <unordered_map>
#include <utility>

#include "editor/project/Project.h"

namespace kvr::project {

namespace {

bool PartsNonZero(const vy::Rational& value) {
    return value.num != 0 && value.den != 0;
}

// The walk over the nesting graph; the recursion depth is bounded so that a damaged document with a
// long chain cannot exhaust the stack.
class NestingWalk {
public:
    NestingWalk(const std::vector<Sequence>& sequences, std::uint64_t hostId, std::uint64_t nestedId)
        : hostId_(hostId), nestedId_(nestedId) {
        byId_.reserve(sequences.size());
        state_.reserve(sequences.size());
        depth_.reserve(sequences.size());
        for (const Sequence& sequence : sequences) byId_.emplace(sequence->id, &sequence);
    }

    bool Has(std::uint64_t id) const { return byId_.contains(id); }

    bool Run(const std::vector<Sequence>& sequences) {
        for (const Sequence& sequence : sequences) {
            if (state_[sequence->id] == State::Unvisited && Visit(sequence, 0) < 0) return false;
        }
        return true;
    }

private:
    enum class State { Unvisited = 0, Visiting = 1, Done = 2 };
    // A valid graph never descends further: every path deeper than this runs through a depth above 8.
    static constexpr int kMaxLevel = kMaxNestingDepth + 1;

    // Raises depth by a visit of the referenced sequence; false when that fails.
    bool Descend(std::uint64_t id, int level, int& depth) {
        const auto found = byId_.find(id);
        if (found == byId_.end()) return false;
        const int nested = Visit(*found->second, level + 1);
        if (nested < 0 || nested >= kMaxNestingDepth) return false;
        depth = std::max(depth, nested + 1);
        return true;
    }

    // The sequence's depth, or -1 on a cycle, a missing nested sequence or too deep a graph.
    int Visit(const Sequence& sequence, int level) {
        const std::uint64_t id = sequence->id;
        State& state = state_[id];
        if (state == State::Visiting || level > kMaxLevel) return -1;
        if (state == State::Done) return depth_[id];
        state = State::Visiting;
        int depth = 0;
        for (const Track* track : sequence.AllTracks()) {
            for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                if (clip->sourceId == 0) continue;
                if (clip->kind == ClipKind::Nested) {
                    if (!Descend(clip->sourceId, level, depth)) return -1;
                } else if (clip->kind == ClipKind::Audio && Has(clip->sourceId)) {
                    if (!Descend(clip->sourceId, level, depth)) return -1;
                }
            }
        }
        if (id == hostId_ && !Descend(nestedId_, level, depth)) return -1;
        state_[id] = State::Done;
        depth_[id] = depth;
        return depth;
    }

    std::uint64_t hostId_;
    std::uint64_t nestedId_;
    std::unordered_map<std::uint64_t, const Sequence*> byId_;
    std::unordered_map<std::uint64_t, State> state_;
    std::unordered_map<std::uint64_t, int> depth_;
};

}  // namespace

Sequence& Project::CreateSequence(std::wstring name, vy::Rational frameRate, std::int32_t width,
                                  std::int32_t height, std::int32_t sampleRate, SequenceKind kind,
                                  std::uint64_t binId) {
    Sequence::Data data;
    data.id = TakeId();
    data.name = std::move(name);
    data.kind = kind;
    data.frameRate = PartsNonZero(frameRate) ? frameRate : vy::Rational{25, 1};
    data.width = width > 1 ? width : 1;
    data.height = height > 1 ? height : 1;
    data.sampleRate = sampleRate <= 0 ? 48000 : std::max(sampleRate, 8000);
    Sequence sequence(std::move(data));
    const std::uint64_t videoId = TakeId();
    sequence.AddVideoTrack(videoId, L"V1");
    const std::uint64_t audioId = TakeId();
    sequence.AddAudioTrack(audioId, L"A1");
    Sequence::Data& stored = sequence.MutableData();
    for (std::vector<Track>* list : {&stored.videoTracks, &stored.audioTracks}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i]->targeted != (i == 0)) (*list)[i].MutableData().targeted = i == 0;
        }
    }
    stored.activeVideoTrack = stored.videoTracks.front()->id;
    stored.activeAudioTrack = stored.audioTracks.front()->id;
    return *AddSequence(std::move(sequence), binId);
}

SequenceSettings Project::SequenceSettingsFromMedia(const MediaItem& media) const {
    SequenceSettings settings;
    settings.name = media.name;
    settings.frameRate =
        PartsNonZero(media.interpretation.frameRate) ? media.interpretation.frameRate : media.frameRate;
    if (!PartsNonZero(settings.frameRate)) settings.frameRate = {25, 1};
    settings.width = media.width > 0 ? media.width : 1920;
    settings.height = media.height > 0 ? media.height : 1080;
    settings.pixelAspect =
        PartsNonZero(media.interpretation.pixelAspect) ? media.interpretation.pixelAspect : media.pixelAspect;
    if (!PartsNonZero(settings.pixelAspect)) settings.pixelAspect = {1, 1};
    settings.sampleRate = media.sampleRate > 0 ? media.sampleRate : 48000;
    switch (media.interpretation.audioChannels) {
        case MediaAudioChannels::Source:
            settings.channelCount = media.channelCount > 0 ? std::min(media.channelCount, 8) : 2;
            break;
        case MediaAudioChannels::Mono:
        case MediaAudioChannels::Left:
        case MediaAudioChannels::Right:
            settings.channelCount = 1;
            break;
        default:
            settings.channelCount = 2;
            break;
    }
    return settings;
}

Sequence& Project::CreateSequenceFrom(const MediaItem& media, std::wstring name) {
    SequenceSettings settings = SequenceSettingsFromMedia(media);
    settings.name = std::move(name);
    Sequence& sequence = CreateSequence(settings.name, settings.frameRate, settings.width, settings.height,
                                        settings.sampleRate, SequenceKind::Timeline, 0);
    sequence.ApplySettings(settings);
    return sequence;
}

bool Project::CheckNestingGraph(std::uint64_t hostId, std::uint64_t nestedId) const {
    if ((hostId == 0) != (nestedId == 0)) return false;
    const std::vector<Sequence>& sequences = *data_->sequences;
    NestingWalk walk(sequences, hostId, nestedId);
    if (hostId != 0 && (!walk.Has(hostId) || !walk.Has(nestedId))) return false;
    return walk.Run(sequences);
}

bool Project::CanNestSequence(std::uint64_t hostId, std::uint64_t nestedId) const {
    if (hostId == nestedId || hostId == 0 || nestedId == 0) return false;
    return CheckNestingGraph(hostId, nestedId);
}

std::vector<Project::NestingHost> Project::NestingHosts(std::uint64_t sequenceId) const {
    std::vector<NestingHost> hosts;
    if (sequenceId == 0) return hosts;
    const bool isSequence = FindSequence(sequenceId) != nullptr;
    for (const Sequence& sequence : *data_->sequences) {
        if (sequence->id == sequenceId) continue;
        std::int32_t count = 0;
        for (const Track* track : sequence.AllTracks()) {
            for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                if (clip->sourceId == sequenceId &&
                    (clip->kind == ClipKind::Nested || (clip->kind == ClipKind::Audio && isSequence))) {
                    ++count;
                }
            }
        }
        if (count > 0) hosts.push_back({sequence->id, sequence->name, count});
    }
    return hosts;
}

NestSyncState Project::NestSyncStateOf(const Sequence& holder, const Clip& clip) const {
    if (clip.sourceId == 0 || clip.sourceId == holder->id) return NestSyncState::NotNested;
    if (clip.kind != ClipKind::Nested && clip.kind != ClipKind::Audio) return NestSyncState::NotNested;
    const Sequence* nested = FindSequence(clip.sourceId);
    if (!nested)
        return clip.kind == ClipKind::Audio ? NestSyncState::NotNested : NestSyncState::SequenceMissing;
    const std::int64_t duration = nested->Duration();
    if (duration < clip.sourceOut ||
        (clip.nestedSourceDuration != 0 && clip.nestedSourceDuration != duration))
        return NestSyncState::OutOfDate;
    return NestSyncState::InSync;
}

bool Project::SequenceHasAudioContent(std::uint64_t sequenceId, int depth) const {
    const Sequence* sequence = FindSequence(sequenceId);
    if (!sequence) return false;
    for (const Track& track : (*sequence)->videoTracks) {
        for (const Transition& transition : track.Transitions()) {
            if (!transition.soundId.empty()) return true;
        }
    }
    for (const Track& track : (*sequence)->audioTracks) {
        for (const std::shared_ptr<Clip>& clip : track.Clips()) {
            if (clip->graphicHostId == 0) return true;
        }
    }
    if (depth > kMaxNestingDepth - 1) return false;
    for (const Track& track : (*sequence)->videoTracks) {
        for (const std::shared_ptr<Clip>& clip : track.Clips()) {
            if (clip->kind == ClipKind::Nested && clip->sourceId != sequenceId &&
                SequenceHasAudioContent(clip->sourceId, depth + 1)) {
                return true;
            }
        }
    }
    return false;
}

bool Project::SequenceHasVideoContent(std::uint64_t sequenceId) const {
    const Sequence* sequence = FindSequence(sequenceId);
    if (!sequence) return false;
    return std::any_of((*sequence)->videoTracks.begin(), (*sequence)->videoTracks.end(),
                       [](const Track& track) { return track && !track.Clips().empty(); });
}

std::int64_t Project::KnownSourceDurationFor(const Clip& clip) const {
    if (const Sequence* sequence = FindSequence(clip.sourceId)) return sequence->Duration();
    const MediaItem* media = FindMedia(clip.sourceId);
    if (clip.kind == ClipKind::Audio || clip.kind == ClipKind::Visualization)
        return media ? media->duration : 0;
    if (clip.kind != ClipKind::Video || clip.cycleDuration > 0 || !media || media->stillImage) return 0;
    return media->videoDuration > 0 ? media->videoDuration : media->duration;
}

}  // namespace kvr::project
