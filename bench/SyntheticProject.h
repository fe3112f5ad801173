#pragma once

// Synthetic documents of a given clip count for the benchmarks of the data model: video and sound
// tracks of adjacent clips with keyframes, effects, masks and transitions, the load a long edit
// puts on every copy, lookup and edit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Project.h"
#include "framework/core/TimeBase.h"

namespace kvr::bench {

inline constexpr vy::Rational kSyntheticRate{25, 1};
inline constexpr std::int64_t kSyntheticClipFrames = 50;

inline std::int64_t SyntheticFrames(std::int64_t n) {
    return vy::detail::MulDivRound(n, kSyntheticRate.den * vy::kTicksPerSecond, kSyntheticRate.num);
}

inline vy::Curve KeyedCurve(double base, std::int64_t span, int keys) {
    vy::Curve curve{base, {}};
    for (int k = 0; k < keys; ++k) {
        curve.SetKey(span * k / std::max(keys - 1, 1), base + k, vy::Interpolation::Linear);
    }
    return curve;
}

inline project::Effect SyntheticEffect(std::uint64_t id, std::int64_t span) {
    project::Effect effect;
    effect.id = id;
    for (const wchar_t* name : {L"Amount", L"Radius", L"Angle"}) {
        project::EffectParam param;
        param.name = name;
        param.value = KeyedCurve(1, span, name[0] == L'A' ? 3 : 0);
        effect.params.push_back(std::move(param));
    }
    return effect;
}

inline project::Mask SyntheticMask(std::uint64_t& nextId, std::int64_t span) {
    project::Mask mask;
    mask.id = nextId++;
    mask.feather = KeyedCurve(2, span, 2);
    project::MaskContour contour;
    contour.id = nextId++;
    contour.shape = project::MaskShape::Path;
    for (int p = 0; p < 4; ++p) {
        project::MaskPoint point;
        point.id = nextId++;
        point.x = KeyedCurve(p & 1, span, 2);
        point.y = KeyedCurve(p >> 1, span, 2);
        contour.points.push_back(std::move(point));
    }
    mask.contours.push_back(std::move(contour));
    return mask;
}

// About clipCount clips over 12 video and 8 sound tracks; picture clips carry two effects, every
// fourth a mask, and every eighth cut of a video track a dissolve.
inline project::Project MakeSyntheticProject(std::size_t clipCount) {
    constexpr std::size_t kVideoTracks = 12;
    constexpr std::size_t kAudioTracks = 8;
    const std::size_t perTrack = std::max<std::size_t>(1, clipCount / (kVideoTracks + kAudioTracks));
    const std::int64_t span = SyntheticFrames(kSyntheticClipFrames);
    std::uint64_t nextId = 100;

    project::Sequence::Data data;
    data.name = L"Synthetic";
    data.frameRate = kSyntheticRate;
    for (std::size_t t = 0; t < kVideoTracks + kAudioTracks; ++t) {
        const bool sound = t >= kVideoTracks;
        project::Track track(nextId++, sound ? project::TrackKind::Audio : project::TrackKind::Video,
                             L"Track " + std::to_wstring(t + 1));
        std::vector<project::Clip> clips;
        clips.reserve(perTrack);
        for (std::size_t c = 0; c < perTrack; ++c) {
            project::Clip clip;
            clip.id = nextId++;
            clip.kind = sound ? project::ClipKind::Audio : project::ClipKind::Video;
            clip.sourceId = 1 + c % 40;
            clip.timelineStart = SyntheticFrames(static_cast<std::int64_t>(c) * kSyntheticClipFrames);
            clip.timelineDuration = span;
            clip.sourceIn = SyntheticFrames(static_cast<std::int64_t>(c % 7));
            clip.sourceOut = clip.sourceIn + span;
            if (sound) {
                clip.audio.gainDb = KeyedCurve(0, span, 4);
            } else {
                clip.opacity = KeyedCurve(100, span, 4);
                clip.motion.positionX = KeyedCurve(0, span, 3);
                clip.motion.positionY = KeyedCurve(0, span, 3);
                clip.effects.push_back(SyntheticEffect(nextId++, span));
                clip.effects.push_back(SyntheticEffect(nextId++, span));
                if (c % 4 == 0) clip.masks.push_back(SyntheticMask(nextId, span));
            }
            track.AppendClipForProjectIO(clip);
        }
        if (!sound) {
            for (std::size_t c = 8; c < perTrack; c += 8) {
                track.AddTransition(SyntheticFrames(static_cast<std::int64_t>(c) * kSyntheticClipFrames),
                                    project::TransitionType::CrossDissolve, SyntheticFrames(10),
                                    project::TransitionAlignment::Centered, nextId++);
            }
        }
        (sound ? data.audioTracks : data.videoTracks).push_back(std::move(track));
    }
    project::Project document;
    for (std::uint64_t m = 1; m <= 40; ++m) {
        project::MediaItem item;
        item.id = nextId++;
        item.path = "/media/clip" + std::to_string(m) + ".mov";
        document.AppendMediaForProjectIO(std::move(item));
    }
    document.AddSequence(project::Sequence(std::move(data)), 0);
    document.AdoptId(nextId);
    return document;
}

// The same document with no block shared with the original: what every copy would cost without
// copy-on-write.
inline project::Project DeepCopy(const project::Project& original) {
    project::Project copy;
    for (std::size_t i = 0; i < original.MediaCount(); ++i) copy.AppendMediaForProjectIO(original.MediaAt(i));
    for (const project::Sequence& sequence : original.Sequences()) {
        project::Sequence::Data data = sequence.data();
        data.markers = std::make_shared<std::vector<project::Marker>>(*data.markers);
        data.transcriptGroups =
            std::make_shared<std::vector<project::TranscriptGroup>>(*data.transcriptGroups);
        for (auto* list : {&data.videoTracks, &data.transcriptTracks, &data.audioTracks}) {
            for (project::Track& track : *list) {
                project::Track fresh(track->id, track->kind, track->name);
                project::Track::Data& own = fresh.MutableData();
                own = track.data();
                own.clips = std::make_shared<project::Track::ClipList>();
                own.clips->reserve(track.Clips().size());
                for (const auto& clip : track.Clips())
                    own.clips->push_back(std::make_shared<project::Clip>(*clip));
                own.clipIndex = std::make_shared<project::Track::ClipIndex>(*track->clipIndex);
                own.transitions = std::make_shared<project::Track::TransitionList>(track.Transitions());
                track = std::move(fresh);
            }
        }
        copy.AppendSequenceForProjectIO(project::Sequence(std::move(data)));
    }
    for (const project::GraphicDefinition& definition : original.GraphicDefinitions()) {
        copy.AppendGraphicDefinitionForProjectIO(definition);
    }
    for (const project::CaptionStyle& style : original.CaptionStyles())
        copy.AppendCaptionStyleForProjectIO(style);
    *copy.FindBin(copy.Bins()[0].id) = original.Bins()[0];
    for (std::size_t b = 1; b < original.Bins().size(); ++b) copy.AppendBinForProjectIO(original.Bins()[b]);
    copy.AdoptId(original.data().idCounter);
    return copy;
}

// One document per clip count, made on first use and kept for the whole run.
inline const project::Project& CachedSyntheticProject(std::size_t clipCount) {
    static std::map<std::size_t, project::Project> documents;
    auto found = documents.find(clipCount);
    if (found == documents.end()) found = documents.emplace(clipCount, MakeSyntheticProject(clipCount)).first;
    return found->second;
}

}  // namespace kvr::bench
