#include "framework/platform/StagingJournal.h"

#include "framework/base/Text.h"
#include "framework/platform/Json.h"
#include "framework/platform/StagingPaths.h"
#include "testing/ChildProcess.h"
#include "testing/FolderSnapshot.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kvr::testing::ReadFileBytes;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;
using vy::platform::StagingJournal;
using vy::platform::StagingRecord;

constexpr uint64_t kDeadOwner = 4'000'001;
constexpr uint64_t kLiveOwner = 4'000'002;

// Journal folder and a folder of outputs, with the sandbox switched off whatever the environment says.
struct JournalFixture {
    TempDir temp;
    kvr::testing::ScopedEnv noSandbox{"APP_SANDBOX_CONTAINER_ID", std::nullopt};
    StagingJournal journal{temp / "data" / "export-staging"};
    fs::path outputs = temp / "exports";

    JournalFixture() { fs::create_directories(outputs); }
    fs::path Output(const std::string& name) const { return outputs / name; }
    // A staging name of the output's form, as another process would have made it.
    static fs::path StagingOf(const fs::path& output, const std::string& token = "0badcafe") {
        return output.parent_path() /
               (output.stem().string() + ".tmp-" + token + output.extension().string());
    }
    // A record file written by hand, for the shapes Record itself refuses to write.
    fs::path WriteRawRecord(const std::string& name, const std::string& text) const {
        fs::create_directories(journal.directory);
        WriteFileBytes(journal.directory / name, text);
        return journal.directory / name;
    }
    static std::string RecordText(long long version, unsigned long long owner, const std::string& output,
                                  const std::string& staging) {
        vy::platform::Json record = vy::platform::Json::MakeObject();
        record.Set("version", vy::platform::Json(version));
        record.Set("owner_process_id", vy::platform::Json(owner));
        record.Set("output_path", vy::platform::Json(output));
        record.Set("staging_path", vy::platform::Json(staging));
        return record.Write(2);
    }
};

TEST(StagingJournal, RecordFilesAreNamedByProcessAndOutputKey) {
    const StagingJournal journal{"/data/export-staging"};
    EXPECT_EQ(journal.RecordPathFor("/videos/caf\xC3\xA9 cut.mp4", 42),
              fs::path("/data/export-staging/42-a5468d273bfe9251.json"));
    // The key is taken over the normalised path.
    EXPECT_EQ(journal.RecordPathFor("/videos/./x/../caf\xC3\xA9 cut.mp4", 42),
              journal.RecordPathFor("/videos/caf\xC3\xA9 cut.mp4", 42));
    EXPECT_NE(journal.RecordPathFor("/videos/a.mp4", 42), journal.RecordPathFor("/videos/b.mp4", 42));
    EXPECT_EQ(journal.RecordPathFor("/videos/a.mp4", 0), fs::path());
    EXPECT_EQ(journal.RecordPathFor("", 42), fs::path());
    EXPECT_EQ(StagingJournal{}.RecordPathFor("/videos/a.mp4", 42), fs::path());
}

TEST(StagingJournal, RecordWritesTheFourMembersAndKeepsABackupFromTheSecondWrite) {
    JournalFixture f;
    const fs::path output = f.Output("film.mp4");
    const fs::path staging = vy::platform::StagingPathFor(output);
    ASSERT_TRUE(f.journal.Record(output, staging, 77));
    const fs::path record = f.journal.RecordPathFor(output, 77);
    const std::string text = ReadFileBytes(record);
    EXPECT_EQ(text.back(), '\n');
    vy::platform::Json value;
    ASSERT_TRUE(vy::platform::Json::Parse(text, &value));
    EXPECT_EQ(value["version"].AsInt(0), 1);
    EXPECT_EQ(value["owner_process_id"].AsUint(0), 77u);
    EXPECT_EQ(value["output_path"].AsWide(L""), vy::ToWide(output.native()));
    EXPECT_EQ(value["staging_path"].AsWide(L""), vy::ToWide(staging.native()));
    EXPECT_FALSE(fs::exists(vy::platform::BackupPathFor(record)));

    // Committing identical text changes nothing, so the backup comes with the first different record.
    ASSERT_TRUE(f.journal.Record(output, staging, 77));
    EXPECT_FALSE(fs::exists(vy::platform::BackupPathFor(record)));
    ASSERT_TRUE(f.journal.Record(output, JournalFixture::StagingOf(output), 77));
    EXPECT_EQ(ReadFileBytes(vy::platform::BackupPathFor(record)), text);
    ASSERT_TRUE(f.journal.Record(output, staging, 77));

    const auto read = StagingJournal::ReadRecord(record);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ownerProcessId, 77u);
    EXPECT_EQ(read->outputPath, output);
    EXPECT_EQ(read->stagingPath, staging);

    f.journal.Clear(f.outputs / "sub" / ".." / "film.mp4", 77);
    EXPECT_TRUE(kvr::testing::FolderEntryNames(f.journal.directory).empty());
}

TEST(StagingJournal, RecordRefusesWhatItCouldNotSafelySweepLater) {
    JournalFixture f;
    const fs::path output = f.Output("film.mp4");
    const fs::path staging = JournalFixture::StagingOf(output);
    fs::create_directories(f.temp / "elsewhere");
    struct Case {
        const char* label;
        StagingJournal journal;
        fs::path output;
        fs::path staging;
        uint64_t processId;
    };
    const Case cases[] = {
        {"process id 0", f.journal, output, staging, 0},
        {"no journal folder", StagingJournal{}, output, staging, 5},
        {"relative output", f.journal, "exports/film.mp4", "exports/film.tmp-0badcafe.mp4", 5},
        {"no staging path", f.journal, output, {}, 5},
        {"staging equal to the output", f.journal, output, output, 5},
        {"staging in another folder", f.journal, output, f.temp / "elsewhere" / staging.filename(), 5},
        {"staging not of the output's form", f.journal, output, f.Output("other.tmp-0badcafe.mp4"), 5},
        {"staging of another extension", f.journal, output, f.Output("film.tmp-0badcafe.mov"), 5},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.journal.Record(c.output, c.staging, c.processId)) << c.label;
    EXPECT_FALSE(fs::exists(f.journal.directory));
}

TEST(StagingJournal, RecordFailsWhenTheJournalFolderIsAFile) {
    JournalFixture f;
    fs::create_directories(f.journal.directory.parent_path());
    WriteFileBytes(f.journal.directory, "not a folder");
    const fs::path output = f.Output("film.mp4");
    EXPECT_FALSE(f.journal.Record(output, JournalFixture::StagingOf(output), 5));
    EXPECT_EQ(ReadFileBytes(f.journal.directory), "not a folder");
}

TEST(StagingJournal, InsideTheSandboxNothingIsRecordedReadOrSwept) {
    JournalFixture f;
    const fs::path output = f.Output("film.mp4");
    const fs::path staging = JournalFixture::StagingOf(output);
    WriteFileBytes(staging, "partial");
    const fs::path record =
        f.WriteRawRecord("9-0000000000000001.json",
                         JournalFixture::RecordText(1, kDeadOwner, output.native(), staging.native()));

    kvr::testing::ScopedEnv sandbox{"APP_SANDBOX_CONTAINER_ID", "com.example.kvr"};
    EXPECT_FALSE(vy::platform::StagingJournalAvailable());
    EXPECT_FALSE(f.journal.Record(output, staging, 5));
    EXPECT_FALSE(StagingJournal::ReadRecord(record).has_value());
    const auto outcome = f.journal.Sweep({});
    EXPECT_EQ(outcome.removedStagingFiles, 0);
    EXPECT_EQ(outcome.discardedRecords, 0);
    EXPECT_TRUE(fs::exists(record));
    EXPECT_TRUE(fs::exists(staging));
    EXPECT_FALSE(f.journal.RecordPathFor(output, 5).empty());
}

TEST(StagingJournal, InvalidRecordsAreDiscardedAndCounted) {
    JournalFixture f;
    const fs::path output = f.Output("film.mp4");
    const std::string staging = JournalFixture::StagingOf(output).native();
    fs::create_directories(f.temp / "elsewhere");
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"owner 0", JournalFixture::RecordText(1, 0, output.native(), staging)},
        {"relative output",
         JournalFixture::RecordText(1, kDeadOwner, "exports/film.mp4", "exports/film.tmp-0badcafe.mp4")},
        {"staging in another folder",
         JournalFixture::RecordText(1, kDeadOwner, output.native(),
                                    (f.temp / "elsewhere" / "film.tmp-0badcafe.mp4").native())},
        {"staging equal to the output",
         JournalFixture::RecordText(1, kDeadOwner, output.native(), output.native())},
        {"version 2", JournalFixture::RecordText(2, kDeadOwner, output.native(), staging)},
        {"no version", "{\"owner_process_id\": 4000001}\n"},
        {"empty file", ""},
        {"not JSON", "export in progress"},
        {"not an object", "[1, 2, 3]\n"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path file = f.WriteRawRecord("case-" + std::to_string(index++) + ".json", c.text);
        WriteFileBytes(vy::platform::BackupPathFor(file), c.text);
        EXPECT_FALSE(StagingJournal::ReadRecord(file).has_value()) << c.label;
    }
    // Files the sweep does not consider.
    f.WriteRawRecord("UPPER.JSON", "");
    f.WriteRawRecord("notes.txt", "");
    fs::create_directories(f.journal.directory / "folder.json");
    // A file whose deletion a forged record asks for must survive.
    WriteFileBytes(f.temp / "elsewhere" / "film.tmp-0badcafe.mp4", "keep");

    const auto outcome = f.journal.Sweep({});
    EXPECT_EQ(outcome.discardedRecords, static_cast<int32_t>(std::size(cases)));
    EXPECT_EQ(outcome.removedStagingFiles, 0);
    EXPECT_EQ(kvr::testing::FolderEntryNames(f.journal.directory),
              (std::set<std::string>{"UPPER.JSON", "notes.txt", "folder.json"}));
    EXPECT_EQ(ReadFileBytes(f.temp / "elsewhere" / "film.tmp-0badcafe.mp4"), "keep");
    EXPECT_TRUE(fs::exists(output.parent_path()));
}

TEST(StagingJournal, TheSweepRemovesTheStagingFilesOfDeadOwnersOnly) {
    JournalFixture f;
    const std::string partial(1234, 'p');
    // Abandoned, with a staging file left behind: removed and counted.
    const fs::path zebra = f.Output("zebra.mov");
    const fs::path alpha = f.Output("Alpha.mp4");
    ASSERT_TRUE(f.journal.Record(zebra, JournalFixture::StagingOf(zebra, "00000009"), kDeadOwner));
    ASSERT_TRUE(f.journal.Record(zebra, JournalFixture::StagingOf(zebra), kDeadOwner));  // leaves a backup
    ASSERT_TRUE(f.journal.Record(alpha, JournalFixture::StagingOf(alpha, "00000001"), kDeadOwner));
    WriteFileBytes(JournalFixture::StagingOf(zebra), partial);
    WriteFileBytes(JournalFixture::StagingOf(alpha, "00000001"), "xy");
    // Abandoned, staging file already gone: the record goes without counting a file.
    const fs::path gone = f.Output("gone.mp4");
    ASSERT_TRUE(f.journal.Record(gone, JournalFixture::StagingOf(gone), kDeadOwner));
    // Abandoned, but the staging path is a folder: left for a later sweep.
    const fs::path folder = f.Output("folder.mp4");
    ASSERT_TRUE(f.journal.Record(folder, JournalFixture::StagingOf(folder), kDeadOwner));
    fs::create_directories(JournalFixture::StagingOf(folder));
    // Owned by a running process: left alone.
    const fs::path live = f.Output("live.mp4");
    ASSERT_TRUE(f.journal.Record(live, JournalFixture::StagingOf(live), kLiveOwner));
    WriteFileBytes(JournalFixture::StagingOf(live), "writing");
    // The finished outputs themselves are never touched.
    WriteFileBytes(zebra, "old finished film");

    const auto outcome = f.journal.Sweep([](uint64_t pid) { return pid == kLiveOwner; });
    EXPECT_EQ(outcome.removedStagingFiles, 2);
    EXPECT_EQ(outcome.removedBytes, partial.size() + 2);
    EXPECT_EQ(outcome.removedOutputNames, (std::vector<std::wstring>{L"Alpha.mp4", L"zebra.mov"}));
    EXPECT_EQ(outcome.discardedRecords, 0);

    EXPECT_EQ(kvr::testing::FolderEntryNames(f.journal.directory),
              (std::set<std::string>{f.journal.RecordPathFor(folder, kDeadOwner).filename().string(),
                                     f.journal.RecordPathFor(live, kLiveOwner).filename().string()}));
    EXPECT_EQ(kvr::testing::FolderEntryNames(f.outputs),
              (std::set<std::string>{"zebra.mov", JournalFixture::StagingOf(folder).filename().string(),
                                     JournalFixture::StagingOf(live).filename().string()}));
    EXPECT_EQ(ReadFileBytes(zebra), "old finished film");

    // Without a liveness test every readable record counts as abandoned.
    const auto second = f.journal.Sweep({});
    EXPECT_EQ(second.removedStagingFiles, 1);
    EXPECT_EQ(second.removedOutputNames, std::vector<std::wstring>{L"live.mp4"});
    EXPECT_EQ(kvr::testing::FolderEntryNames(f.journal.directory),
              (std::set<std::string>{f.journal.RecordPathFor(folder, kDeadOwner).filename().string()}));
}

TEST(StagingJournal, TheSweepAsksRealProcessesWhetherTheyStillRun) {
    JournalFixture f;
    const pid_t exited = kvr::testing::StartChildProcess([] { return 0; });
    ASSERT_GT(exited, 0);
    kvr::testing::WaitForChildProcess(exited);
    const auto running = [](uint64_t pid) {
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    };
    const uint64_t self = static_cast<uint64_t>(vy::platform::CurrentProcessId());

    const fs::path mine = f.Output("mine.mp4");
    const fs::path theirs = f.Output("theirs.mp4");
    ASSERT_TRUE(f.journal.Record(mine, vy::platform::StagingPathFor(mine), self));
    ASSERT_TRUE(f.journal.Record(theirs, JournalFixture::StagingOf(theirs), static_cast<uint64_t>(exited)));
    WriteFileBytes(vy::platform::StagingPathFor(mine), "in progress");
    WriteFileBytes(JournalFixture::StagingOf(theirs), "abandoned");

    const auto outcome = f.journal.Sweep(running);
    EXPECT_EQ(outcome.removedOutputNames, std::vector<std::wstring>{L"theirs.mp4"});
    EXPECT_TRUE(fs::exists(vy::platform::StagingPathFor(mine)));
    EXPECT_FALSE(fs::exists(JournalFixture::StagingOf(theirs)));
    f.journal.Clear(mine, self);
    EXPECT_TRUE(kvr::testing::FolderEntryNames(f.journal.directory).empty());
}

TEST(StagingJournal, SweepingAMissingOrEmptyFolderFindsNothing) {
    JournalFixture f;
    EXPECT_EQ(f.journal.Sweep({}).discardedRecords, 0);
    EXPECT_FALSE(fs::exists(f.journal.directory));
    EXPECT_EQ(StagingJournal{}.Sweep({}).removedStagingFiles, 0);
    fs::create_directories(f.journal.directory);
    EXPECT_TRUE(f.journal.Sweep({}).removedOutputNames.empty());
}

}  // namespace
