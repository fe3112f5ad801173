#include "editor/project/Sequence.h"

#include <algorithm>
#include <limits>

namespace kvr::project {

namespace {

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

}  // namespace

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
