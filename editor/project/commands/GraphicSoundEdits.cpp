#include "editor/project/commands/GraphicSoundEdits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/project/GraphicNodeResolution.h"
#include "editor/project/Saturating.h"
#include "editor/project/TitleAnimation.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;

constexpr std::string_view kTypewriterPreset = "writer-card";
constexpr std::int64_t kMaxCueFadeOut = 1'270'080'000;  // 5 ms
constexpr double kMinTypingSeconds = 0.05;
constexpr double kMaxTypingSeconds = 60;

std::int64_t SoundTicks(const GraphicSoundAsset& sound, std::int64_t frames) {
    if (sound.sampleRate <= 0) return 0;
    return vy::detail::MulDivRound(frames, vy::kTicksPerSecond, sound.sampleRate);
}

std::int64_t FrameTicks(const vy::Rational& rate) {
    if (rate.num == 0 || rate.den == 0) return 0;
    return vy::detail::MulDivRound(vy::kTicksPerSecond, rate.den, rate.num);
}

// The first multiple of the frame at or after the time.
std::int64_t CeilToFrame(std::int64_t time, std::int64_t frame) {
    const std::int64_t whole = time / frame;
    return detail::SaturatingMul(time % frame > 0 ? whole + 1 : whole, frame);
}

// The typewriter preset types its "line" nodes: one key sound per character over the typing time.
std::vector<GraphicSoundCue> TypewriterCues(const GraphicDefinition& definition,
                                            const GraphicInstance& instance) {
    std::vector<GraphicSoundCue> cues;
    std::vector<GraphicNode> nodes;
    if (!ResolveGraphicNodes(definition, instance, 60 * vy::kTicksPerSecond, &nodes)) return cues;
    for (const GraphicNode& node : nodes) {
        if (node.id != "line" || !node.text.typewriter) continue;
        std::wstring text = node.text.text;
        if (text.ends_with(node.text.suffix)) text.resize(text.size() - node.text.suffix.size());
        const auto spans = TitleAnimationUnitSpans(text, TitleAnimationUnit::Character);
        if (spans.empty()) continue;
        const double seconds =
            std::clamp(node.text.typewriterDuration.Evaluate(0), kMinTypingSeconds, kMaxTypingSeconds);
        const auto typing =
            static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(vy::kTicksPerSecond)));
        const auto count = static_cast<std::int64_t>(spans.size());
        for (std::int64_t k = 0; k < count; ++k) {
            GraphicSoundCue cue = definition.sounds.front();
            cue.id = "key-" + std::to_string(k + 1);
            cue.eventTime = vy::detail::MulDivTruncate(typing, k, count) + 1;
            cues.push_back(std::move(cue));
        }
    }
    return cues;
}

// The first unlocked audio track with the span free, else a new one.
Track* FreeAudioTrack(Project& project, Sequence& sequence, std::int64_t start, std::int64_t length) {
    for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
        if (!track->locked && track.IsRangeFree(start, length, 0)) return &track;
    }
    return command_detail::AppendTrack(project, sequence, TrackKind::Audio);
}

}  // namespace

std::uint64_t EnsureBundledSoundMedia(Project& project, const GraphicSoundAsset& sound) {
    const GraphicSoundResolution resolved = ResolveGraphicSound(sound.name, sound);
    if (!resolved.found) return 0;
    if (MediaItem* item = project.FindMediaByPath(resolved.path)) {
        if (item->audioStreams < 1) return 0;
        item->bundledSoundId = sound.id;
        return item->id;
    }
    MediaItem item;
    item.bundledSoundId = sound.id;
    item.path = resolved.path;
    item.name = sound.name;
    item.duration = SoundTicks(sound, sound.frameCount);
    item.sampleRate = sound.sampleRate;
    item.channelCount = sound.channels;
    item.audioStreams = 1;
    const MediaItem* added = project.AddMedia(std::move(item), 0);
    return added ? added->id : 0;
}

bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, std::int64_t anchorTime,
                          Clip* clip) {
    if (!clip || sound.sampleRate <= 0) return false;
    const std::uint64_t media = EnsureBundledSoundMedia(project, sound);
    if (media == 0) return false;
    const std::int64_t length = SoundTicks(sound, sound.frameCount);
    if (length < 1) return false;
    std::int64_t start = detail::SaturatingSub(anchorTime, SoundTicks(sound, sound.anchorFrame));
    std::int64_t sourceIn = 0;
    std::int64_t duration = length;
    if (start < 0) {
        duration = detail::SaturatingAdd(length, start);
        if (duration <= 0) return false;
        sourceIn = -start;
        start = 0;
    }
    clip->kind = ClipKind::Audio;
    clip->sourceId = media;
    clip->streamIndex = 0;
    clip->sourceIn = sourceIn;
    clip->sourceOut = length;
    clip->timelineStart = start;
    clip->timelineDuration = duration;
    clip->name = sound.name;
    return true;
}

std::vector<PlannedCue> PlanGraphicSoundCues(const Project& project, const Sequence& sequence,
                                             const Clip& graphicClip) {
    std::vector<PlannedCue> plan;
    const GraphicDefinition* definition = project.FindGraphicDefinition(graphicClip.graphic.definitionId);
    if (!definition) return plan;
    const std::int64_t frame = FrameTicks(sequence->frameRate);
    const bool typewriter = definition->presetId == kTypewriterPreset;
    std::int64_t earliest = graphicClip.sourceIn;
    if (typewriter && !graphicClip.reverse && frame >= 1) {
        earliest =
            detail::SaturatingAdd(detail::SaturatingSub(earliest, graphicClip.SourceOffsetFor(frame)), 1);
    }
    const std::vector<GraphicSoundCue> cues = typewriter && !definition->sounds.empty()
                                                  ? TypewriterCues(*definition, graphicClip.graphic)
                                                  : definition->sounds;
    const std::int64_t end = ClipTimelineEnd(graphicClip);
    for (const GraphicSoundCue& cue : cues) {
        const std::string soundId = EffectiveGraphicSoundId(*definition, graphicClip.graphic, cue);
        const GraphicSoundAsset* sound = soundId.empty() ? nullptr : FindBundledGraphicSound(soundId);
        if (!sound) continue;
        const std::int64_t source = detail::SaturatingSub(cue.eventTime, graphicClip.graphic.syncOffset);
        if (source < earliest || source >= graphicClip.sourceOut) continue;
        std::int64_t time = graphicClip.TimelineBoundaryAtSource(source);
        if (typewriter && frame > 0) time = CeilToFrame(time, frame);
        if (time < graphicClip.timelineStart || time >= end) continue;
        plan.push_back({sound, cue.id, cue.gainDb, time});
    }
    return plan;
}

GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence,
                                         const Clip& graphicClip) {
    GraphicCueLayout layout;
    struct Laid {
        std::string cueId;
        std::int64_t anchor = 0;
    };
    std::vector<Laid> laid;
    for (const Track& track : sequence->audioTracks) {
        for (const auto& clip : track.Clips()) {
            if (clip->graphicHostId != graphicClip.id) continue;
            if (!layout.found) {
                layout.found = true;
                layout.linked = graphicClip.linkGroupId != 0 && graphicClip.linkGroupId == clip->linkGroupId;
                layout.trackId = track->id;
            }
            if (track->locked) layout.locked = true;
            const MediaItem* media = project.FindMedia(clip->sourceId);
            const GraphicSoundAsset* sound = media ? FindBundledGraphicSound(media->bundledSoundId) : nullptr;
            if (!sound) continue;
            const std::int64_t anchor =
                detail::SaturatingAdd(detail::SaturatingSub(clip->timelineStart, clip->sourceIn),
                                      SoundTicks(*sound, sound->anchorFrame));
            laid.push_back({clip->graphicCueId, anchor});
        }
    }
    if (!layout.found) return layout;
    for (const PlannedCue& cue : PlanGraphicSoundCues(project, sequence, graphicClip)) {
        const auto match =
            std::find_if(laid.begin(), laid.end(), [&](const Laid& l) { return l.cueId == cue.cueId; });
        if (match == laid.end()) continue;
        layout.offset = detail::SaturatingSub(match->anchor, cue.time);
        break;
    }
    return layout;
}

void PlaceGraphicSoundCues(Project& project, Sequence& sequence, std::uint64_t graphicClipId,
                           const GraphicCueLayout& layout) {
    const Clip* found = std::as_const(sequence).FindClip(graphicClipId);
    if (!found) return;
    const Clip host = *found;  // the tracks change below
    const std::vector<PlannedCue> plan = PlanGraphicSoundCues(project, sequence, host);

    for (Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
        std::vector<std::uint64_t> hosted;
        for (const auto& clip : track.Clips()) {
            if (clip->graphicHostId == graphicClipId) hosted.push_back(clip->id);
        }
        for (std::uint64_t id : hosted) track.Remove(id);
    }

    const std::int64_t windowStart = detail::SaturatingAdd(host.timelineStart, layout.offset);
    const std::int64_t windowEnd = detail::SaturatingAdd(windowStart, host.timelineDuration);
    std::vector<Clip> sounds;
    for (const PlannedCue& cue : plan) {
        Clip clip;
        if (!FillBundledSoundClip(project, *cue.sound, detail::SaturatingAdd(cue.time, layout.offset), &clip))
            continue;
        if (clip.timelineStart < windowStart) {
            const std::int64_t cut = windowStart - clip.timelineStart;
            if (cut >= clip.timelineDuration) continue;
            clip.sourceIn += cut;
            clip.timelineStart = windowStart;
            clip.timelineDuration -= cut;
        }
        clip.graphicHostId = graphicClipId;
        clip.graphicCueId = cue.cueId;
        clip.audio.gainDb = vy::Curve{cue.gainDb, {}};
        sounds.push_back(std::move(clip));
    }
    std::stable_sort(sounds.begin(), sounds.end(),
                     [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        Clip& clip = sounds[i];
        const std::int64_t limit =
            i + 1 < sounds.size() ? std::min(sounds[i + 1].timelineStart, windowEnd) : windowEnd;
        if (ClipTimelineEnd(clip) <= limit) continue;
        const std::int64_t duration =
            std::max<std::int64_t>(detail::SaturatingSub(limit, clip.timelineStart), 0);
        clip.timelineDuration = duration;
        clip.sourceOut = detail::SaturatingAdd(clip.sourceIn, duration);
        clip.fadeOut = std::min<std::int64_t>(duration / 2, kMaxCueFadeOut);
    }
    std::erase_if(sounds, [](const Clip& clip) { return clip.timelineDuration <= 0; });

    if (sounds.empty()) {
        if (Clip* graphic = sequence.FindClip(graphicClipId)) graphic->graphicAudioOnTrack = false;
        return;
    }
    if (!layout.found || layout.linked) {
        Clip* graphic = sequence.FindClip(graphicClipId);
        if (graphic->linkGroupId == 0) graphic->linkGroupId = project.TakeId();
        for (Clip& clip : sounds) clip.linkGroupId = graphic->linkGroupId;
    }

    const std::int64_t spanStart = sounds.front().timelineStart;
    const std::int64_t spanLength = detail::SaturatingSub(ClipTimelineEnd(sounds.back()), spanStart);
    Track* target = layout.trackId != 0 ? sequence.FindTrack(layout.trackId) : nullptr;
    if (!target || (*target)->kind != TrackKind::Audio || (*target)->locked ||
        !target->IsRangeFree(spanStart, spanLength, 0)) {
        target = FreeAudioTrack(project, sequence, spanStart, spanLength);
    }
    bool placed = false;
    for (Clip& clip : sounds) {
        clip.id = project.TakeId();
        if (target && target->Insert(clip)) placed = true;
    }
    if (Clip* graphic = sequence.FindClip(graphicClipId)) graphic->graphicAudioOnTrack = placed;
}

void PlaceGraphicSoundCues(Project& project, Sequence& sequence, std::uint64_t graphicClipId) {
    const Clip* graphic = std::as_const(sequence).FindClip(graphicClipId);
    if (!graphic) return;
    PlaceGraphicSoundCues(project, sequence, graphicClipId,
                          CaptureGraphicCueLayout(project, sequence, *graphic));
}

ProjectCommandPtr AddSoundEffect(std::uint64_t sequenceId, std::string soundId, std::int64_t time,
                                 std::shared_ptr<std::uint64_t> clipIdSlot) {
    return std::make_unique<ProjectEdit>(
        L"Add Sound Effect",
        [sequenceId, soundId = std::move(soundId), time,
         clipIdSlot = std::move(clipIdSlot)](Project& project) {
            const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
            if (!project.FindSequence(sequenceId) || !sound || time < 0) return EditResult::Refused;
            Clip clip;
            if (!FillBundledSoundClip(project, *sound, time, &clip)) return EditResult::Refused;
            clip.id = project.TakeId();
            Sequence& sequence = *project.FindSequence(sequenceId);
            Track* track = FreeAudioTrack(project, sequence, clip.timelineStart, clip.timelineDuration);
            if (!track || !track->Insert(clip)) return EditResult::Refused;
            if (clipIdSlot) *clipIdSlot = clip.id;
            return EditResult::Changed;
        },
        true);
}

ProjectCommandPtr SetTransitionSound(std::uint64_t sequenceId, std::uint64_t trackId,
                                     std::uint64_t transitionId, std::string soundId) {
    return std::make_unique<ProjectEdit>(
        L"Set Transition Sound",
        [sequenceId, trackId, transitionId, soundId = std::move(soundId)](Project& project) {
            const Sequence* view = std::as_const(project).FindSequence(sequenceId);
            const Track* track = view ? view->FindTrack(trackId) : nullptr;
            const Transition* present = track ? track->FindTransition(transitionId) : nullptr;
            if (!present || (*track)->locked || IsAudioCrossfade(present->type)) return EditResult::Refused;
            const MediaItem* media = project.FindMedia(present->soundMediaId);
            const bool intact = present->soundMediaId != 0
                                    ? !soundId.empty() && media && !media->offline && media->audioStreams >= 1
                                    : soundId.empty();
            if (present->soundId == soundId && intact) return EditResult::NothingChanged;
            std::uint64_t mediaId = 0;
            if (!soundId.empty()) {
                const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
                if (!sound) return EditResult::Refused;
                mediaId = EnsureBundledSoundMedia(project, *sound);
                if (mediaId == 0) return EditResult::Refused;
            }
            Transition* transition =
                project.FindSequence(sequenceId)->FindTrack(trackId)->FindTransition(transitionId);
            transition->soundId = soundId;
            transition->soundMediaId = mediaId;
            return EditResult::Changed;
        },
        true);
}

}  // namespace kvr::project::commands
