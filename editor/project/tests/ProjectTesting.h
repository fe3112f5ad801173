#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/Project.h"
#include "framework/core/TimeBase.h"

// Fixture builders for the data model's tests: documents, sequences, tracks and clips placed on
// whole frames, made in code for each test.
namespace kvr::project::testing {

inline constexpr vy::Rational kRate25{25, 1};
inline constexpr vy::Rational kRateNtsc{30000, 1001};
inline constexpr std::int64_t kSecond = vy::kTicksPerSecond;

// The start of frame n at the rate.
inline std::int64_t Frames(std::int64_t n, const vy::Rational& rate = kRate25) {
    return vy::detail::MulDivRound(n, rate.den * vy::kTicksPerSecond, rate.num);
}

inline Clip MakeClip(std::uint64_t id, ClipKind kind, std::uint64_t sourceId, std::int64_t sourceOut = 0) {
    Clip clip;
    clip.id = id;
    clip.kind = kind;
    clip.sourceId = sourceId;
    clip.sourceOut = sourceOut;
    return clip;
}

// A clip on frames [first, first + count) at the rate, playing as much source from sourceFrame at
// normal speed, so that its duration is the one its source gives.
inline Clip ClipAtFrames(std::uint64_t id, std::int64_t first, std::int64_t count,
                         const vy::Rational& rate = kRate25, ClipKind kind = ClipKind::Video,
                         std::int64_t sourceFrame = 0) {
    Clip clip;
    clip.id = id;
    clip.kind = kind;
    clip.sourceId = 1;
    clip.timelineStart = Frames(first, rate);
    clip.timelineDuration = Frames(first + count, rate) - clip.timelineStart;
    clip.sourceIn = Frames(sourceFrame, rate);
    clip.sourceOut = clip.sourceIn + clip.timelineDuration;
    return clip;
}

// Clips kept in the given order and indexed, as the project reader stores them.
inline Track MakeTrack(std::uint64_t id, TrackKind kind, const std::vector<Clip>& clips) {
    Track track(id, kind, L"Track");
    for (const Clip& clip : clips) track.AppendClipForProjectIO(clip);
    return track;
}

// A cut between two clips of the track; the transition must fit.
struct CutTransition {
    std::uint64_t id = 0;
    std::int64_t cut = 0;
    std::int64_t duration = 0;
    TransitionAlignment alignment = TransitionAlignment::Centered;
    TransitionType type = TransitionType::CrossDissolve;
};

inline Track MakeTrack(std::uint64_t id, TrackKind kind, const std::vector<Clip>& clips,
                       const std::vector<CutTransition>& transitions) {
    Track track = MakeTrack(id, kind, clips);
    for (const CutTransition& t : transitions) {
        if (!track.AddTransition(t.cut, t.type, t.duration, t.alignment, t.id)) {
            ADD_FAILURE() << "fixture transition " << t.id << " does not fit its cut";
        }
    }
    return track;
}

struct SequenceTracks {
    std::vector<Track> video;
    std::vector<Track> audio;
    std::vector<Track> transcript;
};

inline Sequence MakeSequence(std::uint64_t id, SequenceTracks tracks = {},
                             const vy::Rational& rate = kRate25) {
    Sequence::Data data;
    data.id = id;
    data.frameRate = rate;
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

// A document of `tracks` video tracks with `clipsPerTrack` one-second clips each, end to end, ids
// from 1000 on, and a dissolve on every tenth cut.
inline Project MakeLargeProject(std::size_t tracks, std::size_t clipsPerTrack,
                                const vy::Rational& rate = kRate25) {
    std::uint64_t nextId = 1000;
    SequenceTracks lists;
    const auto perSecond = static_cast<std::int64_t>(rate.num / rate.den);
    for (std::size_t t = 0; t < tracks; ++t) {
        std::vector<Clip> clips;
        clips.reserve(clipsPerTrack);
        for (std::size_t c = 0; c < clipsPerTrack; ++c) {
            clips.push_back(
                ClipAtFrames(nextId++, static_cast<std::int64_t>(c) * perSecond, perSecond, rate));
        }
        std::vector<CutTransition> cuts;
        for (std::size_t c = 10; c < clipsPerTrack; c += 10) {
            cuts.push_back({nextId++, clips[c].timelineStart, Frames(10, rate)});
        }
        lists.video.push_back(MakeTrack(nextId++, TrackKind::Video, clips, cuts));
    }
    Project project;
    project.AddSequence(MakeSequence(0, std::move(lists), rate), 0);
    project.AdoptId(nextId);
    return project;
}

}  // namespace kvr::project::testing
