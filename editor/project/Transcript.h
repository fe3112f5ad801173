#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvr::project {

enum class TranscriptOrigin : std::uint32_t {
    Manual = 0,
    Imported = 1,
    OsApple = 2,
    OsWindows = 3,
    Whisper = 4
};

// A cue override's choice among the first five ready-made caption styles.
enum class TranscriptCuePreset : std::uint8_t {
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
    float confidence = 1;           // 1 when unknown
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
    std::uint8_t preset = 0;       // 0 inherit, else a TranscriptCuePreset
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
    std::int32_t charsPerLine = 42;
    std::int32_t maxLines = 2;
    std::int64_t minDuration = 254'016'000'000;    // 1 s
    std::int64_t maxDuration = 1'778'112'000'000;  // 7 s
    std::int64_t minGap = 25'401'600'000;          // 0.1 s
    double charsPerSecond = 20.0;

    bool operator==(const TranscriptRules&) const = default;
};

class Sequence;
class Track;

// ---- Reading rules and caption lines ----

// The defaults, with 16 characters a line and 8 a second when at least half the characters are CJK.
TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words);
// The sequence's own rules, unadjusted, or RulesForWords of the transcript.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript);
// The rules of the sequence's captions: its own, those of the first non-empty transcript on its
// caption row, or the defaults.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence);
// The transcript track captions come from; null when there is none or the chosen one is disabled.
const Track* CaptionRowFor(const Sequence& sequence);
// CaptionRowFor while the sequence's captions are switched on, else null.
const Track* CaptionSourceTrack(const Sequence& sequence);

// Splits phrase entries into single words, sharing the entry's time by character count.
std::vector<TranscriptWord> ExpandPhraseWords(const std::vector<TranscriptWord>& words);

// Balanced caption lines; maxLines plays no part.
std::vector<std::wstring> CaptionLines(std::wstring_view text, const TranscriptRules& rules);
// The lines joined with line feeds.
std::wstring CaptionLineText(std::wstring_view text, const TranscriptRules& rules);

bool IsArticleText(std::wstring_view text);
bool IsWordEdgePunctuation(wchar_t c);

namespace detail {
std::wstring JoinWords(const std::vector<std::wstring_view>& words, std::size_t first, std::size_t end);
std::vector<std::wstring> FirstFitLines(const std::vector<std::wstring_view>& words, std::size_t width);
}  // namespace detail

// ---- Segmentation into cues ----

// A run of expanded words shown together, with its source ticks.
struct TranscriptCueView {
    std::uint64_t firstWord = 0;
    std::uint64_t endWord = 0;
    std::int64_t startTick = 0;
    std::int64_t endTick = 0;

    bool operator==(const TranscriptCueView&) const = default;
};

struct TranscriptSegmentation {
    std::vector<TranscriptWord> words;  // ExpandPhraseWords of the transcript's words
    std::vector<TranscriptCueView> cues;

    bool operator==(const TranscriptSegmentation&) const = default;
};

TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript, const TranscriptRules& rules);
TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript);
std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript, const TranscriptRules& rules);
std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript);
// The cues of words already expanded; break ticks in any order, duplicates allowed.
std::vector<TranscriptCueView> SegmentExpandedWords(const std::vector<TranscriptWord>& words,
                                                    const std::vector<std::int64_t>& breakTicks,
                                                    const TranscriptRules& rules);

std::wstring CueText(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue);
std::wstring CueText(const Transcript& transcript, const TranscriptCueView& cue);
std::wstring CueLines(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                      const TranscriptRules& rules);
bool CueTooFast(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                const TranscriptRules& rules);
bool CueTooFast(const Transcript& transcript, const TranscriptCueView& cue, const TranscriptRules& rules);
// The index range [first, end) of the cues showing within [from, to).
std::pair<std::size_t, std::size_t> VisibleCues(const std::vector<TranscriptCueView>& cues, std::int64_t from,
                                                std::int64_t to);

// ---- Flow text and word reconciliation ----

// The text without edge punctuation, ASCII lowered; the whole text lowered when nothing would remain.
std::wstring MatchKey(std::wstring_view text);
bool MatchKeysEqual(std::wstring_view a, std::wstring_view b);

// Makes word starts non-decreasing and every end at least its start.
void MakeTranscriptWordsMonotonic(std::vector<TranscriptWord>& words);
std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text,
                                                     const std::vector<TranscriptWord>& words);
std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text);
// The fallback window is used only when there are no old words.
std::vector<TranscriptWord> ReconcileTranscriptWords(const std::vector<TranscriptWord>& oldWords,
                                                     const std::vector<std::wstring>& tokens,
                                                     std::int64_t minimumWordDuration,
                                                     std::int64_t fallbackStart, std::int64_t fallbackEnd);
std::vector<TranscriptWord> ApplyTranscriptFlowText(const std::vector<TranscriptWord>& words,
                                                    std::wstring_view text, std::int64_t minimumWordDuration,
                                                    std::int64_t fallbackStart, std::int64_t fallbackEnd);
// The break list with a break before the word.
std::vector<std::int64_t> InsertTranscriptBreak(const Transcript& transcript, std::size_t wordIndex);
// The break list without the break that governs the word.
std::vector<std::int64_t> MergeTranscriptCue(const Transcript& transcript, std::size_t wordIndex);
std::size_t TranscriptWordIndexFromFlowCaret(std::wstring_view text, std::size_t caret);
std::size_t TranscriptWordIndexAtSource(const std::vector<TranscriptWord>& words, std::int64_t sourceTicks);

namespace detail {
// Appends n words for tokens [first, end) spread over [windowStart, windowEnd).
void AppendInterpolatedRun(std::vector<TranscriptWord>& out, const std::vector<std::wstring>& tokens,
                           std::size_t first, std::size_t end, std::int64_t windowStart,
                           std::int64_t windowEnd, std::int64_t minimumWordDuration);
}  // namespace detail

// ---- Cue edits ----
// True means accepted (possibly without change); false means refused and the transcript untouched.
// A minimum word duration below 1 means one thirtieth of a second.

inline constexpr std::int64_t kDefaultMinimumWordDuration = 8'467'200'000;

bool SetTranscriptCueTimes(Transcript& transcript, std::size_t cueIndex, std::int64_t start, std::int64_t end,
                           std::int64_t minimumWordDuration, const TranscriptRules& rules);
bool SetTranscriptCueTimes(Transcript& transcript, std::size_t cueIndex, std::int64_t start, std::int64_t end,
                           std::int64_t minimumWordDuration);
bool SetTranscriptCueText(Transcript& transcript, std::size_t cueIndex, std::wstring_view text,
                          const TranscriptRules& rules, std::int64_t minimumWordDuration,
                          std::int64_t fallbackStart, std::int64_t fallbackEnd);
bool SetTranscriptCueText(Transcript& transcript, std::size_t cueIndex, std::wstring_view text,
                          std::int64_t minimumWordDuration, std::int64_t fallbackStart,
                          std::int64_t fallbackEnd);
// segmentation must have been made from this transcript.
bool SetSegmentedTranscriptCueText(Transcript& transcript, const TranscriptSegmentation& segmentation,
                                   std::size_t cueIndex, std::wstring_view text,
                                   std::int64_t minimumWordDuration, std::int64_t fallbackStart,
                                   std::int64_t fallbackEnd);
bool InsertTranscriptCue(Transcript& transcript, std::int64_t start, std::int64_t end, std::wstring text,
                         std::int64_t minimumWordDuration);
bool DeleteTranscriptCue(Transcript& transcript, std::size_t cueIndex, const TranscriptRules& rules);
bool DeleteTranscriptCue(Transcript& transcript, std::size_t cueIndex);
bool MoveTranscriptCue(Transcript& transcript, std::size_t cueIndex, std::int64_t start,
                       std::int64_t minimumWordDuration, const TranscriptRules& rules);
bool MoveTranscriptCue(Transcript& transcript, std::size_t cueIndex, std::int64_t start,
                       std::int64_t minimumWordDuration);

bool IsEmptyCueStyleOverride(const TranscriptCueStyleOverride& override);
// The override whose tick is exactly sourceTicks, or null.
const TranscriptCueStyleOverride* TranscriptCueStyleAt(const Transcript& transcript,
                                                       std::int64_t sourceTicks);
// Sets or replaces the override at its tick; an empty one clears it.
void SetTranscriptCueStyleOverride(Transcript& transcript, const TranscriptCueStyleOverride& override);
// Drops empty overrides, sorts stably by tick and keeps the first of equal ticks.
void NormalizeCueStyles(std::vector<TranscriptCueStyleOverride>& overrides);

}  // namespace kvr::project
