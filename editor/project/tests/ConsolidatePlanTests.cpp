#include "editor/project/ConsolidatePlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"
#include "framework/platform/FileFacts.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::project::ClipKind;
using kvr::project::ConsolidateCollision;
using kvr::project::ConsolidateItem;
using kvr::project::ConsolidateItemStatus;
using kvr::project::ConsolidatePlan;
using kvr::project::ConsolidateReport;
using kvr::project::ConsolidateRequest;
using kvr::project::ConsolidateScope;
using kvr::project::ConsolidateTransfer;
using kvr::project::MediaItem;
using kvr::project::PlanConsolidate;
using kvr::project::Project;
using kvr::project::TrackKind;
using kvr::project::relink_detail::RelinkPathsEqual;
using kvr::project::testing::MakeClip;
using kvr::project::testing::MakeMedia;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeSequenceOf;
using kvr::project::testing::MakeTrack;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

ConsolidateRequest WholeProjectInto(const fs::path& destination,
                                    ConsolidateCollision collision = ConsolidateCollision::skip) {
    ConsolidateRequest request;
    request.scope = ConsolidateScope::wholeProject;
    request.collision = collision;
    request.destination = destination;
    return request;
}

// Two files named clip.mp4 in different folders, and one other file.
struct Fixture {
    TempDir dir;
    Project project;

    Fixture() {
        WriteFileBytes(dir / "a/clip.mp4", "aaaa");
        WriteFileBytes(dir / "b/clip.mp4", "bbbbbb");
        WriteFileBytes(dir / "c/other.mov", "c");
        project.AppendMediaForProjectIO(MakeMedia(1, dir / "a/clip.mp4", L"First"));
        project.AppendMediaForProjectIO(MakeMedia(2, dir / "b/clip.mp4", L"Second"));
        project.AppendMediaForProjectIO(MakeMedia(3, dir / "c/other.mov"));
    }
};

TEST(ConsolidatePlan, UnusableDestinationsPlanNothing) {
    TempDir dir;
    WriteFileBytes(dir / "file", "x");
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(1, dir / "file"));
    struct Case {
        const char* label;
        fs::path destination;
        const wchar_t* summary;
        const wchar_t* detail;
    };
    const std::vector<Case> cases = {
        {"empty",
         {},
         L"Choose a destination folder.",
         L"Consolidate Media copies used files into one folder and relinks them."},
        {"a file", dir / "file", L"The destination is a file, not a folder.",
         L"Choose a folder the files can be copied into."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ConsolidatePlan plan = PlanConsolidate(project, WholeProjectInto(c.destination));
        EXPECT_TRUE(plan.items.empty());
        EXPECT_FALSE(plan.allowed);
        EXPECT_EQ(plan.bytes, 0u);
        EXPECT_EQ(plan.summary, c.summary);
        EXPECT_EQ(plan.detail, c.detail);
    }
}

TEST(ConsolidatePlan, EmptyScopesSayWhatToDo) {
    Project project;
    project.AppendSequenceForProjectIO(MakeSequenceOf(10, {MakeClip(11, ClipKind::Title, 0)}));
    struct Case {
        ConsolidateScope scope;
        const wchar_t* detail;
    };
    for (const Case& c :
         {Case{ConsolidateScope::usedInSequence, L"The sequence has no media clips."},
          Case{ConsolidateScope::selectedInProject, L"Select media in the Project panel first."},
          Case{ConsolidateScope::wholeProject, L"The project has no media."}}) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        ConsolidateRequest request = WholeProjectInto("/nowhere/Footage");
        request.scope = c.scope;
        request.sequenceId = 10;
        const ConsolidatePlan plan = PlanConsolidate(project, request);
        EXPECT_EQ(plan.summary, L"Nothing to consolidate.");
        EXPECT_EQ(plan.detail, c.detail);
        EXPECT_EQ(plan.destination, fs::path("/nowhere/Footage"));
        EXPECT_FALSE(plan.allowed);
    }
}

TEST(ConsolidatePlan, DeletedSelectedItemsAreDroppedWithoutAnItem) {
    Fixture f;
    ConsolidateRequest request = WholeProjectInto(f.dir / "Footage");
    request.scope = ConsolidateScope::selectedInProject;
    request.mediaIds = {77, 78};
    const ConsolidatePlan plan = PlanConsolidate(f.project, request);
    EXPECT_TRUE(plan.items.empty());
    EXPECT_FALSE(plan.allowed);
    EXPECT_EQ(plan.summary, L"No files will be copied. Failed files stay on the old path.");
    EXPECT_EQ(plan.detail, L"Restore missing media with Link Media..., or choose a different destination.");
}

TEST(ConsolidatePlan, MissingFolderIsPlannedAndSummaryCountsFiles) {
    Fixture f;
    ConsolidateRequest request = WholeProjectInto(f.dir / "new/Footage");
    request.scope = ConsolidateScope::selectedInProject;
    request.mediaIds = {3};
    ConsolidatePlan plan = PlanConsolidate(f.project, request);
    ASSERT_EQ(plan.items.size(), 1u);
    const ConsolidateItem& item = plan.items[0];
    EXPECT_EQ(item.mediaId, 3u);
    EXPECT_EQ(item.name, L"other.mov");  // the file name stands in for an empty name
    EXPECT_EQ(item.source, f.dir / "c/other.mov");
    EXPECT_EQ(item.destination, f.dir / "new/Footage/other.mov");
    EXPECT_EQ(item.bytes, 1);
    EXPECT_EQ(item.status, ConsolidateItemStatus::pending);
    EXPECT_TRUE(item.reason.empty());
    EXPECT_FALSE(item.replacesExisting);
    EXPECT_TRUE(plan.allowed);
    EXPECT_EQ(plan.bytes, 1u);
    EXPECT_EQ(plan.summary, L"Copy 1 file into Footage.");
    EXPECT_EQ(plan.detail,
              L"Relink is one undo step after a successful copy. Failed files stay on the old path.");

    request.mediaIds = {3, 1};
    request.transfer = ConsolidateTransfer::move;
    request.destination = f.dir / "new/Footage/";
    plan = PlanConsolidate(f.project, request);
    EXPECT_EQ(plan.summary, L"Move 2 files into Footage.");
    EXPECT_EQ(plan.bytes, 5u);
}

TEST(ConsolidatePlan, SameFileNamesAreNumberedOrSkipped) {
    Fixture f;
    const fs::path footage = f.dir / "Footage";
    ConsolidatePlan plan =
        PlanConsolidate(f.project, WholeProjectInto(footage, ConsolidateCollision::numbered));
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_EQ(plan.items[0].destination, footage / "clip.mp4");
    EXPECT_EQ(plan.items[1].destination, footage / "clip-2.mp4");
    EXPECT_EQ(plan.items[1].status, ConsolidateItemStatus::pending);
    EXPECT_EQ(plan.bytes, 11u);

    plan = PlanConsolidate(f.project, WholeProjectInto(footage, ConsolidateCollision::skip));
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_EQ(plan.items[1].status, ConsolidateItemStatus::skipped);
    EXPECT_EQ(plan.items[1].reason, L"A file with that name is already there.");
    EXPECT_EQ(plan.items[1].destination, footage / "clip.mp4");
    EXPECT_EQ(plan.bytes, 5u);
    EXPECT_EQ(plan.summary, L"Copy 2 files into Footage.");

    // Under replace the second must not overwrite the copy planned for the first.
    plan = PlanConsolidate(f.project, WholeProjectInto(footage, ConsolidateCollision::replace));
    EXPECT_EQ(plan.items[1].destination, footage / "clip-2.mp4");
    EXPECT_EQ(plan.items[1].status, ConsolidateItemStatus::pending);
    EXPECT_FALSE(plan.items[1].replacesExisting);
}

TEST(ConsolidatePlan, ExistingFilesAtTheTargetFollowTheCollisionChoice) {
    Fixture f;
    const fs::path footage = f.dir / "Footage";
    WriteFileBytes(footage / "other.mov", "old");
    WriteFileBytes(footage / "other-2.mov", "old");
    ConsolidateRequest request = WholeProjectInto(footage);
    request.scope = ConsolidateScope::selectedInProject;
    request.mediaIds = {3};
    struct Case {
        ConsolidateCollision collision;
        ConsolidateItemStatus status;
        fs::path destination;
        const wchar_t* reason;
        bool replaces;
    };
    for (const Case& c : {Case{ConsolidateCollision::skip, ConsolidateItemStatus::skipped,
                               footage / "other.mov", L"A file with that name is already there.", false},
                          Case{ConsolidateCollision::numbered, ConsolidateItemStatus::pending,
                               footage / "other-3.mov", L"", false},
                          Case{ConsolidateCollision::replace, ConsolidateItemStatus::pending,
                               footage / "other.mov", L"", true}}) {
        SCOPED_TRACE(static_cast<int>(c.collision));
        request.collision = c.collision;
        const ConsolidatePlan plan = PlanConsolidate(f.project, request);
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.items[0].status, c.status);
        EXPECT_EQ(plan.items[0].destination, c.destination);
        EXPECT_EQ(plan.items[0].reason, c.reason);
        EXPECT_EQ(plan.items[0].replacesExisting, c.replaces);
    }
}

TEST(ConsolidatePlan, ReplaceNeverTargetsAnotherItemsFileOrTheSourceItself) {
    Fixture f;
    const fs::path footage = f.dir / "Footage";
    // Item 4 already lives in the destination under the name item 3 wants.
    WriteFileBytes(footage / "other.mov", "fourth");
    f.project.AppendMediaForProjectIO(MakeMedia(4, footage / "other.mov", L"Fourth"));
    ConsolidateRequest request = WholeProjectInto(footage, ConsolidateCollision::replace);
    request.scope = ConsolidateScope::selectedInProject;
    request.mediaIds = {3, 4};
    ConsolidatePlan plan = PlanConsolidate(f.project, request);
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].status, ConsolidateItemStatus::skipped);
    EXPECT_EQ(plan.items[0].reason, L"Another project item already uses that file.");
    EXPECT_EQ(plan.items[1].status, ConsolidateItemStatus::skipped);
    EXPECT_EQ(plan.items[1].reason, L"Already in the destination folder.");
    EXPECT_EQ(plan.items[1].destination, footage / "other.mov");
    EXPECT_EQ(plan.items[1].bytes, 6);
    EXPECT_EQ(plan.bytes, 0u);
    EXPECT_FALSE(plan.allowed);

    // A destination that is a link to the source's own folder.
    fs::create_directory_symlink(f.dir / "c", f.dir / "linked");
    request.destination = f.dir / "linked";
    request.mediaIds = {3};
    plan = PlanConsolidate(f.project, request);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].status, ConsolidateItemStatus::skipped);
    EXPECT_EQ(plan.items[0].reason, L"Already in the destination folder.");
}

TEST(ConsolidatePlan, SourcesThatCannotBeCopiedStayInThePlanWithTheirReason) {
    TempDir dir;
    WriteFileBytes(dir / "present.mov", "12345");
    WriteFileBytes(dir / "empty.mov", "");
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(1, {}, L"No path"));
    MediaItem gone = MakeMedia(2, dir / "gone.mov");
    gone.fileSize = 900;
    project.AppendMediaForProjectIO(gone);
    MediaItem offline = MakeMedia(3, dir / "present.mov");
    offline.offline = true;
    project.AppendMediaForProjectIO(offline);
    project.AppendMediaForProjectIO(MakeMedia(4, dir.path()));  // a folder, not a file
    MediaItem empty = MakeMedia(5, dir / "empty.mov");
    empty.fileSize = 42;
    project.AppendMediaForProjectIO(empty);

    const ConsolidatePlan plan = PlanConsolidate(project, WholeProjectInto(dir / "Footage"));
    ASSERT_EQ(plan.items.size(), 5u);
    EXPECT_EQ(plan.items[0].status, ConsolidateItemStatus::skipped);
    EXPECT_EQ(plan.items[0].reason, L"This item has no file path.");
    EXPECT_EQ(plan.items[0].name, L"No path");
    for (size_t i : {1u, 2u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.items[i].status, ConsolidateItemStatus::failed);
        EXPECT_EQ(plan.items[i].reason, L"The file is missing or unreadable. It stays on the old path.");
        EXPECT_TRUE(plan.items[i].destination.empty());
    }
    EXPECT_EQ(plan.items[1].bytes, 900);  // the recorded size stands in for an unreadable one
    EXPECT_EQ(plan.items[2].bytes, 5);
    EXPECT_EQ(plan.items[4].status, ConsolidateItemStatus::pending);
    EXPECT_EQ(plan.items[4].bytes, 42);  // an empty file reports the recorded size
    EXPECT_EQ(plan.bytes, 42u);
}

TEST(ConsolidatePlan, NumberedNamesRunOutAfter9999) {
    TempDir dir;
    WriteFileBytes(dir / "src/take.mov", "t");
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(1, dir / "src/take.mov"));
    const fs::path footage = dir / "Footage";
    WriteFileBytes(footage / "take.mov", "");
    for (int n = 2; n <= 9998; ++n) WriteFileBytes(footage / ("take-" + std::to_string(n) + ".mov"), "");
    ConsolidatePlan plan =
        PlanConsolidate(project, WholeProjectInto(footage, ConsolidateCollision::numbered));
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].destination, footage / "take-9999.mov");

    WriteFileBytes(footage / "take-9999.mov", "");
    plan = PlanConsolidate(project, WholeProjectInto(footage, ConsolidateCollision::numbered));
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].status, ConsolidateItemStatus::failed);
    EXPECT_EQ(plan.items[0].reason, L"Could not find a free numbered name.");
    EXPECT_TRUE(plan.items[0].destination.empty());
}

TEST(ConsolidatePlan, UniqueNumberedPathSkipsReservedAndExistingNames) {
    TempDir dir;
    WriteFileBytes(dir / "clip-2.mp4", "");
    fs::create_directory(dir / "x");
    const std::unordered_set<std::wstring> reserved = {
        kvr::project::Project::MediaPathKey(dir / "clip.mp4"),
        kvr::project::Project::MediaPathKey(dir / "clip-3.mp4")};
    EXPECT_EQ(kvr::project::UniqueNumberedPath(dir / "free.mp4", reserved), dir / "free.mp4");
    EXPECT_EQ(kvr::project::UniqueNumberedPath(dir / "clip.mp4", reserved), dir / "clip-4.mp4");
    EXPECT_EQ(kvr::project::UniqueNumberedPath(dir / "x/../clip.mp4", reserved), dir / "x/../clip-4.mp4");
}

TEST(ConsolidatePlan, NumberedPathsKeepTheExtension) {
    struct Case {
        const char* path;
        int number;
        const char* expected;
    };
    for (const Case& c : {Case{"/f/clip.mp4", 2, "/f/clip-2.mp4"}, Case{"clip", 2, "clip-2"},
                          Case{"/f/.profile", 3, "/f/.profile-3"}, Case{"/f/a.tar.gz", 2, "/f/a.tar-2.gz"},
                          Case{"/f/x.mov", 9999, "/f/x-9999.mov"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(kvr::project::NumberedConsolidatePath(c.path, c.number), fs::path(c.expected));
    }
}

TEST(ConsolidatePlan, RelinkPathsCompareLexicallyAndExactly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case& c : {Case{"/a/b.mov", "/a/b.mov", true}, Case{"/a/./x/../b.mov", "/a//b.mov", true},
                          Case{"/a/b.mov", "/A/b.mov", false}, Case{"/a/b.mov", "/a/b.mov/", false},
                          Case{"a/b.mov", "/a/b.mov", false}, Case{"", "", true}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(RelinkPathsEqual(c.a, c.b), c.equal);
    }
}

TEST(ConsolidatePlan, UsedMediaFollowNestingOnceAndOnlyResolvingIds) {
    Project project;
    for (uint64_t id : {50u, 51u, 52u, 53u, 54u, 55u}) project.AppendMediaForProjectIO(MakeMedia(id, "/m/f"));
    kvr::project::Clip title = MakeClip(103, ClipKind::Title, 0);
    title.title.fontMediaId = 53;
    kvr::project::Clip graphic = MakeClip(104, ClipKind::Graphic, 55);  // graphics bring no media here
    kvr::project::Track audio = MakeTrack(12, TrackKind::Audio, {MakeClip(102, ClipKind::Audio, 52)});
    kvr::project::Transition sound;
    sound.soundMediaId = 54;
    audio.MutableData().transitions->push_back(sound);
    project.AppendSequenceForProjectIO(
        MakeSequence(1, {{MakeTrack(11, TrackKind::Video,
                                    {MakeClip(100, ClipKind::Video, 51), MakeClip(101, ClipKind::Nested, 2),
                                     title, graphic, MakeClip(105, ClipKind::Video, 999)})},
                         {audio},
                         {}}));
    // Sequence 2 nests its parent back.
    project.AppendSequenceForProjectIO(
        MakeSequenceOf(2, {MakeClip(200, ClipKind::Visualization, 50), MakeClip(201, ClipKind::Nested, 1),
                           MakeClip(202, ClipKind::Video, 51)}));

    std::set<uint64_t> used;
    std::set<uint64_t> visited;
    kvr::project::CollectUsedMediaIds(project, 1, used, visited);
    EXPECT_EQ(used, (std::set<uint64_t>{50, 51, 52, 53, 54}));
    EXPECT_EQ(visited, (std::set<uint64_t>{1, 2}));

    ConsolidateRequest request;
    request.scope = ConsolidateScope::usedInSequence;
    request.sequenceId = 1;
    EXPECT_EQ(kvr::project::MediaIdsForConsolidate(project, request),
              (std::vector<uint64_t>{50, 51, 52, 53, 54}));
    request.sequenceId = 0;
    EXPECT_TRUE(kvr::project::MediaIdsForConsolidate(project, request).empty());
    request.scope = ConsolidateScope::selectedInProject;
    request.mediaIds = {54, 999, 54};
    EXPECT_EQ(kvr::project::MediaIdsForConsolidate(project, request), (std::vector<uint64_t>{54, 999, 54}));
    request.scope = ConsolidateScope::wholeProject;
    EXPECT_EQ(kvr::project::MediaIdsForConsolidate(project, request),
              (std::vector<uint64_t>{50, 51, 52, 53, 54, 55}));
}

uint64_t Fnv1a(const std::wstring& text) {
    uint64_t hash = 0x14650fb0739d0383ull;
    for (wchar_t c : text) {
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(c));
        hash *= 0x100000001b3ull;
    }
    return hash;
}

TEST(ConsolidatePlan, ReplacementTakesTheNewFilesIdentity) {
    TempDir dir;
    WriteFileBytes(dir / "copy/new name.mov", "123456789");
    MediaItem item = MakeMedia(7, dir / "old.mov", L"Interview");
    item.fileName = L"old.mov";
    item.relativePath = "../old.mov";
    item.offline = true;
    item.offlineReason = kvr::project::MediaOfflineReason::FileMissing;
    item.identityHigh = 1;
    item.identityLow = 2;
    item.labelColor = 4;

    const MediaItem replacement =
        kvr::project::ReplacementForConsolidatedCopy(item, dir / "copy/new name.mov");
    const vy::platform::FileIdentity identity = vy::platform::ReadFileIdentity(dir / "copy/new name.mov");
    ASSERT_TRUE(identity.valid);
    EXPECT_EQ(replacement.path, dir / "copy/new name.mov");
    EXPECT_EQ(replacement.fileName, L"new name.mov");
    EXPECT_TRUE(replacement.relativePath.empty());
    EXPECT_EQ(replacement.name, L"Interview");
    EXPECT_EQ(replacement.labelColor, 4);
    EXPECT_FALSE(replacement.offline);
    EXPECT_EQ(replacement.offlineReason, kvr::project::MediaOfflineReason::None);
    EXPECT_EQ(replacement.identityHigh, identity.device);
    EXPECT_EQ(replacement.identityLow, Fnv1a(identity.fileId));
    EXPECT_EQ(replacement.fileSize, 9u);
    EXPECT_EQ(replacement.sourceWriteStamp, identity.modifiedTimeNs);
    EXPECT_EQ(replacement.sourceChangeStamp, identity.changeTimeNs);

    // Without a readable file the recorded identity stays.
    const MediaItem unread = kvr::project::ReplacementForConsolidatedCopy(item, dir / "missing.mov");
    EXPECT_EQ(unread.identityHigh, 1u);
    EXPECT_EQ(unread.identityLow, 2u);
    EXPECT_EQ(unread.fileName, L"missing.mov");
    EXPECT_FALSE(unread.offline);
}

TEST(ConsolidatePlan, RelinkEntriesComeOnlyFromTransferredItemsStillInTheProject) {
    TempDir dir;
    Project project;
    for (uint64_t id = 1; id <= 5; ++id) project.AppendMediaForProjectIO(MakeMedia(id, dir / "m.mov"));
    ConsolidateReport report;
    const auto add = [&](uint64_t id, ConsolidateItemStatus status) {
        ConsolidateItem item;
        item.mediaId = id;
        item.status = status;
        item.destination = dir / ("copy-" + std::to_string(id) + ".mov");
        report.items.push_back(item);
    };
    add(1, ConsolidateItemStatus::skipped);
    add(2, ConsolidateItemStatus::failed);
    add(3, ConsolidateItemStatus::canceled);
    EXPECT_TRUE(kvr::project::RelinkEntriesFromReport(project, report).empty());

    add(4, ConsolidateItemStatus::moved);
    add(99, ConsolidateItemStatus::copied);
    add(5, ConsolidateItemStatus::copied);
    const auto entries = kvr::project::RelinkEntriesFromReport(project, report);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mediaId, 4u);
    EXPECT_EQ(entries[0].item.id, 4u);
    EXPECT_EQ(entries[0].item.path, dir / "copy-4.mov");
    EXPECT_EQ(entries[1].mediaId, 5u);
    EXPECT_EQ(entries[1].item.path, dir / "copy-5.mov");
}

}  // namespace
