#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::project {

enum class TranscriptOrigin : std::uint32_t {
    Manual = 0,
    Imported = 1,
    OsApple = 2,
    OsWindows = 3,
    Whisper = 4
};

enum class CaptionStylePreset : std::uint8_t {
    Inherit = 0,
    Broadcast = 1,
    OpenCaption = 2,
    Newsroom = 3,
    BoldSocial = 4,
    Minimal = 5,
};

struct TranscriptWord {
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::wstring text;
    float confidence = 0;
    bool timeInterpolated = false;  // the times were estimated, not recognised

    bool operator==(const TranscriptWord&) const = default;
};

// A presence byte and a value byte, compared as both bytes.
struct TranscriptOptionalFlag {
    bool present = false;
    bool value = false;

    bool operator==(const TranscriptOptionalFlag&) const = default;
};

// Plain data: thousands of cues copy as one block.
struct TranscriptCueStyleOverride {
    std::int64_t sourceStart = 0;  // identifies the cue
    std::uint8_t preset = 0;       // 0 inherit, else a CaptionStylePreset
    TranscriptOptionalFlag bold;
    TranscriptOptionalFlag italic;
    std::uint8_t align = 0;  // 0 inherit, left, center, right

    bool operator==(const TranscriptCueStyleOverride&) const = default;
};
static_assert(sizeof(TranscriptCueStyleOverride) == 16);

struct Transcript {
    std::wstring locale;
    TranscriptOrigin origin = TranscriptOrigin::Manual;
    bool userEdited = false;
    std::vector<TranscriptWord> words;  // in time order
    std::vector<std::int64_t> breakTicks;
    std::vector<TranscriptCueStyleOverride> cueStyleOverrides;

    bool operator==(const Transcript&) const = default;
};

// Caption reading rules.
struct TranscriptRules {
    std::int32_t charsPerLine = 0;
    std::int32_t maxLines = 0;
    std::int64_t minDuration = 0;
    std::int64_t maxDuration = 0;
    std::int64_t minGap = 0;
    double charsPerSecond = 0;

    bool operator==(const TranscriptRules&) const = default;
};

}  // namespace kvr::project
