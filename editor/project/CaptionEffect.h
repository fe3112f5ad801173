#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/project/CaptionStyle.h"
#include "editor/project/Effect.h"
#include "editor/project/Transcript.h"

namespace kvr::project {

class Clip;
class Sequence;
class Track;

// What a captions effect's parameters say at one time.
struct CaptionEffectValues {
    CaptionStyle style;
    TranscriptRules rules;

    bool operator==(const CaptionEffectValues&) const = default;
};

enum class CaptionEffectSourceStatus : std::uint32_t {
    Usable = 0,
    NoSource = 1,
    MissingTrack = 2,
    OtherSequence = 3,
    TrackDisabled = 4,
    NoWords = 5,
    NoClipAtTime = 6,
    ClipDisabled = 7,
    ClipsOverlap = 8,
};

// The pointers point into the sequence and stay valid while it is unchanged.
struct CaptionEffectSourceResolution {
    CaptionEffectSourceStatus status = CaptionEffectSourceStatus::NoSource;
    const Track* track = nullptr;
    const Clip* clip = nullptr;
};

inline constexpr std::size_t kCaptionEffectParamCount = 71;

// One parameter per style field or colour channel and per reading rule, every default the Broadcast
// style's and the default rules'. A new effect has no source.
std::vector<EffectParam> CaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules);
// time is the effect-local time its curves are keyed in. Missing rows and values that are not finite
// read as the default-constructed style and the default rules.
CaptionEffectValues EvaluateCaptionEffect(const Effect& effect, std::int64_t time);
// Rows whose value the new look leaves unchanged keep their curves; the source always stays. Effects of
// other types are left alone.
void SetCaptionEffectAppearance(Effect& effect, const CaptionStyle& style, const TranscriptRules& rules);

// time is a sequence time. Never reports ClipsOverlap.
CaptionEffectSourceResolution ResolveCaptionEffectSource(const Sequence& sequence, const Effect& effect,
                                                         std::int64_t time);
// Values past the table read as NoSource.
const wchar_t* CaptionEffectSourceMessage(CaptionEffectSourceStatus status);

// The rules the captions effect on the effect clip imposes on that transcript track at a sequence time;
// none unless the effect's source is that track of this sequence.
std::optional<TranscriptRules> CaptionTrackReadingRules(const Sequence& sequence, std::uint64_t effectClipId,
                                                        std::uint64_t effectId, std::uint64_t trackId,
                                                        std::int64_t time);
// The same for the track holding the transcript clip.
std::optional<TranscriptRules> CaptionEffectReadingRules(const Sequence& sequence, std::uint64_t effectClipId,
                                                         std::uint64_t effectId,
                                                         std::uint64_t transcriptClipId, std::int64_t time);

}  // namespace kvr::project
