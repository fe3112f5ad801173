#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/MediaItem.h"
#include "editor/project/RelinkPlan.h"

namespace kvr::project {

// The verdict for one offline item whose file was looked for under the new root.
enum class RelinkAreaState : std::int32_t {
    matched = 0,
    differs = 1,
    inUse = 2,
    unreadable = 3,
    missing = 4
};

struct RelinkAreaOutcome {
    std::uint64_t mediaId = 0;
    std::wstring name;
    std::filesystem::path proposedPath;
    RelinkAreaState state = RelinkAreaState::matched;
    std::wstring reason;  // differs: why; otherwise empty
};

struct RelinkAreaReport {
    std::filesystem::path oldRoot;
    std::filesystem::path newRoot;
    std::int32_t matched = 0;
    std::int32_t differs = 0;
    std::int32_t inUse = 0;
    std::int32_t unreadable = 0;
    std::int32_t missing = 0;
    bool canLink = false;                 // something was found
    bool needsConfirmation = false;       // something found differs
    bool destinationUnavailable = false;  // nothing found, and the new root's volume is gone
    std::wstring title;
    std::wstring message;  // may be empty
    std::wstring listing;  // one line per outcome
    std::vector<RelinkAreaOutcome> outcomes;
};

// What relinking a whole folder area would do, for the confirmation step. Pass false for
// destinationAvailable only when the new root's volume is known to be unavailable.
RelinkAreaReport SummarizeRelinkArea(std::vector<RelinkAreaOutcome> outcomes, MediaPathDelta delta,
                                     bool destinationAvailable);

// Why a found file does not describe the recorded source, as sentences.
std::wstring RelinkAreaDifferenceText(const MediaItem& recorded, const MediaItem& candidate);

namespace relink_area_detail {

// "1 file" or "3 files".
std::wstring Count(std::int32_t count, std::wstring_view one, std::wstring_view many);

}  // namespace relink_area_detail

}  // namespace kvr::project
