#include "editor/project/Clip.h"
#include "editor/project/Sequence.h"
#include "editor/project/Track.h"
#include "editor/project/Transcript.h"

namespace kvr::project {

TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript) {
    if (sequence->readingRules) return *sequence->readingRules;
    return RulesForWords(transcript.words);
}

TranscriptRules ResolveTranscriptRules(const Sequence& sequence) {
    if (sequence->readingRules) return *sequence->readingRules;
    if (const Track* row = CaptionRowFor(sequence)) {
        for (const auto& clip : row->Clips()) {
            if (clip && clip->kind == ClipKind::Transcript && !clip->transcript.words.empty()) {
                return RulesForWords(clip->transcript.words);
            }
        }
    }
    return {};
}

const Track* CaptionRowFor(const Sequence& sequence) {
    if (sequence->captionSourceTrack != 0) {
        const Track* chosen = sequence.FindTrack(sequence->captionSourceTrack);
        if (chosen && (*chosen)->kind == TrackKind::Transcript) return (*chosen)->enabled ? chosen : nullptr;
    }
    for (const Track& track : sequence->transcriptTracks) {
        if (track && track->enabled) return &track;
    }
    return nullptr;
}

const Track* CaptionSourceTrack(const Sequence& sequence) {
    return sequence->captionsEnabled ? CaptionRowFor(sequence) : nullptr;
}

}  // namespace kvr::project
