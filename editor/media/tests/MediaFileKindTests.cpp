#include "editor/media/MediaFileKind.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/project/MediaWatchFolderStore.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::media::ClassifyMediaFile;
using kvr::media::ExpandMediaFolders;
using kvr::media::MediaFileKind;
using kvr::media::ScanWatchFolder;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

TEST(MediaFileKind, ExtensionListsHaveTheirEntriesInOrder) {
    const auto& media = kvr::media::SupportedMediaExtensions();
    const auto& stills = kvr::media::SupportedStillImageExtensions();
    ASSERT_EQ(media.size(), 56u);
    ASSERT_EQ(stills.size(), 28u);
    EXPECT_EQ(media.front(), L".mp4");
    EXPECT_EQ(media[27], L".gif");
    EXPECT_EQ(media[28], L".png");
    EXPECT_EQ(stills.back(), L".dds");
}

TEST(MediaFileKind, FilesAreClassifiedByTheirExtensionInAnyCase) {
    struct Case {
        const char* path;
        MediaFileKind kind;
    };
    const Case cases[] = {
        {"/m/Clip.MOV", MediaFileKind::Video},      {"/m/Track.FLAC", MediaFileKind::Audio},
        {"/m/Logo.SVG", MediaFileKind::StillImage}, {"/m/Title.OTC", MediaFileKind::Font},
        {"/m/a.tar.mp4", MediaFileKind::Video},     {"/m/.mp4", MediaFileKind::None},
        {"/m/loop.gif", MediaFileKind::Video},      {"/m/anim.lottie", MediaFileKind::Video},
        {"/m/scan.dpx", MediaFileKind::StillImage}, {"/m/notes.txt", MediaFileKind::None},
        {"/m/noext", MediaFileKind::None},          {"/m/missing.json", MediaFileKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyMediaFile(c.path), c.kind) << c.path;
    EXPECT_TRUE(kvr::media::IsSvgPath("/m/Logo.SVG"));
    EXPECT_TRUE(kvr::media::IsStillImagePath("/m/Logo.SVG"));
    EXPECT_TRUE(kvr::media::IsAnimatedGifPath("/m/a.GIF"));
    EXPECT_TRUE(kvr::media::IsFontPath("/m/f.ttf"));
    EXPECT_FALSE(kvr::media::IsFontPath("/m/f.mp4"));
}

TEST(MediaFileKind, JsonFilesAreLottieOnlyWhenTheirHeadSaysSo) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        MediaFileKind kind;
    };
    const std::string lottie = R"({"v":"5.7.4","fr":30,"layers":[]})";
    const Case cases[] = {
        {"lottie.json", lottie, MediaFileKind::Video},
        {"zip.json", std::string("PK\x03\x04rest", 8), MediaFileKind::Video},
        {"empty.json", "", MediaFileKind::None},
        {"no-fr.json", R"({"layers":[],"frame":1})", MediaFileKind::None},
        // Only the first 8192 bytes are read.
        {"late.json", "{\"layers\":[]," + std::string(9000, ' ') + "\"fr\":1}", MediaFileKind::None},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir / c.name, c.bytes);
        EXPECT_EQ(ClassifyMediaFile(dir / c.name), c.kind) << c.name;
    }
    fs::create_directories(dir / "folder.json");
    EXPECT_EQ(ClassifyMediaFile(dir / "folder.json"), MediaFileKind::None);
    EXPECT_TRUE(kvr::media::IsLottiePath(dir / "does-not-matter.lottie"));
}

TEST(MediaFileKind, ExifOrientationGivesTheRotationOnly) {
    const int expected[] = {0, 0, 0, 180, 180, 270, 90, 90, 270, 0};
    for (int orientation = 0; orientation <= 9; ++orientation) {
        EXPECT_EQ(kvr::media::RotationForExifOrientation(orientation), expected[orientation]) << orientation;
    }
    EXPECT_EQ(kvr::media::RotationForExifOrientation(-1), 0);
}

TEST(MediaFolderExpansion, FoldersBecomeTheirSortedMediaFilesAndOtherPathsPassThrough) {
    TempDir dir;
    WriteFileBytes(dir / "shoot/b.mov", "x");
    WriteFileBytes(dir / "shoot/a.wav", "x");
    WriteFileBytes(dir / "shoot/notes.txt", "x");
    WriteFileBytes(dir / "shoot/.hidden/c.png", "x");
    WriteFileBytes(dir / "shoot/sub/d.mp4", "x");
    fs::create_directories(dir / "empty/inner");
    WriteFileBytes(dir / "empty/readme.md", "x");

    const auto result = ExpandMediaFolders(
        {dir / "missing.mov", dir / "shoot", dir / "empty", dir / "shoot/notes.txt"}, 100'000);
    const std::vector<fs::path> expected = {dir / "missing.mov",     dir / "shoot/.hidden/c.png",
                                            dir / "shoot/a.wav",     dir / "shoot/b.mov",
                                            dir / "shoot/sub/d.mp4", dir / "shoot/notes.txt"};
    EXPECT_EQ(result.paths, expected);
    EXPECT_EQ(result.folderCount, 2u);
    EXPECT_EQ(result.emptyFolders, std::vector<fs::path>{dir / "empty"});
    EXPECT_FALSE(result.truncated);
}

TEST(MediaFolderExpansion, TheLimitTruncatesOnlyWhenAnotherEntryIsMet) {
    TempDir dir;
    WriteFileBytes(dir / "exact/a.mov", "x");
    WriteFileBytes(dir / "exact/b.mov", "x");
    WriteFileBytes(dir / "more/a.mov", "x");
    WriteFileBytes(dir / "more/b.mov", "x");
    WriteFileBytes(dir / "more/z.txt", "x");

    const auto exact = ExpandMediaFolders({dir / "exact"}, 2);
    EXPECT_EQ(exact.paths.size(), 2u);
    EXPECT_FALSE(exact.truncated);

    const auto more = ExpandMediaFolders({dir / "more", dir / "later.mov", dir / "exact"}, 2);
    EXPECT_EQ(more.paths.size(), 2u);
    EXPECT_TRUE(more.truncated);
    EXPECT_EQ(more.folderCount, 1u);
    EXPECT_TRUE(more.emptyFolders.empty());
}

TEST(WatchFolderScan, IndexesMediaFilesAndMarksThemReady) {
    TempDir dir;
    WriteFileBytes(dir / "top.mov", "x");
    WriteFileBytes(dir / "skip.txt", "x");
    WriteFileBytes(dir / "sub/deep.wav", "x");
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "recursive" : "flat");
        kvr::project::MediaWatchFolderStore store;
        store.folders.push_back({7, dir.path(), recursive, true, {}});
        store.IndexItem(7, dir / "gone.mov");
        const auto count = ScanWatchFolder(store, 7);
        ASSERT_TRUE(count.has_value());
        EXPECT_EQ(*count, recursive ? 2u : 1u);
        ASSERT_EQ(store.items.size(), *count);
        for (const auto& item : store.items) EXPECT_TRUE(item.ready);
        EXPECT_EQ(store.items[0].folderId, 7u);
    }
}

TEST(WatchFolderScan, ADisabledOrMissingFolderYieldsNothingAndKeepsItsItems) {
    TempDir dir;
    WriteFileBytes(dir / "watched/top.mov", "x");
    kvr::project::MediaWatchFolderStore store;
    store.folders.push_back({1, dir / "watched", false, false, {}});
    store.folders.push_back({2, dir / "deleted", false, true, {}});
    store.IndexItem(1, dir / "watched/old.mov");
    store.IndexItem(2, dir / "deleted/old.mov");
    const uint64_t revision = store.revision;
    EXPECT_FALSE(ScanWatchFolder(store, 1).has_value());
    EXPECT_FALSE(ScanWatchFolder(store, 2).has_value());
    EXPECT_FALSE(ScanWatchFolder(store, 3).has_value());
    EXPECT_EQ(store.items.size(), 2u);
    EXPECT_EQ(store.revision, revision);
}

}  // namespace
