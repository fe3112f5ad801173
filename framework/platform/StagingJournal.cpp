#include "framework/platform/StagingJournal.h"

#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/FileFacts.h"
#include "framework/platform/Json.h"
#include "framework/platform/StagingPaths.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

constexpr long long kRecordVersion = 1;

// One process has one record per output; the process id in the name keeps processes apart.
uint64_t OutputKey(const fs::path& normalizedOutput) {
    uint64_t key = 0x14650fb0739d0383ull;
    for (wchar_t c : vy::ToWide(normalizedOutput.native())) {
        key ^= static_cast<uint32_t>(c);
        key *= 0x100000001b3ull;
    }
    return key;
}

void RemoveRecordFiles(const fs::path& record) {
    RemoveFile(record);
    RemoveFile(BackupPathFor(record));
}

// A record may only ever point at a sibling staging file of its own output.
bool IsJournalablePair(const fs::path& output, const fs::path& staging) {
    return output != staging && IsStagingPathFor(staging, output);
}

}  // namespace

bool StagingJournalAvailable() {
    return !AppSandboxActive();
}

fs::path StagingJournal::RecordPathFor(const fs::path& output, uint64_t processId) const {
    if (processId == 0 || directory.empty() || output.empty()) return {};
    char name[64];
    std::snprintf(name, sizeof name, "%llu-%016llx.json", static_cast<unsigned long long>(processId),
                  static_cast<unsigned long long>(OutputKey(NormalizePathLexically(output))));
    return directory / name;
}

bool StagingJournal::Record(const fs::path& output, const fs::path& staging, uint64_t processId) const {
    if (!StagingJournalAvailable()) return false;
    if (processId == 0 || directory.empty() || !output.has_root_directory() || staging.empty()) return false;
    const fs::path normalOutput = NormalizePathLexically(output);
    const fs::path normalStaging = NormalizePathLexically(staging);
    if (!IsJournalablePair(normalOutput, normalStaging)) return false;

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        std::error_code statusError;
        if (!fs::is_directory(fs::status(directory, statusError)) || statusError) return false;
    }

    Json record = Json::MakeObject();
    record.Set("version", Json(kRecordVersion));
    record.Set("owner_process_id", Json(static_cast<unsigned long long>(processId)));
    record.Set("output_path", Json(normalOutput.native()));
    record.Set("staging_path", Json(normalStaging.native()));
    return Json::WriteFile(RecordPathFor(normalOutput, processId), record, 2);
}

void StagingJournal::Clear(const fs::path& output, uint64_t processId) const {
    const fs::path record = RecordPathFor(NormalizePathLexically(output), processId);
    if (!record.empty()) RemoveRecordFiles(record);
}

std::optional<StagingRecord> StagingJournal::ReadRecord(const fs::path& file) {
    if (!StagingJournalAvailable()) return std::nullopt;
    Json value;
    if (!Json::ReadFile(file, &value) || !value.IsObject()) return std::nullopt;
    if (value["version"].AsInt(0) != kRecordVersion) return std::nullopt;

    const fs::path output = vy::PathFromUtf8(vy::ToUtf8(value["output_path"].AsWide(L"")));
    const fs::path staging = vy::PathFromUtf8(vy::ToUtf8(value["staging_path"].AsWide(L"")));
    StagingRecord record;
    record.ownerProcessId = value["owner_process_id"].AsUint(0);
    // Checked before normalising, which would make a relative path absolute against our own folder.
    if (record.ownerProcessId == 0 || !output.has_root_directory()) return std::nullopt;
    record.outputPath = NormalizePathLexically(output);
    record.stagingPath = NormalizePathLexically(staging);
    if (!IsJournalablePair(record.outputPath, record.stagingPath)) return std::nullopt;
    return record;
}

JournalSweepOutcome StagingJournal::Sweep(const std::function<bool(uint64_t)>& isAlive) const {
    JournalSweepOutcome outcome;
    if (!StagingJournalAvailable() || directory.empty()) return outcome;
    std::error_code folderError;
    if (!fs::is_directory(fs::status(directory, folderError)) || folderError) return outcome;

    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError || status.type() == fs::file_type::not_found) break;
        if (fs::is_regular_file(status) && it->path().extension() == ".json") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    for (const fs::path& file : files) {
        const std::optional<StagingRecord> record = ReadRecord(file);
        if (!record) {
            RemoveRecordFiles(file);
            ++outcome.discardedRecords;
            continue;
        }
        if (isAlive && isAlive(record->ownerProcessId)) continue;

        // A link is left alone: only a file this journal's owner wrote is removed.
        std::error_code stagingError;
        const fs::file_status staging = fs::symlink_status(record->stagingPath, stagingError);
        if (staging.type() == fs::file_type::not_found || staging.type() == fs::file_type::none) {
            RemoveRecordFiles(file);
            continue;
        }
        if (!fs::is_regular_file(staging)) continue;
        std::error_code sizeError;
        const uintmax_t size = fs::file_size(record->stagingPath, sizeError);
        if (sizeError || !RemoveFile(record->stagingPath)) continue;
        ++outcome.removedStagingFiles;
        outcome.removedBytes += size;
        outcome.removedOutputNames.push_back(vy::ToWide(record->outputPath.filename().native()));
        RemoveRecordFiles(file);
    }
    std::sort(outcome.removedOutputNames.begin(), outcome.removedOutputNames.end());
    return outcome;
}

}  // namespace vy::platform
