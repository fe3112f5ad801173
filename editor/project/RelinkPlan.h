#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "editor/project/ConsolidatePlan.h"
#include "editor/project/MediaItem.h"
#include "editor/project/Project.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

// The verdict on a replacement file for an offline media item.
enum class RelinkOutcome : std::int32_t {
    matched = 0,       // no difference from the recorded item
    sameFile = 1,      // no difference, and the very file that was recorded
    differs = 2,       // differs in the ways the message lists
    incompatible = 3,  // differs, and lacks video, audio or fonts the item had
    unreadable = 4,    // a file is there but could not be imported
    missing = 5,       // no file there, or the item is gone
    inUse = 6,         // another item already uses the file
};

struct RelinkPlan {
    RelinkOutcome outcome = RelinkOutcome::matched;
    bool ready = false;               // outcomes matched to incompatible
    bool needsConfirmation = false;   // differs and incompatible
    std::int32_t clipsToShorten = 0;  // clips reading past the end of the replacement
    std::wstring message;
    std::wstring detail;  // empty when nothing needs saying
};

// The folder the offline files were recorded in and the folder that replaces it.
struct MediaPathDelta {
    std::filesystem::path oldRoot;
    std::filesystem::path newRoot;

    // Both roots given and different as texts, compared exactly.
    bool Valid() const;
};

// Judges whether the probed record of a replacement file (null when importing it produced none) may
// take the place of the media item. Reads the project and the record only.
RelinkPlan PlanRelink(const Project& project, std::uint64_t mediaId, const MediaItem* probed,
                      const std::filesystem::path& replacementPath, bool fileExists);

namespace relink_detail {

// Clips of any sequence playing the media past the duration; 0 for a duration of 0 or less.
std::int32_t CountClipsPastEnd(const Project& project, std::uint64_t mediaId, std::int64_t duration);
// "25", "29.970"; 0 for a zero denominator.
std::wstring RateText(vy::Rational rate);
// Appends the sentence, after one space unless the text is empty.
void AppendSentence(std::wstring& text, std::wstring_view sentence);
// Seconds of a tick count with one decimal.
std::wstring SecondsText(std::int64_t ticks);
// Differing frame rates, both denominators known; compared as exact fractions.
bool FrameRatesDiffer(vy::Rational a, vy::Rational b);
// The recorded file identity is known and the candidate carries the same one.
bool SameFileIdentity(const MediaItem& recorded, const MediaItem& candidate);
// For the same file: its size or stamps changed since it was recorded.
bool ModifiedSinceRecorded(const MediaItem& recorded, const MediaItem& candidate);
// The sentences both relink checks use to name one difference.
std::wstring SizeSentence(const MediaItem& candidate, const MediaItem& recorded);
std::wstring FrameRateSentence(vy::Rational candidate, vy::Rational recorded);
std::wstring ChannelsSentence(std::int32_t candidate, std::int32_t recorded);

}  // namespace relink_detail

}  // namespace kvr::project
