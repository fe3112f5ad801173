#include "editor/project/ConsolidateExecution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"
#include "testing/PrivateTmpfs.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::project::ConsolidateCollision;
using kvr::project::ConsolidateItemStatus;
using kvr::project::ConsolidatePlan;
using kvr::project::ConsolidateProgress;
using kvr::project::ConsolidateReport;
using kvr::project::ConsolidateRequest;
using kvr::project::ConsolidateScope;
using kvr::project::ConsolidateTransfer;
using kvr::project::ExecuteConsolidate;
using kvr::project::MediaItem;
using kvr::project::PlanConsolidate;
using kvr::project::Project;
using kvr::project::testing::MakeMedia;
using kvr::testing::PrivateTmpfs;
using kvr::testing::ReadFileBytes;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

struct Source {
    const char* name;
    std::string bytes;
};

// Real files under <dir>/src, one media item each, ids from 1.
Project ProjectOfFiles(const fs::path& folder, const std::vector<Source>& sources) {
    Project project;
    uint64_t id = 1;
    for (const Source& source : sources) {
        WriteFileBytes(folder / source.name, source.bytes);
        project.AppendMediaForProjectIO(MakeMedia(id++, folder / source.name));
    }
    return project;
}

ConsolidatePlan Plan(const Project& project, const fs::path& destination, ConsolidateTransfer transfer,
                     ConsolidateCollision collision = ConsolidateCollision::skip) {
    ConsolidateRequest request;
    request.scope = ConsolidateScope::wholeProject;
    request.transfer = transfer;
    request.collision = collision;
    request.destination = destination;
    return PlanConsolidate(project, request);
}

std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<ConsolidateItemStatus> Statuses(const ConsolidateReport& report) {
    std::vector<ConsolidateItemStatus> statuses;
    for (const auto& item : report.items) statuses.push_back(item.status);
    return statuses;
}

TEST(ConsolidateExecution, CopiesIntoNewFoldersAndReportsEveryStep) {
    TempDir dir;
    Project project = ProjectOfFiles(dir / "src", {{"a.mov", "aaa"}, {"b.mov", "bbbbb"}});
    project.AppendMediaForProjectIO(MakeMedia(3, dir / "src/missing.mov"));
    project.AppendMediaForProjectIO(MakeMedia(4, {}));
    const fs::path footage = dir / "new/deeper/Footage";
    const ConsolidatePlan plan = Plan(project, footage, ConsolidateTransfer::copy);
    ASSERT_TRUE(plan.allowed);

    std::vector<ConsolidateProgress> reports;
    const ConsolidateReport report =
        ExecuteConsolidate(plan, ConsolidateTransfer::copy, nullptr,
                           [&](const ConsolidateProgress& p) { reports.push_back(p); });

    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::copied, ConsolidateItemStatus::copied,
                                             ConsolidateItemStatus::failed, ConsolidateItemStatus::skipped}));
    EXPECT_EQ(ReadFileBytes(footage / "a.mov"), "aaa");
    EXPECT_EQ(ReadFileBytes(footage / "b.mov"), "bbbbb");
    EXPECT_EQ(ReadFileBytes(dir / "src/a.mov"), "aaa");
    EXPECT_EQ(FileNames(footage), (std::set<std::string>{"a.mov", "b.mov"}));
    EXPECT_EQ(report.copied, 2);
    EXPECT_EQ(report.moved, 0);
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.canceled, 0);
    EXPECT_FALSE(report.wasCanceled);
    EXPECT_TRUE(report.relinks.empty());
    EXPECT_EQ(report.message,
              L"Consolidated 2 files. 1 file failed and stayed on the old path. 1 file was skipped.");

    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0].currentName, L"a.mov");
    EXPECT_EQ(reports[0].filesDone, 0);
    EXPECT_EQ(reports[1].filesDone, 1);
    EXPECT_EQ(reports[1].bytesDone, 3);
    EXPECT_EQ(reports[2].currentName, L"b.mov");
    EXPECT_EQ(reports[3].bytesDone, 8);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(reports[i].running);
        EXPECT_EQ(reports[i].bytesTotal, 8);
        EXPECT_EQ(reports[i].filesTotal, 2);
    }
    EXPECT_FALSE(reports[4].running);
    EXPECT_FALSE(reports[4].canceled);
    EXPECT_TRUE(reports[4].currentName.empty());
    EXPECT_EQ(reports[4].filesDone, 2);
}

TEST(ConsolidateExecution, MoveRemovesEachSourceAfterItsCopy) {
    TempDir dir;
    const Project project = ProjectOfFiles(dir / "src", {{"a.mov", "aaa"}, {"b.mov", "b"}});
    const ConsolidatePlan plan = Plan(project, dir / "Footage", ConsolidateTransfer::move);
    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::move, nullptr, {});
    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::moved, ConsolidateItemStatus::moved}));
    EXPECT_EQ(report.moved, 2);
    EXPECT_EQ(report.message, L"Consolidated 2 files.");
    EXPECT_FALSE(fs::exists(dir / "src/a.mov"));
    EXPECT_EQ(ReadFileBytes(dir / "Footage/a.mov"), "aaa");
    EXPECT_EQ(ReadFileBytes(dir / "Footage/b.mov"), "b");
}

TEST(ConsolidateExecution, ASourceGatheredTwiceIsRemovedOnlyAfterItsLastCopy) {
    TempDir dir;
    const Project project = ProjectOfFiles(dir / "src", {{"a.mov", "aaa"}});
    ConsolidateRequest request;
    request.scope = ConsolidateScope::selectedInProject;
    request.mediaIds = {1, 1};
    request.transfer = ConsolidateTransfer::move;
    request.collision = ConsolidateCollision::numbered;
    request.destination = dir / "Footage";
    const ConsolidatePlan plan = PlanConsolidate(project, request);
    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::move, nullptr, {});
    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::copied, ConsolidateItemStatus::moved}));
    EXPECT_EQ(ReadFileBytes(dir / "Footage/a.mov"), "aaa");
    EXPECT_EQ(ReadFileBytes(dir / "Footage/a-2.mov"), "aaa");
    EXPECT_FALSE(fs::exists(dir / "src/a.mov"));
}

TEST(ConsolidateExecution, PlanWithoutPendingItemsOnlyReportsTheEnd) {
    TempDir dir;
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(1, dir / "gone.mov"));
    project.AppendMediaForProjectIO(MakeMedia(2, {}));
    project.AppendMediaForProjectIO(MakeMedia(3, {}));
    const ConsolidatePlan plan = Plan(project, dir / "Footage", ConsolidateTransfer::copy);
    ASSERT_FALSE(plan.allowed);
    std::vector<ConsolidateProgress> reports;
    const ConsolidateReport report =
        ExecuteConsolidate(plan, ConsolidateTransfer::copy, nullptr,
                           [&](const ConsolidateProgress& p) { reports.push_back(p); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].running);
    EXPECT_EQ(report.message,
              L"No files were copied. 1 file failed and stayed on the old path. 2 files were skipped.");
}

TEST(ConsolidateExecution, CancelBeforeTheRunCancelsEveryPendingItem) {
    TempDir dir;
    Project project = ProjectOfFiles(dir / "src", {{"a.mov", "a"}, {"b.mov", "b"}});
    project.AppendMediaForProjectIO(MakeMedia(3, {}));
    const ConsolidatePlan plan = Plan(project, dir / "Footage", ConsolidateTransfer::move);
    std::atomic<bool> cancel{true};
    std::vector<ConsolidateProgress> reports;
    const ConsolidateReport report =
        ExecuteConsolidate(plan, ConsolidateTransfer::move, &cancel,
                           [&](const ConsolidateProgress& p) { reports.push_back(p); });
    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::canceled, ConsolidateItemStatus::canceled,
                                             ConsolidateItemStatus::skipped}));
    EXPECT_EQ(report.items[0].reason, L"Canceled. This file stayed on the old path.");
    EXPECT_EQ(report.canceled, 2);
    EXPECT_TRUE(report.wasCanceled);
    EXPECT_EQ(report.message, L"No files were copied. 1 file was skipped. The rest were canceled.");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].canceled);
    EXPECT_EQ(ReadFileBytes(dir / "src/a.mov"), "a");
    EXPECT_FALSE(fs::exists(dir / "Footage/a.mov"));
}

TEST(ConsolidateExecution, CancelDuringTheRunStopsBetweenFiles) {
    TempDir dir;
    const Project project = ProjectOfFiles(dir / "src", {{"a.mov", "a"}, {"b.mov", "b"}, {"c.mov", "c"}});
    const ConsolidatePlan plan = Plan(project, dir / "Footage", ConsolidateTransfer::copy);
    std::atomic<bool> cancel{false};
    const ConsolidateReport report =
        ExecuteConsolidate(plan, ConsolidateTransfer::copy, &cancel, [&](const ConsolidateProgress& p) {
            // Set while the first copy is under way: that copy still completes.
            if (p.running && p.filesDone == 0) cancel = true;
        });
    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::copied, ConsolidateItemStatus::canceled,
                                             ConsolidateItemStatus::canceled}));
    EXPECT_EQ(report.message, L"Consolidated 1 file. The rest were canceled.");
    EXPECT_EQ(FileNames(dir / "Footage"), (std::set<std::string>{"a.mov"}));
}

TEST(ConsolidateExecution, ReplaceOverwritesTheFileTheUserChoseToReplace) {
    TempDir dir;
    const Project project = ProjectOfFiles(dir / "src", {{"a.mov", "new"}});
    WriteFileBytes(dir / "Footage/a.mov", "old contents");
    const ConsolidatePlan plan =
        Plan(project, dir / "Footage", ConsolidateTransfer::copy, ConsolidateCollision::replace);
    ASSERT_TRUE(plan.items[0].replacesExisting);
    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::copy, nullptr, {});
    EXPECT_EQ(report.items[0].status, ConsolidateItemStatus::copied);
    EXPECT_EQ(ReadFileBytes(dir / "Footage/a.mov"), "new");
    EXPECT_EQ(FileNames(dir / "Footage"), (std::set<std::string>{"a.mov"}));
}

TEST(ConsolidateExecution, AFileThatAppearsAfterPlanningIsNeverOverwritten) {
    TempDir dir;
    const Project project = ProjectOfFiles(dir / "src", {{"a.mov", "mine"}, {"b.mov", "b"}});
    const ConsolidatePlan plan = Plan(project, dir / "Footage", ConsolidateTransfer::move);
    WriteFileBytes(dir / "Footage/a.mov", "someone else's");
    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::move, nullptr, {});
    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::failed, ConsolidateItemStatus::moved}));
    EXPECT_EQ(report.items[0].reason, L"The copy failed. This file stays on the old path.");
    EXPECT_EQ(ReadFileBytes(dir / "Footage/a.mov"), "someone else's");
    EXPECT_EQ(ReadFileBytes(dir / "src/a.mov"), "mine");
    EXPECT_EQ(FileNames(dir / "Footage"), (std::set<std::string>{"a.mov", "b.mov"}));
    EXPECT_EQ(report.message, L"Consolidated 1 file. 1 file failed and stayed on the old path.");
}

TEST(ConsolidateExecution, AFullDestinationFailsOnlyTheFilesThatDoNotFit) {
    PrivateTmpfs volume(64 * 1024);
    if (!volume.available()) GTEST_SKIP() << volume.error();
    for (const ConsolidateTransfer transfer : {ConsolidateTransfer::copy, ConsolidateTransfer::move}) {
        SCOPED_TRACE(static_cast<int>(transfer));
        TempDir dir;
        const std::string small(8 * 1024, 's');
        const std::string big(256 * 1024, 'B');
        const Project project =
            ProjectOfFiles(dir / "src", {{"a.mov", small}, {"big.mov", big}, {"c.mov", small}});
        const fs::path footage = volume.path() / ("Footage" + std::to_string(static_cast<int>(transfer)));
        const ConsolidatePlan plan = Plan(project, footage, transfer);
        const ConsolidateReport report = ExecuteConsolidate(plan, transfer, nullptr, {});

        const ConsolidateItemStatus done = transfer == ConsolidateTransfer::move
                                               ? ConsolidateItemStatus::moved
                                               : ConsolidateItemStatus::copied;
        EXPECT_EQ(Statuses(report), (std::vector{done, ConsolidateItemStatus::failed, done}));
        EXPECT_EQ(ReadFileBytes(dir / "src/big.mov"), big);
        EXPECT_EQ(fs::exists(dir / "src/a.mov"), transfer == ConsolidateTransfer::copy);
        EXPECT_EQ(ReadFileBytes(footage / "a.mov"), small);
        EXPECT_EQ(ReadFileBytes(footage / "c.mov"), small);
        // Neither the file that did not fit nor any staging copy is left behind.
        EXPECT_EQ(FileNames(footage), (std::set<std::string>{"a.mov", "c.mov"}));
        fs::remove_all(footage);
    }
}

TEST(ConsolidateExecution, AReadOnlyDestinationFailsEveryFileAndKeepsWhatIsThere) {
    PrivateTmpfs volume(256 * 1024);
    if (!volume.available()) GTEST_SKIP() << volume.error();
    TempDir dir;
    const Project project = ProjectOfFiles(dir / "src", {{"a.mov", "new a"}, {"b.mov", "new b"}});
    const fs::path footage = volume.path() / "Footage";
    WriteFileBytes(footage / "a.mov", "old a");
    const ConsolidatePlan plan =
        Plan(project, footage, ConsolidateTransfer::move, ConsolidateCollision::replace);
    ASSERT_TRUE(plan.items[0].replacesExisting);
    ASSERT_TRUE(volume.RemountReadOnly());

    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::move, nullptr, {});
    EXPECT_EQ(Statuses(report), (std::vector{ConsolidateItemStatus::failed, ConsolidateItemStatus::failed}));
    EXPECT_EQ(report.message, L"No files were copied. 2 files failed and stayed on the old path.");
    EXPECT_EQ(ReadFileBytes(footage / "a.mov"), "old a");
    EXPECT_EQ(FileNames(footage), (std::set<std::string>{"a.mov"}));
    EXPECT_EQ(ReadFileBytes(dir / "src/a.mov"), "new a");
    EXPECT_EQ(ReadFileBytes(dir / "src/b.mov"), "new b");
}

TEST(ConsolidateExecution, AMoveWhoseSourceCannotBeRemovedEndsAsACopy) {
    PrivateTmpfs volume(256 * 1024);
    if (!volume.available()) GTEST_SKIP() << volume.error();
    TempDir dir;
    const Project project = ProjectOfFiles(volume.path(), {{"a.mov", "aaa"}});
    ASSERT_TRUE(volume.RemountReadOnly());
    const ConsolidatePlan plan = Plan(project, dir / "Footage", ConsolidateTransfer::move);
    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::move, nullptr, {});
    EXPECT_EQ(report.items[0].status, ConsolidateItemStatus::copied);
    EXPECT_EQ(report.items[0].reason, L"Copied, but the original could not be removed.");
    EXPECT_EQ(report.copied, 1);
    EXPECT_EQ(report.message, L"Consolidated 1 file.");
    EXPECT_EQ(ReadFileBytes(volume.path() / "a.mov"), "aaa");
    EXPECT_EQ(ReadFileBytes(dir / "Footage/a.mov"), "aaa");
}

TEST(ConsolidateExecution, APlanWithoutFolderUsesTheFirstItemsFolder) {
    TempDir dir;
    WriteFileBytes(dir / "src/a.mov", "a");
    ConsolidatePlan plan;
    kvr::project::ConsolidateItem item;
    item.mediaId = 1;
    item.name = L"a";
    item.source = dir / "src/a.mov";
    item.destination = dir / "made/here/a.mov";
    item.bytes = 1;
    plan.items = {item};
    plan.bytes = 1;
    const ConsolidateReport report = ExecuteConsolidate(plan, ConsolidateTransfer::copy, nullptr, {});
    EXPECT_EQ(report.items[0].status, ConsolidateItemStatus::copied);
    EXPECT_EQ(ReadFileBytes(dir / "made/here/a.mov"), "a");
}

}  // namespace
