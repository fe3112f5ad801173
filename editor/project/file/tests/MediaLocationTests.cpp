#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/ProjectFile.h"
#include "testing/ShippedSounds.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::project::LocateProjectMedia;
using kvr::project::MediaItem;
using kvr::project::RelativeMediaPath;

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file).put('x');
}

MediaItem Stored(const fs::path& path, const fs::path& relative = {}, std::wstring fileName = {}) {
    MediaItem item;
    item.path = path;
    item.relativePath = relative;
    item.fileName = std::move(fileName);
    return item;
}

// A tree /A/B/show.kvrproj whose media sit in one of the places a moved project keeps them.
class MediaLocation : public ::testing::Test {
protected:
    fs::path A() const { return dir_.path() / "A"; }
    fs::path Project() const { return A() / "B" / "show.kvrproj"; }
    fs::path Gone() const { return dir_.path() / "old" / "clip.mov"; }

    kvr::testing::TempDir dir_;
};

TEST_F(MediaLocation, CandidatesAreTriedInTheirOrder) {
    struct Case {
        const char* label;
        std::vector<std::string> files;  // under A
        fs::path relative;
        const char* expected;  // under A, or empty for not found
    };
    const Case cases[] = {
        {"stored relative path", {"B/media/clip.mov", "B/clip.mov"}, "media/clip.mov", "B/media/clip.mov"},
        {"beside the project", {"B/clip.mov", "B/footage/clip.mov"}, {}, "B/clip.mov"},
        {"nearby folder", {"B/footage/clip.mov", "B/audio/clip.mov"}, {}, "B/footage/clip.mov"},
        {"parent's nearby folder", {"sources/clip.mov"}, {}, "sources/clip.mov"},
        {"another folder", {"B/extra/clip.mov", "other/clip.mov"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(A());
        for (const std::string& file : c.files) Touch(A() / file);
        const fs::path found = LocateProjectMedia(Stored(Gone(), c.relative), Project());
        EXPECT_EQ(found, *c.expected ? (A() / c.expected).lexically_normal() : fs::path());
    }
}

TEST_F(MediaLocation, AnExistingStoredPathWinsAndOnlyRegularFilesCount) {
    const fs::path stored = dir_.path() / "elsewhere" / "clip.mov";
    Touch(stored);
    Touch(A() / "B" / "clip.mov");
    EXPECT_EQ(LocateProjectMedia(Stored(stored), Project()), stored.lexically_normal());

    const fs::path folder = dir_.path() / "folder.mov";
    fs::create_directories(folder);
    EXPECT_EQ(LocateProjectMedia(Stored(folder), Project()), fs::path()) << "no folder.mov near the project";

    const fs::path link = A() / "B" / "media" / "." / "link.mov";
    fs::create_directories(link.parent_path());
    fs::create_symlink(stored, link);
    EXPECT_EQ(LocateProjectMedia(Stored(link), Project()), link.lexically_normal()) << "the link's own path";
}

TEST_F(MediaLocation, TheRecordedFileNameIsTheOneSearchedFor) {
    Touch(A() / "B" / "media" / "Take 1.mov");
    Touch(A() / "B" / "media" / "clip.mov");
    EXPECT_EQ(LocateProjectMedia(Stored(Gone(), {}, L"Take 1.mov"), Project()),
              A() / "B" / "media" / "Take 1.mov");
}

TEST_F(MediaLocation, AnUnsavedProjectOnlyTriesTheStoredPath) {
    Touch(A() / "B" / "media" / "clip.mov");
    EXPECT_EQ(LocateProjectMedia(Stored(Gone(), "media/clip.mov"), fs::path()), fs::path());
    EXPECT_EQ(RelativeMediaPath(A() / "B" / "media" / "clip.mov", fs::path()), fs::path());
}

TEST_F(MediaLocation, AShippedSoundIsFoundWhereTheProgramKeepsIt) {
    const kvr::testing::ShippedSoundFolder shipped;
    const kvr::project::GraphicSoundAsset& sound = kvr::project::BundledGraphicSounds().front();
    const fs::path file = kvr::project::GraphicSoundFilePath(sound.assetPath);
    Touch(file);
    MediaItem item = Stored(Gone());
    EXPECT_EQ(LocateProjectMedia(item, Project()), fs::path()) << "only items that stand for the sound";
    item.bundledSoundId = sound.id;
    EXPECT_EQ(LocateProjectMedia(item, Project()), file.lexically_normal());
}

TEST(MediaRelativePaths, ReachAtMostFourFoldersUp) {
    struct Case {
        const char* media;
        const char* project;
        const char* expected;
    };
    const Case cases[] = {
        {"/p/x.mov", "/p/q/r/s/t/show.kvrproj", "../../../../x.mov"},
        {"/x.mov", "/p/q/r/s/t/show.kvrproj", ""},
        {"/p/q/clip.mov", "/p/q/show.kvrproj", "clip.mov"},
        {"/p/q", "/p/q/show.kvrproj", ""},
        {"/p/q/media/a.wav", "/p/q/show.kvrproj", "media/a.wav"},
        {"", "/p/q/show.kvrproj", ""},
        {"/p/a.wav", "show.kvrproj", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelativeMediaPath(c.media, c.project), fs::path(c.expected))
            << c.media << " from " << c.project;
    }
}

TEST(MediaLocationAtTheTop, AProjectAtTheRootSkipsTheParentFolders) {
    // Nothing named so exists in the root's nearby folders, and the root has no parent to search.
    const MediaItem item = Stored("/nonexistent-kvr-folder/kvr-located-nowhere.mov");
    EXPECT_EQ(LocateProjectMedia(item, "/show.kvrproj"), fs::path());
    EXPECT_EQ(LocateProjectMedia(item, "/nonexistent-kvr-folder/show.kvrproj"), fs::path());
}

}  // namespace
