#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/project/MediaItem.h"
#include "editor/project/MediaRelinkEntry.h"
#include "editor/project/Project.h"

namespace kvr::project {

enum class ConsolidateScope : std::uint8_t { usedInSequence = 0, selectedInProject = 1, wholeProject = 2 };
enum class ConsolidateTransfer : std::uint8_t { copy = 0, move = 1 };
enum class ConsolidateCollision : std::uint8_t { skip = 0, numbered = 1, replace = 2 };
enum class ConsolidateItemStatus : std::uint8_t {
    pending = 0,
    copied = 1,
    moved = 2,
    skipped = 3,
    failed = 4,
    canceled = 5
};

struct ConsolidateRequest {
    ConsolidateScope scope = ConsolidateScope::wholeProject;
    ConsolidateTransfer transfer = ConsolidateTransfer::copy;
    ConsolidateCollision collision = ConsolidateCollision::skip;
    std::uint64_t sequenceId = 0;         // usedInSequence; 0 = none
    std::vector<std::uint64_t> mediaIds;  // selectedInProject, in the caller's order
    std::filesystem::path destination;    // the target folder
};

// One media item considered for consolidation.
struct ConsolidateItem {
    std::uint64_t mediaId = 0;
    std::wstring name;                  // the item's name, else its file name
    std::filesystem::path source;       // the item's path
    std::filesystem::path destination;  // empty when no target was chosen
    std::int64_t bytes = 0;             // size of the source file
    ConsolidateItemStatus status = ConsolidateItemStatus::pending;
    std::wstring reason;  // why skipped, failed or canceled, or a note on a copy
    // The user chose to replace the file found at the destination when planning. Only then may the
    // run write over an existing file; anything else there is never touched.
    bool replacesExisting = false;
};

struct ConsolidatePlan {
    std::vector<ConsolidateItem> items;  // in the order the ids were gathered
    std::filesystem::path destination;
    std::uint64_t bytes = 0;  // over the pending items
    std::wstring summary;
    std::wstring detail;
    bool allowed = false;  // at least one item is pending
};

struct ConsolidateReport {
    std::vector<ConsolidateItem> items;
    std::vector<commands::MediaRelinkEntry> relinks;  // left empty by the run: see RelinkEntriesFromReport
    std::int32_t copied = 0;
    std::int32_t moved = 0;
    std::int32_t skipped = 0;
    std::int32_t failed = 0;
    std::int32_t canceled = 0;
    bool wasCanceled = false;
    std::wstring message;
};

// Decides file by file what a consolidation would do. Asks the disk only for file status and size.
ConsolidatePlan PlanConsolidate(const Project& project, const ConsolidateRequest& request);

// The candidate ids of the request's scope; ids that no longer resolve are dropped by planning.
std::vector<std::uint64_t> MediaIdsForConsolidate(const Project& project, const ConsolidateRequest& request);

// Adds every media id that the sequence and the sequences it nests use, each sequence once.
void CollectUsedMediaIds(const Project& project, std::uint64_t sequenceId, std::set<std::uint64_t>& used,
                         std::set<std::uint64_t>& visitedSequences);

// The wanted path when nothing is there and it is not reserved, else the first free numbered
// variant from 2 to 9999; empty when all are taken. Reserved entries are normalized wide paths.
std::filesystem::path UniqueNumberedPath(const std::filesystem::path& wanted,
                                         const std::unordered_set<std::wstring>& reserved);

// clip.mp4 and 2 give clip-2.mp4; a.tar.gz gives a.tar-2.gz.
std::filesystem::path NumberedConsolidatePath(const std::filesystem::path& path, int number);

// The item pointed at its new file, with the file identity import would record for it.
MediaItem ReplacementForConsolidatedCopy(const MediaItem& item, const std::filesystem::path& newPath);

// One relink entry per copied or moved item that is still in the project.
std::vector<commands::MediaRelinkEntry> RelinkEntriesFromReport(const Project& project,
                                                                const ConsolidateReport& report);

namespace relink_detail {

// Lexical and exact: no case folding, no link resolution, no disk access.
bool RelinkPathsEqual(const std::filesystem::path& a, const std::filesystem::path& b);
// The last component as wide text.
std::wstring WideFileName(const std::filesystem::path& path);

}  // namespace relink_detail

}  // namespace kvr::project
