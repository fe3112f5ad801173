#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vy::platform {

// One export's staging file, named so that a later run can remove it if the export never finished.
struct StagingRecord {
    uint64_t ownerProcessId = 0;
    std::filesystem::path outputPath;   // absolute and lexically normal
    std::filesystem::path stagingPath;  // lexically normal, beside the output
};

struct JournalSweepOutcome {
    int32_t removedStagingFiles = 0;
    uint64_t removedBytes = 0;
    std::vector<std::wstring> removedOutputNames;  // file names of the outputs, sorted
    int32_t discardedRecords = 0;                  // unreadable or invalid records deleted
};

// Not used inside the app sandbox, where staging files do not lie beside their outputs.
bool StagingJournalAvailable();

// A folder of records, one per process and output. Record before the staging file is written,
// Clear once the export has published or given up; a sweep at start removes what crashed runs left.
struct StagingJournal {
    std::filesystem::path directory;

    // Empty when the process id is 0, the folder is empty or the output is empty.
    std::filesystem::path RecordPathFor(const std::filesystem::path& output, uint64_t processId) const;
    // Only an absolute output with a sibling staging file of its own form is recorded.
    bool Record(const std::filesystem::path& output, const std::filesystem::path& staging,
                uint64_t processId) const;
    void Clear(const std::filesystem::path& output, uint64_t processId) const;
    static std::optional<StagingRecord> ReadRecord(const std::filesystem::path& file);
    // isAlive answers whether a process still runs; without it every record counts as abandoned.
    JournalSweepOutcome Sweep(const std::function<bool(uint64_t)>& isAlive) const;
};

}  // namespace vy::platform
