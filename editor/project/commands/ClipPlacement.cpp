#include "editor/project/commands/ClipPlacement.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "editor/project/LottieImport.h"
#include "editor/project/MakeEffect.h"
#include "editor/project/Saturating.h"

namespace kvr::project {

namespace {

constexpr std::int64_t kStillDuration = 5 * vy::kTicksPerSecond;
constexpr std::int64_t kMaxPlays = 1000;
constexpr std::int64_t kMaxExactRateDenominator = 36'310'201;

std::optional<TrackKind> RequiredTrackKind(ClipKind kind) {
    if (kind == ClipKind::Audio) return TrackKind::Audio;
    if (kind == ClipKind::Transcript) return TrackKind::Transcript;
    if (static_cast<std::uint32_t>(kind) <= static_cast<std::uint32_t>(ClipKind::Caption))
        return TrackKind::Video;
    return std::nullopt;
}

// The start of the frame holding the time; 0 without a usable rate.
std::int64_t FrameStart(std::int64_t ticks, const vy::Rational& rate) {
    if (rate.num <= 0 || rate.den <= 0 || rate.den > kMaxExactRateDenominator) return 0;
    return vy::detail::MulDivRound(vy::TicksToFrame(ticks, rate), rate.den * vy::kTicksPerSecond, rate.num);
}

// How often an animated image's range plays: 0 loops for ever.
std::int32_t AnimatedPlays(const MediaItem& media) {
    if (!media.animatedImage) return 0;
    if (media.animatedImageLoopCount < 0) return 1;
    if (media.animatedImageLoopCount == 0) return 0;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{media.animatedImageLoopCount} + 1, kMaxPlays));
}

Clip MediaClip(const MediaItem& media, ClipKind kind, std::int32_t stream, std::int64_t in, std::int64_t out,
               std::int64_t start, std::int64_t duration) {
    Clip clip;
    clip.kind = kind;
    clip.sourceId = media.id;
    clip.streamIndex = stream;
    clip.sourceIn = in;
    const bool picture = kind == ClipKind::Video && (media.stillImage || media.animatedImage);
    clip.sourceOut = picture ? in + duration : out;
    clip.timelineStart = std::max<std::int64_t>(0, start);
    clip.timelineDuration = duration;
    clip.name = media.name;
    if (kind == ClipKind::Video) {
        clip.motion.scaleMode = ScaleMode::AspectFit;
        if (media.animatedImage) {
            clip.cycleStart = in;
            clip.cycleDuration = out - in;
            clip.playCount = AnimatedPlays(media);
        }
    }
    return clip;
}

void AppendStreamLabel(Clip& clip, bool audio, std::int32_t stream, std::int32_t count) {
    clip.name += L" - " + MediaStreamLabel(!audio, stream, count);
}

// A Lottie file placed as video becomes a graphic clip of its imported definition.
void ImportLottieClip(Project& project, Clip& clip, const MediaItem& media) {
    if (media.codec != L"lottie" && !LooksLikeLottieFile(media.path)) return;
    LottieImport imported = ImportLottieFile(media.path);
    if (!imported.error.empty() || imported.definition.presetId.empty()) return;
    imported.definition.id = project.TakeId();
    if (imported.definition.name.empty()) imported.definition.name = media.name;
    const GraphicDefinition* stored = project.AddGraphicDefinition(std::move(imported.definition));
    if (!stored) return;
    clip.kind = ClipKind::Graphic;
    clip.graphic.definitionId = stored->id;
    clip.graphic.overrides.clear();
    clip.sourceId = 0;
    clip.sourceIn = 0;
    clip.sourceOut = stored->defaultDuration;
    clip.motion.scaleMode = ScaleMode::AspectFit;
}

void FrameNewClip(Clip& clip, const MediaItem* media, const Sequence& sequence) {
    Motion& motion = clip.motion;
    if (motion.IsAnimated() || motion.positionX.constant != 0 || motion.positionY.constant != 0) return;
    const double width = sequence->width;
    const double height = sequence->height;
    const bool still = media && media->stillImage;
    if (still && motion.scaleMode == ScaleMode::None) {
        motion.FitIn(width, height, media->width, media->height);
        return;
    }
    motion.CenterIn(width, height);
    if (still && media->width > 0 && media->height > 0) {
        motion.anchorX = vy::Curve{media->width / 2.0, {}};
        motion.anchorY = vy::Curve{media->height / 2.0, {}};
    }
}

}  // namespace

namespace command_detail {

Track* InsertTrack(Project& project, Sequence& sequence, TrackKind kind, std::int32_t index) {
    const auto count = static_cast<std::int64_t>(std::as_const(sequence).TracksOfKind(kind).size());
    Track* track = AppendTrack(project, sequence, kind);
    if (!track || index < 0 || index >= count) return track;
    std::vector<Track>& list = sequence.TracksOfKind(kind);
    std::rotate(list.begin() + index, list.end() - 1, list.end());
    return &list[static_cast<std::size_t>(index)];
}

void InsertGapOnRippleTracks(Project& project, Sequence& sequence,
                             const std::unordered_set<std::uint64_t>& targets, std::int64_t start,
                             std::int64_t length) {
    if (length <= 0) return;
    const vy::Rational rate = sequence->frameRate;
    for (Track* track : sequence.AllTracks()) {
        if ((*track)->locked || (!targets.contains((*track)->id) && !(*track)->syncLocked)) continue;
        track->InsertGap(start, length, project.TakeId(), rate);
    }
}

void GiveSplitPieceFreshEffectIds(Project& project, Track& track, std::uint64_t pieceId) {
    Clip* piece = track.FindClip(pieceId);
    if (!piece) return;
    for (Effect& effect : piece->effects) effect.id = project.TakeId();
}

}  // namespace command_detail

namespace commands {

std::int64_t MediaPlacementDuration(const MediaItem& media, std::int64_t in, std::int64_t out) {
    if (in >= out) return 0;
    if (!media.animatedImage) return media.stillImage && media.duration >= out ? kStillDuration : out - in;
    if (media.animatedImageLoopCount < 0) return out - in;
    if (media.animatedImageLoopCount == 0) return kStillDuration;
    return detail::SaturatingMul(out - in, AnimatedPlays(media));
}

std::vector<ClipPlacement> MakePlacements(const MediaItem& media, std::int64_t in, std::int64_t out,
                                          std::int64_t start, std::uint64_t videoTrackId,
                                          std::uint64_t audioTrackId, bool videoOnNewTrack,
                                          bool audioOnNewTrack, std::optional<VisualizationStyle> style,
                                          std::int32_t streamIndex, ClipKind streamKind,
                                          bool allAudioStreams) {
    std::vector<ClipPlacement> placements;
    if (in >= out) return placements;
    const std::int64_t duration = MediaPlacementDuration(media, in, out);
    const bool single = streamIndex >= 0 && !allAudioStreams;
    const bool singleVideo = single && streamKind == ClipKind::Video;
    const bool singleAudio = single && streamKind == ClipKind::Audio;
    const bool videoSide = videoTrackId != 0 || videoOnNewTrack;
    if (videoSide && !singleAudio && media.videoStreams > 0) {
        const std::int32_t stream = singleVideo ? streamIndex : 0;
        if (stream < media.videoStreams) {
            Clip clip = MediaClip(media, ClipKind::Video, stream, in, out, start, duration);
            if (singleVideo && media.videoStreams > 1)
                AppendStreamLabel(clip, false, stream, media.videoStreams);
            placements.push_back({videoTrackId, std::move(clip), videoOnNewTrack, -1});
        }
    } else if (!single && style && media.audioStreams > 0 && media.videoStreams <= 0 && videoSide) {
        Clip clip = MediaClip(media, ClipKind::Visualization, 0, in, out, start, duration);
        Effect effect = MakeEffect(EffectType::MusicVisualization, 0);
        if (EffectParam* parameter = effect.Find(L"Style")) {
            parameter->value = vy::Curve{static_cast<double>(static_cast<std::int32_t>(*style)), {}};
        }
        ApplyVisualizationStyleTuning(effect, *style);
        clip.effects.push_back(std::move(effect));
        placements.push_back({videoTrackId, std::move(clip), videoOnNewTrack, -1});
    }
    if (!singleVideo && (audioTrackId != 0 || audioOnNewTrack || allAudioStreams) && media.audioStreams > 0) {
        const auto audio = [&](std::int32_t stream, std::uint64_t track, bool onNewTrack) {
            Clip clip = MediaClip(media, ClipKind::Audio, stream, in, out, start, duration);
            if ((allAudioStreams || singleAudio) && media.audioStreams > 1)
                AppendStreamLabel(clip, true, stream, media.audioStreams);
            placements.push_back({track, std::move(clip), onNewTrack, -1});
        };
        if (allAudioStreams) {
            audio(0, audioTrackId, audioOnNewTrack);
            for (std::int32_t stream = 1; stream < media.audioStreams; ++stream) audio(stream, 0, true);
        } else {
            std::int32_t stream = 0;
            if (singleAudio) {
                stream = streamIndex;
            } else if (media.interpretation.audioStreamIndex >= 0 &&
                       media.interpretation.audioStreamIndex < media.audioStreams) {
                stream = media.interpretation.audioStreamIndex;
            }
            if (stream < media.audioStreams) audio(stream, audioTrackId, audioOnNewTrack);
        }
    }
    return placements;
}

bool ApplyPlacements(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements,
                     EditMode mode, bool linkMatchingPairs, bool linkAll) {
    const vy::Rational rate = sequence->frameRate;
    std::unordered_set<std::uint64_t> targets;
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> spans;
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (ClipPlacement& placement : placements) {
        const Track* track = std::as_const(sequence).FindTrack(placement.trackId);
        if (!track || (*track)->locked) return false;
        Clip& clip = placement.clip;
        const std::optional<TrackKind> kind = RequiredTrackKind(clip.kind);
        if (!kind || *kind != (*track)->kind) return false;
        if (std::as_const(project).FindSequence(clip.sourceId) &&
            !project.CanNestSequence(sequence->id, clip.sourceId)) {
            return false;
        }
        targets.insert(placement.trackId);
        clip.timelineStart = FrameStart(clip.timelineStart, rate);
        clip.SyncDurationToSource(rate);
        if (clip.timelineDuration <= 0) return false;
        const std::int64_t end = clip.timelineStart + clip.timelineDuration;
        spans[placement.trackId].emplace_back(clip.timelineStart, end);
        first = std::min(first, clip.timelineStart);
        last = std::max(last, end);
    }
    for (auto& [trackId, list] : spans) {
        std::sort(list.begin(), list.end());
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].first < list[i - 1].second) return false;
        }
    }
    if (mode == EditMode::Insert && !placements.empty()) {
        command_detail::InsertGapOnRippleTracks(project, sequence, targets, first, last - first);
    }
    if (linkAll && placements.size() >= 2) {
        const std::uint64_t link = project.TakeId();
        for (ClipPlacement& placement : placements) placement.clip.linkGroupId = link;
    } else if (linkMatchingPairs) {
        using Key = std::tuple<std::uint64_t, std::int64_t, std::int64_t, std::int64_t>;
        std::map<Key, std::vector<ClipPlacement*>> groups;
        for (ClipPlacement& placement : placements) {
            const Clip& clip = placement.clip;
            groups[{clip.sourceId, clip.sourceIn, clip.sourceOut, clip.timelineStart}].push_back(&placement);
        }
        // Ids follow the order of each group's first placement.
        for (ClipPlacement& placement : placements) {
            const Clip& clip = placement.clip;
            std::vector<ClipPlacement*>& group =
                groups[{clip.sourceId, clip.sourceIn, clip.sourceOut, clip.timelineStart}];
            if (group.size() < 2 || group.front() != &placement) continue;
            const std::uint64_t link = project.TakeId();
            for (ClipPlacement* member : group) member->clip.linkGroupId = link;
        }
    }
    for (ClipPlacement& placement : placements) {
        Clip& clip = placement.clip;
        if (clip.id == 0) clip.id = project.TakeId();
        const MediaItem* media = std::as_const(project).FindMedia(clip.sourceId);
        if (clip.kind == ClipKind::Video && media) ImportLottieClip(project, clip, *media);
        if (clip.cycleDuration > 0) clip.SyncDurationToSource(rate);
        FrameNewClip(clip, clip.kind == ClipKind::Graphic ? nullptr : media, sequence);
        for (Effect& effect : clip.effects) {
            if (effect.id == 0) effect.id = project.TakeId();
        }
        Track* track = sequence.FindTrack(placement.trackId);
        if (mode == EditMode::Insert) {
            if (!track->Insert(clip)) return false;
        } else {
            const std::uint64_t pieceId = project.TakeId();
            track->Overwrite(clip, pieceId, rate);
            command_detail::GiveSplitPieceFreshEffectIds(project, *track, pieceId);
        }
    }
    return true;
}

ProjectCommandPtr AddClips(std::uint64_t sequenceId, std::vector<ClipPlacement> placements, EditMode mode,
                           bool linkMatchingPairs, std::optional<NewTrackRequest> newTracks,
                           std::wstring label, bool linkAll) {
    if (placements.empty()) return nullptr;
    for (const ClipPlacement& placement : placements) {
        if ((placement.trackId == 0 && !placement.onNewTrack) || placement.clip.timelineDuration <= 0)
            return nullptr;
        if (placement.onNewTrack && !newTracks) return nullptr;
    }
    if (newTracks && newTracks->rows.empty() && newTracks->paired && newTracks->pairedKind == newTracks->kind)
        return nullptr;
    if (label.empty()) {
        label = newTracks ? L"Add Track and Clip" : mode == EditMode::Insert ? L"Insert" : L"Overwrite";
    }
    auto edit = [placements = std::move(placements), mode, linkMatchingPairs,
                 newTracks = std::move(newTracks), linkAll](Project& project, Sequence& sequence) mutable {
        using command_detail::EditResult;
        if (newTracks && newTracks->rows.empty()) {
            std::vector<std::pair<TrackKind, std::uint64_t>> made;
            if (Track* a = command_detail::InsertTrack(project, sequence, newTracks->kind, newTracks->index))
                made.emplace_back(newTracks->kind, (*a)->id);
            if (newTracks->paired) {
                if (Track* b = command_detail::InsertTrack(project, sequence, newTracks->pairedKind,
                                                           newTracks->pairedIndex))
                    made.emplace_back(newTracks->pairedKind, (*b)->id);
            }
            for (ClipPlacement& placement : placements) {
                if (!placement.onNewTrack) continue;
                const std::optional<TrackKind> kind = RequiredTrackKind(placement.clip.kind);
                const auto fit =
                    std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == kind; });
                if (fit == made.end()) return EditResult::Refused;
                placement.trackId = fit->second;
            }
        } else if (newTracks) {
            std::vector<std::pair<TrackKind, std::uint64_t>> rows;
            for (const NewTrackRequest::Row& row : newTracks->rows) {
                Track* track = command_detail::InsertTrack(project, sequence, row.kind, row.index);
                if (!track) return EditResult::Refused;
                rows.emplace_back(row.kind, (*track)->id);
            }
            for (ClipPlacement& placement : placements) {
                if (!placement.onNewTrack) continue;
                const std::optional<TrackKind> kind = RequiredTrackKind(placement.clip.kind);
                if (placement.newTrackRow < 0 ||
                    static_cast<std::size_t>(placement.newTrackRow) >= rows.size())
                    return EditResult::Refused;
                const auto& row = rows[static_cast<std::size_t>(placement.newTrackRow)];
                if (row.first != kind) return EditResult::Refused;
                placement.trackId = row.second;
            }
        }
        return ApplyPlacements(project, sequence, placements, mode, linkMatchingPairs, linkAll)
                   ? EditResult::Changed
                   : EditResult::Refused;
    };
    return std::make_unique<command_detail::SequenceEdit>(std::move(label), sequenceId, std::move(edit),
                                                          true);
}

ProjectCommandPtr AddClip(std::uint64_t sequenceId, std::uint64_t trackId, Clip clip, EditMode mode) {
    std::vector<ClipPlacement> placements;
    placements.push_back({trackId, std::move(clip), false, -1});
    return AddClips(sequenceId, std::move(placements), mode, false, std::nullopt, {}, false);
}

}  // namespace commands

}  // namespace kvr::project
