#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Project.h"

namespace kvr::project::testing {

inline Clip MakeClip(std::uint64_t id, ClipKind kind, std::uint64_t sourceId, std::int64_t sourceOut = 0) {
    Clip clip;
    clip.id = id;
    clip.kind = kind;
    clip.sourceId = sourceId;
    clip.sourceOut = sourceOut;
    return clip;
}

inline Track MakeTrack(std::uint64_t id, TrackKind kind, const std::vector<Clip>& clips) {
    Track track(id, kind, L"Track");
    for (const Clip& clip : clips) track.MutableData().clips->push_back(std::make_shared<Clip>(clip));
    return track;
}

struct SequenceTracks {
    std::vector<Track> video;
    std::vector<Track> audio;
    std::vector<Track> transcript;
};

inline Sequence MakeSequence(std::uint64_t id, SequenceTracks tracks = {}) {
    Sequence::Data data;
    data.id = id;
    data.videoTracks = std::move(tracks.video);
    data.audioTracks = std::move(tracks.audio);
    data.transcriptTracks = std::move(tracks.transcript);
    return Sequence(std::move(data));
}

// One video track holding the given clips.
inline Sequence MakeSequenceOf(std::uint64_t id, const std::vector<Clip>& clips) {
    return MakeSequence(id, {{MakeTrack(id * 1000 + 1, TrackKind::Video, clips)}, {}, {}});
}

inline MediaItem MakeMedia(std::uint64_t id, const std::filesystem::path& path, std::wstring name = {}) {
    MediaItem item;
    item.id = id;
    item.path = path;
    item.name = std::move(name);
    return item;
}

}  // namespace kvr::project::testing
