#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/CaptionStyle.h"
#include "editor/project/TitleText.h"
#include "editor/project/TitleUnitFrames.h"
#include "editor/project/TitleUnitProgram.h"
#include "editor/project/Transcript.h"
#include "framework/core/Color.h"

// Sequence times are timeline ticks; cue times count from the start of a cue's visible range.
namespace kvr::project {

class Clip;
class Sequence;

// The cue of a transcript clip at a time; every other field is zero or empty when not found.
struct CaptionClipCue {
    bool found = false;
    std::uint64_t firstWord = 0;  // into the segmentation's words, half-open
    std::uint64_t endWord = 0;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t begin = 0;  // the visible part, sequence times
    std::int64_t end = 0;
    std::wstring text;

    bool operator==(const CaptionClipCue&) const = default;
};

struct CaptionWordUnit {
    std::wstring text;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t begin = 0;  // cue times
    std::int64_t end = 0;
    bool interpolated = false;  // estimated, not recognised

    bool operator==(const CaptionWordUnit&) const = default;
};

// The words of the cue shown at a time.
struct CaptionWordSchedule {
    std::uint64_t clipId = 0;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t begin = 0;  // the cue's visible range, sequence times
    std::int64_t end = 0;
    std::vector<CaptionWordUnit> words;
    bool timed = false;  // the word times can drive word-by-word display
    bool interpolated = false;

    // The words joined by single spaces.
    std::wstring Text() const;
    // Empty unless timed.
    TitleUnitSchedule UnitSchedule() const;

    bool operator==(const CaptionWordSchedule&) const = default;
};

inline constexpr std::uint64_t kNoCaptionWord = std::numeric_limits<std::uint64_t>::max();

struct CaptionWordCursor {
    std::uint64_t current = kNoCaptionWord;  // the word being spoken
    std::uint64_t said = 0;                  // words already said, the spoken one not counted

    bool operator==(const CaptionWordCursor&) const = default;
};

enum class CaptionWordState : std::uint32_t { Said = 0, Speaking = 1, Coming = 2 };

struct VisibleCaptionText {
    std::wstring text;
    std::vector<std::uint64_t> wordIndexes;  // empty when text and schedule cannot be matched

    bool operator==(const VisibleCaptionText&) const = default;
};

struct CaptionCueAtTime {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::wstring text;  // broken into lines by the reading rules
    std::optional<TranscriptCueStyleOverride> styleOverride;

    bool operator==(const CaptionCueAtTime&) const = default;
};

// What the spoken-word draws of one cue need.
struct CaptionSpokenState {
    CaptionWordSchedule schedule;
    CaptionHighlight highlight;
    vy::Color fill{1, 1, 1, 1};
    bool wordsMotion = false;
    TitleAnimationPreset motionPreset = TitleAnimationPreset::None;
    UnitMotion motion;
    std::int64_t frameTicks = 0;  // 0 without a frame rate
};

// The transcript clip whose captions show at the time, or null.
const Clip* CaptionClipAt(const Sequence& sequence, std::int64_t time);
std::optional<CaptionCueAtTime> CaptionCueAt(const Sequence& sequence, std::int64_t time);
CaptionClipCue CaptionCueInClip(const Clip& clip, const TranscriptSegmentation& segmentation,
                                std::int64_t time);
CaptionWordSchedule CaptionWordsInClip(const Clip& clip, const TranscriptSegmentation& segmentation,
                                       std::int64_t time);
// Segments the transcript on every call.
CaptionWordSchedule CaptionWordsAt(const Sequence& sequence, std::int64_t time);

CaptionWordCursor CaptionWordCursorAt(const CaptionWordSchedule& schedule, std::int64_t cueTime);
// The cursor half a frame later than the sequence time.
CaptionWordCursor CaptionWordCursorAtFrame(const CaptionWordSchedule& schedule, std::int64_t time,
                                           std::int64_t frameTicks);
CaptionWordState CaptionWordStateFor(const CaptionWordCursor& cursor, std::uint64_t wordIndex);
// Empty for an untimed schedule or one without words.
std::vector<CaptionWordState> CaptionWordStatesAt(const CaptionWordSchedule& schedule, std::int64_t cueTime);
const wchar_t* CaptionWordStateDisplayName(CaptionWordState state);

// Gives every word at least one frame when the cue has room, else spreads the words evenly and answers
// false; false too for a cue shorter than a tick.
bool FitCaptionWordsToFrameGrid(CaptionWordSchedule* schedule, std::int64_t frameTicks);

VisibleCaptionText VisibleCaptionTextFor(const CaptionClipCue& cue, const TranscriptRules& rules,
                                         const CaptionWordSchedule& schedule, std::int64_t cueTime,
                                         const CaptionStyle& style);
CaptionWordSchedule CaptionWordsForVisible(const CaptionWordSchedule& schedule,
                                           const std::vector<std::uint64_t>& wordIndexes);

std::int64_t WordsMotionDuration(const UnitMotion& motion, TitleAnimationPreset preset,
                                 std::int64_t wordDuration);
// One unit per word; empty when nothing is to be drawn word by word.
std::vector<TitleProgramUnit> BuildSpokenCaptionDraws(const std::wstring& text,
                                                      const CaptionSpokenState& state, std::int64_t cueTime);

// The C library's wide mapping under a UTF-8 character type, whatever the process locale.
std::wstring ApplyCaptionTextCase(std::wstring_view text, CaptionTextCase textCase);

}  // namespace kvr::project
