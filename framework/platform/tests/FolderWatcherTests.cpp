#include "framework/platform/FolderWatcher.h"

#include "framework/base/Text.h"
#include "testing/TempDir.h"
#include "testing/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using vy::platform::CoalesceWatchEvents;
using vy::platform::FolderWatcher;
using vy::platform::WatchEvent;
using vy::platform::WatchEventKind;

std::wstring W(const fs::path& path) {
    return vy::ToWide(path.string());
}

// Collects events until one satisfies the predicate; the kernel delivers asynchronously.
bool PollUntil(FolderWatcher& watcher, std::vector<WatchEvent>& seen,
               const std::function<bool(const WatchEvent&)>& wanted) {
    return kvr::testing::WaitUntil([&] {
        bool hit = false;
        for (WatchEvent& event : watcher.Poll()) {
            hit = hit || wanted(event);
            seen.push_back(std::move(event));
        }
        return hit;
    });
}

bool HasEvent(const std::vector<WatchEvent>& events, WatchEventKind kind, const fs::path& path) {
    for (const auto& e : events) {
        if (e.kind == kind && e.path == W(path)) return true;
    }
    return false;
}

auto IsEvent(WatchEventKind kind, const fs::path& path) {
    return [kind, want = W(path)](const WatchEvent& e) { return e.kind == kind && e.path == want; };
}

WatchEvent Ev(WatchEventKind kind, std::wstring path, uint64_t generation = 1, std::wstring root = L"/r") {
    WatchEvent e;
    e.kind = kind;
    e.path = std::move(path);
    e.root = std::move(root);
    e.generation = generation;
    return e;
}

TEST(FolderWatcher, RefusesARegularFileAndRegistersAMissingFolderUnconnected) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "file.txt", "x");
    FolderWatcher watcher;
    EXPECT_FALSE(watcher.Watch(W(dir / "file.txt"), false, 1));
    EXPECT_TRUE(watcher.Watched().empty());

    EXPECT_FALSE(watcher.Watch(W(dir / "missing"), false, 1));
    ASSERT_EQ(watcher.Watched().size(), 1u);
    EXPECT_FALSE(watcher.IsConnected(W(dir / "missing")));

    // A status that cannot be read (here a link loop) registers the folder like a missing one.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    EXPECT_FALSE(watcher.Watch(W(dir / "loop-a"), false, 1));
    EXPECT_EQ(watcher.Watched().size(), 2u);
    EXPECT_FALSE(watcher.IsConnected(W(dir / "loop-a")));
}

TEST(FolderWatcher, ReportsAddedModifiedRemovedAndRenamedFiles) {
    kvr::testing::TempDir dir;
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir.path()), false, 7));
    EXPECT_TRUE(watcher.IsConnected(W(dir.path())));
    std::vector<WatchEvent> seen;

    kvr::testing::WriteFileBytes(dir / "a.txt", "one");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "a.txt")));
    EXPECT_EQ(seen.back().generation, 7u);
    EXPECT_EQ(seen.back().root, W(dir.path()));
    EXPECT_TRUE(seen.back().oldPath.empty());

    kvr::testing::WriteFileBytes(dir / "a.txt", "two");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Modified, dir / "a.txt")));

    fs::rename(dir / "a.txt", dir / "b.txt");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "b.txt")));
    EXPECT_TRUE(HasEvent(seen, WatchEventKind::Removed, dir / "a.txt"));

    fs::remove(dir / "b.txt");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Removed, dir / "b.txt")));
}

TEST(FolderWatcher, NonRecursiveRegistrationIgnoresDeeperChanges) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "x");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir.path()), false, 1));
    std::vector<WatchEvent> seen;

    kvr::testing::WriteFileBytes(dir / "x" / "y", "deep");
    kvr::testing::WriteFileBytes(dir / "x.txt", "shallow");
    kvr::testing::WriteFileBytes(dir / "marker", "");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "marker")));
    EXPECT_TRUE(HasEvent(seen, WatchEventKind::Added, dir / "x.txt"));
    for (const auto& e : seen) EXPECT_NE(e.path, W(dir / "x" / "y"));
}

TEST(FolderWatcher, RecursiveRegistrationFollowsNewSubfolders) {
    kvr::testing::TempDir dir;
    fs::create_directories(dir / "old" / "deep");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir.path()), true, 1));
    std::vector<WatchEvent> seen;

    kvr::testing::WriteFileBytes(dir / "old" / "deep" / "f", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "old" / "deep" / "f")));

    fs::create_directory(dir / "new");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Rescan, dir / "new")));
    // The new folder's watch is in place once its rescan is out; a file made later is reported.
    kvr::testing::WriteFileBytes(dir / "new" / "g", "1");
    EXPECT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "new" / "g")));
}

TEST(FolderWatcher, NestedRegistrationsAttributeEventsToTheDeepestFolder) {
    kvr::testing::TempDir dir;
    fs::create_directories(dir / "a" / "b");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir / "a"), true, 1));
    ASSERT_TRUE(watcher.Watch(W(dir / "a" / "b"), true, 2));
    EXPECT_EQ(watcher.GroupCountForTesting(), 1u);
    std::vector<WatchEvent> seen;

    kvr::testing::WriteFileBytes(dir / "a" / "b" / "c", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "a" / "b" / "c")));
    EXPECT_EQ(seen.back().root, W(dir / "a" / "b"));
    EXPECT_EQ(seen.back().generation, 2u);
}

TEST(FolderWatcher, RegisteringTwiceKeepsOneRegistrationWithUnionOfRecursionAndLatestGeneration) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "sub");
    FolderWatcher watcher;
    EXPECT_TRUE(watcher.Watch(W(dir.path()), true, 1));
    EXPECT_TRUE(watcher.Watch(W(dir.path()), false, 2));
    EXPECT_EQ(watcher.Watched().size(), 1u);
    std::vector<WatchEvent> seen;
    kvr::testing::WriteFileBytes(dir / "sub" / "f", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "sub" / "f")));
    EXPECT_EQ(seen.back().generation, 2u);

    EXPECT_TRUE(watcher.SetGeneration(W(dir.path()), 9));
    EXPECT_FALSE(watcher.SetGeneration(W(dir / "elsewhere"), 9));
    kvr::testing::WriteFileBytes(dir / "g", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "g")));
    EXPECT_EQ(seen.back().generation, 9u);
}

TEST(FolderWatcher, FoldersUnderOneTreeShareAGroupAndAnotherTopLevelTreeGetsItsOwn) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "one");
    fs::create_directory(dir / "two");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir / "one"), false, 1));
    ASSERT_TRUE(watcher.Watch(W(dir / "two"), false, 1));
    EXPECT_EQ(watcher.GroupCountForTesting(), 1u);
    EXPECT_FALSE(watcher.Watch(L"/kvr-no-such-top-level-folder/x", false, 1));
    EXPECT_EQ(watcher.GroupCountForTesting(), 2u);
}

TEST(FolderWatcher, AMissingFolderThatAppearsConnectsAndAsksForARescan) {
    kvr::testing::TempDir dir;
    FolderWatcher watcher;
    const fs::path target = dir / "later" / "inner";
    EXPECT_FALSE(watcher.Watch(W(target), false, 3));
    EXPECT_FALSE(watcher.IsConnected(W(target)));
    std::vector<WatchEvent> seen;

    fs::create_directories(target);
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Rescan, target)));
    EXPECT_EQ(seen.back().generation, 3u);
    EXPECT_TRUE(watcher.IsConnected(W(target)));

    kvr::testing::WriteFileBytes(target / "f", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, target / "f")));
}

TEST(FolderWatcher, ADeletedRootAsksForARescanAndIsNoLongerConnected) {
    kvr::testing::TempDir dir;
    const fs::path root = dir / "root";
    fs::create_directory(root);
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(root), true, 1));
    std::vector<WatchEvent> seen;
    fs::remove_all(root);
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Rescan, root)));
    EXPECT_FALSE(watcher.IsConnected(W(root)));
    EXPECT_EQ(watcher.Watched().size(), 1u);
}

TEST(FolderWatcher, EventsAreExpressedUnderThePathTheCallerGave) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir / "link"), false, 1));
    std::vector<WatchEvent> seen;
    kvr::testing::WriteFileBytes(dir / "real" / "f", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "link" / "f")));
    EXPECT_EQ(seen.back().root, W(dir / "link"));
}

TEST(FolderWatcher, InjectedOverflowGivesEachConnectedFolderARescan) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "a");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir / "a"), false, 4));
    watcher.InjectOverflowForTesting();
    const auto events = watcher.Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WatchEventKind::Rescan);
    EXPECT_EQ(events[0].root, W(dir / "a"));
    EXPECT_EQ(events[0].generation, 4u);
}

TEST(FolderWatcher, AWatchLimitDropsTheNewRegistrationAndKeepsTheLiveOnes) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    FolderWatcher watcher;
    watcher.SetWatchLimitForTesting(1);
    ASSERT_TRUE(watcher.Watch(W(dir / "a"), false, 1));
    EXPECT_FALSE(watcher.Watch(W(dir / "b"), false, 1));
    ASSERT_EQ(watcher.Watched().size(), 1u);
    EXPECT_TRUE(watcher.IsConnected(W(dir / "a")));
    std::vector<WatchEvent> seen;
    kvr::testing::WriteFileBytes(dir / "a" / "f", "1");
    EXPECT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "a" / "f")));
}

TEST(FolderWatcher, UnwatchEndsReportsAndUnwatchAllKeepsQueuedEvents) {
    kvr::testing::TempDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.Watch(W(dir / "a"), false, 1));
    ASSERT_TRUE(watcher.Watch(W(dir / "b"), false, 1));
    watcher.Unwatch(W(dir / "a"));
    ASSERT_EQ(watcher.Watched().size(), 1u);
    std::vector<WatchEvent> seen;
    kvr::testing::WriteFileBytes(dir / "a" / "gone", "1");
    kvr::testing::WriteFileBytes(dir / "b" / "kept", "1");
    ASSERT_TRUE(PollUntil(watcher, seen, IsEvent(WatchEventKind::Added, dir / "b" / "kept")));
    EXPECT_FALSE(HasEvent(seen, WatchEventKind::Added, dir / "a" / "gone"));

    watcher.InjectOverflowForTesting();
    watcher.UnwatchAll();
    EXPECT_TRUE(watcher.Watched().empty());
    EXPECT_EQ(watcher.Poll().size(), 1u);
}

TEST(CoalesceWatchEvents, MergesRepeatedEventsForOneFile) {
    using K = WatchEventKind;
    struct Case {
        const char* label;
        K first;
        K second;
        K merged;
    };
    const Case cases[] = {
        {"added then removed", K::Added, K::Removed, K::Removed},
        {"removed then added", K::Removed, K::Added, K::Added},
        {"removed then modified", K::Removed, K::Modified, K::Added},
        {"added then modified", K::Added, K::Modified, K::Added},
        {"modified then modified", K::Modified, K::Modified, K::Modified},
    };
    for (const auto& c : cases) {
        const auto out = CoalesceWatchEvents({Ev(c.first, L"/r/A.txt"), Ev(c.second, L"/r/a.txt")});
        ASSERT_EQ(out.size(), 1u) << c.label;
        EXPECT_EQ(out[0].kind, c.merged) << c.label;
    }
}

TEST(CoalesceWatchEvents, AddedOrRemovedTakesTheNewerPathTextAndSlashesMatchBackslashes) {
    const auto out = CoalesceWatchEvents(
        {Ev(WatchEventKind::Added, L"/r/Clip.mov"), Ev(WatchEventKind::Removed, L"\\R\\clip.MOV")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].path, L"\\R\\clip.MOV");
}

TEST(CoalesceWatchEvents, RescanIsABarrierAndGenerationsStayApart) {
    const auto barrier =
        CoalesceWatchEvents({Ev(WatchEventKind::Added, L"/r/a"), Ev(WatchEventKind::Rescan, L"/r"),
                             Ev(WatchEventKind::Removed, L"/r/a")});
    ASSERT_EQ(barrier.size(), 3u);

    const auto generations =
        CoalesceWatchEvents({Ev(WatchEventKind::Added, L"/r/a", 1), Ev(WatchEventKind::Added, L"/r/a", 2),
                             Ev(WatchEventKind::Removed, L"/r/a", 2)});
    ASSERT_EQ(generations.size(), 2u);
    EXPECT_EQ(generations[0].kind, WatchEventKind::Added);
    EXPECT_EQ(generations[1].kind, WatchEventKind::Removed);
    EXPECT_EQ(generations[1].generation, 2u);

    WatchEvent renamed = Ev(WatchEventKind::Added, L"/r/a");
    renamed.oldPath = L"/r/b";
    EXPECT_EQ(CoalesceWatchEvents(
                  {Ev(WatchEventKind::Added, L"/r/a"), renamed, Ev(WatchEventKind::Removed, L"/r/a")})
                  .size(),
              3u);
}

TEST(WatchPaths, RulesCompareElementsIgnoringAsciiCase) {
    using namespace vy::platform::watchpaths;
    EXPECT_TRUE(SamePath("/A/b/", "/a/B"));
    EXPECT_FALSE(SamePath("/a/b", "/a/b/c"));
    EXPECT_TRUE(IsWithin("/a/b/c", "/A/b"));
    EXPECT_TRUE(IsWithin("/a", "/a"));
    EXPECT_TRUE(IsWithin("/a", ""));
    EXPECT_FALSE(IsWithin("/ab", "/a"));
    EXPECT_EQ(CommonAncestor({"/home/u/a", "/home/u/b/c"}), fs::path("/home/u"));
    EXPECT_EQ(Depth(CommonAncestor({"/home/u/a", "/srv/b"})), 1u);
    EXPECT_EQ(Depth("/home/u"), 3u);
}

}  // namespace
