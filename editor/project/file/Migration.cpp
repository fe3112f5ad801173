#include <algorithm>
#include <limits>

#include "editor/project/GraphicDefinition.h"
#include "editor/project/file/DocumentRecords.h"

namespace kvr::project {

namespace {

constexpr int kCurrentVersion = 15;
constexpr std::int64_t kLargestTick = std::numeric_limits<std::int64_t>::max();

struct SequenceAudio {
    std::uint64_t sequenceId = 0;
    std::uint64_t linkGroupId = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

bool Covers(const SequenceAudio& audio, const Clip& nested) {
    if (audio.sequenceId != nested.sourceId) return false;
    if (audio.linkGroupId != 0 && audio.linkGroupId == nested.linkGroupId) return true;
    return nested.timelineStart < audio.end && audio.start < nested.timelineStart + nested.timelineDuration;
}

// Graphic clips keep no sound of their own from version 9 on: the audio clips they placed go, and so do
// their sound overrides and the flag that said their sound lay on a track.
bool RemoveGraphicClipAudio(Track& track, bool* removedClip) {
    bool changed = false;
    std::vector<std::uint64_t> hosted;
    for (const auto& clip : track.Clips()) {
        if (clip->kind == ClipKind::Audio && clip->graphicHostId != 0) hosted.push_back(clip->id);
    }
    for (std::uint64_t id : hosted) {
        if (track.Remove(id)) changed = *removedClip = true;
    }
    for (std::size_t i = 0; i < track.Clips().size(); ++i) {
        const Clip& clip = *track.Clips()[i];
        if (clip.kind != ClipKind::Graphic) continue;
        const auto isSound = [](const GraphicParameterOverride& entry) {
            return entry.value.type == GraphicParameterType::Sound;
        };
        const bool hasSound =
            std::any_of(clip.graphic.overrides.begin(), clip.graphic.overrides.end(), isSound);
        if (!clip.graphicAudioOnTrack && !hasSound) continue;
        Clip& mutableClip = track.MutableClipAt(i);
        mutableClip.graphicAudioOnTrack = false;
        std::erase_if(mutableClip.graphic.overrides, isSound);
        changed = true;
    }
    return changed;
}

bool MigrateGraphicAudio(Project& project) {
    bool changed = false;
    std::vector<std::uint64_t> definitionIds;
    for (const GraphicDefinition& definition : project.GraphicDefinitions())
        definitionIds.push_back(definition.id);
    for (std::uint64_t id : definitionIds) {
        if (GraphicDefinition* definition = project.FindGraphicDefinition(id);
            definition && RemoveGraphicAudio(*definition))
            changed = true;
    }
    std::vector<std::uint64_t> sequenceIds;
    for (const Sequence& sequence : project.Sequences()) sequenceIds.push_back(sequence->id);
    for (std::uint64_t id : sequenceIds) {
        Sequence* sequence = project.FindSequence(id);
        if (!sequence) continue;
        bool removedClip = false;
        for (Track* track : sequence->AllTracks()) {
            if (RemoveGraphicClipAudio(*track, &removedClip)) changed = true;
        }
        if (removedClip) DropBondsWithOneMember(*sequence);
    }
    return changed;
}

// The clip's rate made positive, the sign moving into the playing direction. False when the rate gives no
// duration to compare with.
bool RepairRateSign(Clip& clip, bool* changed) {
    std::int64_t& num = clip.rate.num;
    std::int64_t& den = clip.rate.den;
    if (den < 0) {
        *changed = true;
        if (num > 0) clip.reverse = !clip.reverse;
        den = -den;
        if (num == 0) return false;
        if (num < 0) num = -num;
        return true;
    }
    if (den > 0 && num < 0) {
        num = -num;
        clip.reverse = !clip.reverse;
        *changed = true;
        return true;
    }
    return num > 0 && den > 0;
}

// A duration that would end the clip past the largest tick is not taken.
bool SetDuration(Clip& clip, std::int64_t duration) {
    if (clip.timelineStart > kLargestTick - duration) return false;
    clip.timelineDuration = duration;
    return true;
}

}  // namespace

void MigrateNestedAudioOwnership(Sequence& sequence, const Project& project) {
    sequence.EnsureUnique();
    std::vector<SequenceAudio> audio;
    for (const Track& track : sequence->audioTracks) {
        if (!track) continue;
        for (const auto& clip : track.Clips()) {
            if (clip->kind != ClipKind::Audio || !project.FindSequence(clip->sourceId)) continue;
            audio.push_back({clip->sourceId, clip->linkGroupId, clip->timelineStart,
                             clip->timelineStart + clip->timelineDuration});
        }
    }
    if (audio.empty()) return;
    std::vector<Track>& videoTracks = sequence.MutableData().videoTracks;
    for (Track& track : videoTracks) {
        if (!track) continue;
        for (std::size_t i = 0; i < track.Clips().size(); ++i) {
            const Clip& clip = *track.Clips()[i];
            if (clip.kind != ClipKind::Nested || clip.nestedAudioOnTrack) continue;
            if (std::any_of(audio.begin(), audio.end(),
                            [&clip](const SequenceAudio& a) { return Covers(a, clip); }))
                track.MutableClipAt(i).nestedAudioOnTrack = true;
        }
    }
}

bool ApplyProjectMigrations(int version, Project& project, bool hadTitleTracks, bool* removedGraphicAudio) {
    if (version == kCurrentVersion) return false;
    bool changed = false;
    for (int step = version; step < kCurrentVersion; ++step) {
        if (step == 5 && hadTitleTracks) changed = true;
        if (step == 8) {
            const bool removed = MigrateGraphicAudio(project);
            if (removedGraphicAudio) *removedGraphicAudio = removed;
            changed = changed || removed;
        }
    }
    return changed;
}

int RepairLoadedProject(Project& project, int* trimmedClips) {
    int repaired = 0;
    std::vector<std::uint64_t> sequenceIds;
    for (const Sequence& sequence : project.Sequences()) sequenceIds.push_back(sequence->id);
    for (std::uint64_t sequenceId : sequenceIds) {
        Sequence* sequence = project.FindSequence(sequenceId);
        if (!sequence) continue;
        const vy::Rational frameRate = (*sequence)->frameRate;
        for (Track* track : sequence->AllTracks()) {
            struct Listed {
                std::uint64_t id;
                bool last;
                std::int64_t nextStart;
            };
            std::vector<Listed> listed;
            const Track::ClipList& clips = track->Clips();
            for (std::size_t i = 0; i < clips.size(); ++i) {
                const bool last = i + 1 == clips.size();
                listed.push_back({clips[i]->id, last, last ? 0 : clips[i + 1]->timelineStart});
            }
            for (const Listed& entry : listed) {
                const std::ptrdiff_t index = track->IndexOf(entry.id);
                if (index < 0) continue;
                Clip clip = *track->Clips()[static_cast<std::size_t>(index)];
                bool changed = false;
                if (RepairRateSign(clip, &changed)) {
                    const std::int64_t expected = clip.DurationForSource(frameRate);
                    if (expected > 0 && expected != clip.timelineDuration) {
                        const std::int64_t gap = entry.nextStart - clip.timelineStart;
                        if (entry.last || expected <= gap) {
                            changed = SetDuration(clip, expected) || changed;
                        } else if (clip.TrimSourceToDuration(gap, frameRate)) {
                            changed = true;
                            if (trimmedClips) ++*trimmedClips;
                        } else {
                            changed = SetDuration(clip, expected) || changed;
                        }
                    }
                }
                const std::int64_t fadeIn = clip.fadeIn;
                const std::int64_t fadeOut = clip.fadeOut;
                clip.ClampFadesToDuration();
                changed = changed || clip.fadeIn != fadeIn || clip.fadeOut != fadeOut;
                if (!changed) continue;
                track->MutableClipAt(static_cast<std::size_t>(index)) = std::move(clip);
                ++repaired;
            }
        }
    }
    return repaired;
}

}  // namespace kvr::project
