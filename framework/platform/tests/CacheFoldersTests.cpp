#include "framework/platform/CacheFolders.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vy::platform;

// a.fstrip (10 bytes, oldest), b.fstrip (20), c.fstrip (30, newest) and d.txt (40).
class CacheFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto now = fs::file_time_type::clock::now();
        int age = 4;
        for (const auto& [name, size] :
             {std::pair{"a.fstrip", 10}, {"b.fstrip", 20}, {"c.fstrip", 30}, {"d.txt", 40}}) {
            kvr::testing::WriteFileBytes(dir_ / name, std::string(static_cast<size_t>(size), 'x'));
            fs::last_write_time(dir_ / name, now - std::chrono::hours(age--));
        }
    }
    bool Exists(const char* name) const { return fs::exists(dir_ / name); }

    kvr::testing::TempDir dir_;
};

TEST_F(CacheFolder, MeasureCountsMatchingFilesOnly) {
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L".fstrip"), (std::pair<uint64_t, uint64_t>{60, 3}));
    EXPECT_EQ(MeasureCacheDirectory(dir_.path()), (std::pair<uint64_t, uint64_t>{100, 4}));
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L".FSTRIP"), (std::pair<uint64_t, uint64_t>{0, 0}));
    const auto onlyB = [](const fs::path& p) { return p.filename() == "b.fstrip"; };
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L".fstrip", onlyB), (std::pair<uint64_t, uint64_t>{20, 1}));
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L"", {}, [] { return true; }),
              (std::pair<uint64_t, uint64_t>{0, 0}));
}

TEST_F(CacheFolder, SweepDeletesTheOldestUntilTheBudgetFits) {
    EXPECT_EQ(SweepCacheDirectory(dir_.path(), 35, L".fstrip"), 30u);
    EXPECT_FALSE(Exists("a.fstrip"));
    EXPECT_FALSE(Exists("b.fstrip"));
    EXPECT_TRUE(Exists("c.fstrip"));
    EXPECT_TRUE(Exists("d.txt"));
}

TEST_F(CacheFolder, SweepLeavesKeptFilesInPlaceButCountsThem) {
    const auto keepA = [](const fs::path& p) { return p.filename() == "a.fstrip"; };
    EXPECT_EQ(SweepCacheDirectory(dir_.path(), 35, L".fstrip", keepA), 10u);
    EXPECT_TRUE(Exists("a.fstrip"));
    EXPECT_FALSE(Exists("b.fstrip"));
    EXPECT_FALSE(Exists("c.fstrip"));
}

TEST_F(CacheFolder, SweepWithBudgetZeroOrWithinBudgetDeletesNothing) {
    EXPECT_EQ(SweepCacheDirectory(dir_.path(), 0, L".fstrip"), 60u);
    EXPECT_EQ(SweepCacheDirectory(dir_.path(), 60, L".fstrip"), 60u);
    EXPECT_TRUE(Exists("a.fstrip"));
}

TEST_F(CacheFolder, SubfoldersAreNeitherCountedNorEntered) {
    fs::create_directory(dir_ / "sub.fstrip");
    kvr::testing::WriteFileBytes(dir_ / "sub.fstrip" / "inner.fstrip", std::string(500, 'x'));
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L".fstrip"), (std::pair<uint64_t, uint64_t>{60, 3}));
    EXPECT_EQ(ClearCacheDirectory(dir_.path(), L".fstrip"), 60u);
    EXPECT_TRUE(fs::exists(dir_ / "sub.fstrip" / "inner.fstrip"));
    EXPECT_TRUE(Exists("d.txt"));
}

TEST_F(CacheFolder, ClearStopsWhenCancelled) {
    EXPECT_EQ(ClearCacheDirectory(dir_.path(), L"", {}, [] { return true; }), 0u);
    EXPECT_EQ(MeasureCacheDirectory(dir_.path()).second, 4u);
    int calls = 0;
    // The walk asks once per entry (four), then the deletion before each file: one file goes.
    const uint64_t deleted = ClearCacheDirectory(dir_.path(), L".fstrip", {}, [&] { return ++calls > 5; });
    EXPECT_TRUE(deleted == 10 || deleted == 20 || deleted == 30) << deleted;
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L".fstrip"),
              (std::pair<uint64_t, uint64_t>{60 - deleted, 2}));
}

TEST_F(CacheFolder, ADanglingLinkIsSkippedWithoutEndingTheWalk) {
    fs::create_symlink(dir_ / "gone", dir_ / "0-dangling.fstrip");
    fs::create_symlink(dir_ / "c.fstrip", dir_ / "link.fstrip");
    // The link to c counts as a file of its own (its target decides the type and size).
    EXPECT_EQ(MeasureCacheDirectory(dir_.path(), L".fstrip"), (std::pair<uint64_t, uint64_t>{90, 4}));
}

TEST(CacheFolders, MissingFoldersAndFilesGiveEmptyResults) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "file", "x");
    for (const fs::path& folder : {fs::path(), dir / "missing", dir / "file"}) {
        EXPECT_EQ(MeasureCacheDirectory(folder), (std::pair<uint64_t, uint64_t>{0, 0})) << folder;
        EXPECT_EQ(SweepCacheDirectory(folder, 1), 0u) << folder;
        EXPECT_EQ(ClearCacheDirectory(folder), 0u) << folder;
    }
}

TEST(MediaScanExclusions, ExcludesSystemFoldersAndPackagesByName) {
    struct Case {
        const char* folder;
        bool excluded;
    };
    const Case cases[] = {
        {"/Users/me/Pictures/Photos Library.photoslibrary", true},
        {"/Applications/Tools.app", true},
        {"/Volumes/Disk/.Trashes", true},
        {"/Volumes/Disk/.trashes", true},
        {"/mnt/share/$recycle.bin", true},
        {"/mnt/nas/@eaDir", true},
        {"/home/me/.thumbnails", true},
        {"/home/me/Trash", false},
        {"/home/me/Movies", false},
        {"/home/me/Movies/.app/", false},
        {".", false},
        {"..", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMediaScanExcludedDirectory(c.folder), c.excluded) << c.folder;
}

TEST(MediaScanExclusions, OnlyFoldersBelowTheRootCount) {
    EXPECT_TRUE(MediaScanExcludesPath("/Volumes/Disk", "/Volumes/Disk/.Spotlight-V100/x.mov"));
    EXPECT_FALSE(
        MediaScanExcludesPath("/Volumes/Disk/.Spotlight-V100", "/Volumes/Disk/.Spotlight-V100/x.mov"));
    EXPECT_FALSE(
        MediaScanExcludesPath("/Volumes/disk/.SPOTLIGHT-V100/", "/Volumes/Disk/.Spotlight-V100/x.mov"));
    EXPECT_FALSE(MediaScanExcludesPath("/Volumes/Disk", "/Volumes/Disk/Clips/x.mov"));
    EXPECT_TRUE(MediaScanExcludesPath("/Volumes/Disk", "/Volumes/Disk/A.app/Contents/x.mov"));
    // A file outside the root is tested against every folder up to the file-system root.
    EXPECT_TRUE(MediaScanExcludesPath("/elsewhere", "/home/.Trash/x.mov"));
    EXPECT_FALSE(MediaScanExcludesPath("/elsewhere", "/home/me/x.mov"));
}

}  // namespace
