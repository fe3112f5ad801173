#include "framework/platform/FolderAccess.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/platform/Base64.h"
#include "testing/ScopedAppInfo.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ReadFileBytes;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;
using vy::platform::CreateFolderGrant;
using vy::platform::FolderAccessMode;
using vy::platform::FolderAccessRegistry;
using vy::platform::FolderGrant;
using vy::platform::FolderGrantStore;
using vy::platform::ResolveFolderGrant;

vy::AppInfo EditorInfo() {
    vy::AppInfo info;
    info.shortName = L"KVR";
    info.folderGrantKey = "KVRFOLDERGRANTS";
    return info;
}

std::string B64(std::string_view bytes) {
    return vy::platform::EncodeBase64(bytes.data(), bytes.size());
}

class FolderAccessTest : public ::testing::Test {
protected:
    kvr::testing::ScopedAppInfo info_{EditorInfo()};
    TempDir dir_;
    fs::path file_ = dir_ / "data" / "folder-access.dat";

    fs::path Folder(const std::string& name) {
        fs::create_directories(dir_ / name);
        return dir_ / name;
    }
    FolderGrant Grant(const fs::path& path, FolderAccessMode mode = FolderAccessMode::ReadWrite) {
        auto grant = CreateFolderGrant(path, mode);
        EXPECT_TRUE(grant.has_value()) << path;
        return grant.value_or(FolderGrant{});
    }
    // Puts a new folder at the path, so its bookmark no longer matches the object there.
    void ReplaceFolder(const fs::path& path) {
        fs::create_directories(path.string() + ".new");
        fs::remove_all(path);
        fs::rename(path.string() + ".new", path);
    }
};

TEST_F(FolderAccessTest, AGrantResolvesToTheCanonicalFolderWithAccessStarted) {
    const fs::path clips = Folder("Clips");
    const FolderGrant grant = Grant(clips, FolderAccessMode::ReadOnly);
    EXPECT_EQ(grant.path, clips);
    EXPECT_EQ(grant.mode, FolderAccessMode::ReadOnly);
    const auto scope = ResolveFolderGrant(grant.bookmark, grant.path, grant.mode);
    ASSERT_TRUE(scope.has_value());
    EXPECT_EQ(scope->path, fs::canonical(clips));
    EXPECT_FALSE(scope->stale);
    EXPECT_TRUE(scope->refreshedBookmark.empty());
    ASSERT_TRUE(scope->state);
    EXPECT_TRUE(scope->state->accessStarted);
}

TEST_F(FolderAccessTest, NoGrantIsMadeForAMissingPathAndBadBookmarksDoNotResolve) {
    EXPECT_FALSE(CreateFolderGrant(dir_ / "missing", FolderAccessMode::ReadWrite).has_value());
    EXPECT_FALSE(ResolveFolderGrant({}, dir_.path(), FolderAccessMode::ReadWrite).has_value());
    const std::string junk = "not a bookmark at all, just text";
    EXPECT_FALSE(ResolveFolderGrant(std::vector<uint8_t>(junk.begin(), junk.end()), dir_.path(),
                                    FolderAccessMode::ReadWrite));
}

TEST_F(FolderAccessTest, AFolderThatIsGoneHasLapsedAndAReplacedOneIsStaleWithARefreshedBookmark) {
    const fs::path clips = Folder("Clips");
    const FolderGrant grant = Grant(clips);
    ReplaceFolder(clips);
    const auto scope = ResolveFolderGrant(grant.bookmark, grant.path, grant.mode);
    ASSERT_TRUE(scope.has_value());
    EXPECT_TRUE(scope->stale);
    ASSERT_FALSE(scope->refreshedBookmark.empty());
    const auto again = ResolveFolderGrant(scope->refreshedBookmark, grant.path, grant.mode);
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->stale);

    fs::remove_all(clips);
    EXPECT_FALSE(ResolveFolderGrant(grant.bookmark, grant.path, grant.mode).has_value());
}

TEST_F(FolderAccessTest, SavedGrantsReadBackInOrderUnderTheEditorsKey) {
    FolderGrantStore store;
    store.path = file_;
    store.grants = {
        Grant(Folder("A")), Grant(Folder("b\xc3\xa9"), FolderAccessMode::ReadOnly), {dir_ / "x", {}, {}}};
    ASSERT_TRUE(store.Save());
    const std::string text = ReadFileBytes(file_);
    EXPECT_EQ(text.rfind("KVRFOLDERGRANTS\t1\nW\t", 0), 0u) << text;

    FolderGrantStore loaded;
    ASSERT_TRUE(loaded.Load(file_));
    EXPECT_FALSE(loaded.loadedFromBackup);
    ASSERT_EQ(loaded.grants.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.grants[i].path, store.grants[i].path);
        EXPECT_EQ(loaded.grants[i].bookmark, store.grants[i].bookmark);
        EXPECT_EQ(loaded.grants[i].mode, store.grants[i].mode);
    }
}

TEST_F(FolderAccessTest, AFileWrittenUnderTheFrameworkKeyIsRejected) {
    fs::create_directories(file_.parent_path());
    WriteFileBytes(file_, "VYFOLDERGRANTS\t1\nW\t" + B64("/a") + "\t\n");
    FolderGrantStore store;
    EXPECT_FALSE(store.Load(file_));
    EXPECT_TRUE(store.grants.empty());
    WriteFileBytes(file_, "");
    EXPECT_FALSE(store.Load(file_));
}

TEST_F(FolderAccessTest, DamagedRecordsAreSkippedWhileTheRecordsAroundThemLoad) {
    fs::create_directories(file_.parent_path());
    const std::string lines[] = {
        "KVRFOLDERGRANTS\t1\r",
        "W\t" + B64("/first") + "\t" + B64("bm") + "\r",
        "W\t" + B64("/four") + "\t\t",                // four fields
        "w\t" + B64("/lower") + "\t",                 // lowercase letter
        "R\t" + B64("/odd").substr(1) + "\t",         // length not a multiple of four
        "R\tL2E=L2E=\t",                              // "=" inside the data
        "R\t\t",                                      // empty path
        "",                                           // blank line
        "R\t" + B64("/second") + "\t",                // empty bookmark
        "W\t" + B64("/first") + "\t" + B64("other"),  // a second line for the same path
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    WriteFileBytes(file_, text);
    FolderGrantStore store;
    ASSERT_TRUE(store.Load(file_));
    ASSERT_EQ(store.grants.size(), 3u);
    EXPECT_EQ(store.grants[0].path, "/first");
    EXPECT_EQ(std::string(store.grants[0].bookmark.begin(), store.grants[0].bookmark.end()), "bm");
    EXPECT_EQ(store.grants[1].path, "/second");
    EXPECT_EQ(store.grants[1].mode, FolderAccessMode::ReadOnly);
    EXPECT_TRUE(store.grants[1].bookmark.empty());
    EXPECT_EQ(store.grants[2].path, "/first");
}

TEST_F(FolderAccessTest, ADamagedMainFileIsReplacedFromAGoodBackup) {
    fs::create_directories(file_.parent_path());
    const std::string good = "KVRFOLDERGRANTS\t1\nR\t" + B64("/kept") + "\t\n";
    WriteFileBytes(file_, "garbage\n");
    WriteFileBytes(file_.string() + ".bak", good);
    FolderGrantStore store;
    ASSERT_TRUE(store.Load(file_));
    EXPECT_TRUE(store.loadedFromBackup);
    ASSERT_EQ(store.grants.size(), 1u);
    EXPECT_EQ(ReadFileBytes(file_), good);

    // Neither readable: an empty store and failure.
    WriteFileBytes(file_, "garbage\n");
    WriteFileBytes(file_.string() + ".bak", "garbage\n");
    EXPECT_FALSE(store.Load(file_));
    EXPECT_TRUE(store.grants.empty());
}

TEST_F(FolderAccessTest, WithoutAMainFileTheBackupIsNotConsulted) {
    fs::create_directories(file_.parent_path());
    WriteFileBytes(file_.string() + ".bak", "KVRFOLDERGRANTS\t1\nR\t" + B64("/kept") + "\t\n");
    FolderGrantStore store;
    ASSERT_TRUE(store.Load(file_));
    EXPECT_FALSE(store.loadedFromBackup);
    EXPECT_TRUE(store.grants.empty());
    EXPECT_FALSE(store.LoadFrom(dir_ / "elsewhere.dat"));
}

TEST_F(FolderAccessTest, UpsertThroughAParentStepReplacesTheStoredGrantEvenWhenTheFolderIsGone) {
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        FolderGrantStore store;
        store.path = file_;
        const fs::path clips = dir_ / "media" / "Clips";
        if (exists) fs::create_directories(clips);
        ASSERT_TRUE(store.Upsert({clips, {1, 2}, FolderAccessMode::ReadOnly}));
        const fs::path other = dir_ / "media" / "Clips" / ".." / "Clips";
        ASSERT_TRUE(store.Upsert({other, {3}, FolderAccessMode::ReadWrite}));
        ASSERT_EQ(store.grants.size(), 1u);
        EXPECT_EQ(store.grants[0].path, other);
        EXPECT_EQ(store.grants[0].bookmark, std::vector<uint8_t>{3});
        EXPECT_EQ(store.grants[0].mode, FolderAccessMode::ReadWrite);
        ASSERT_TRUE(store.Find(clips).has_value());
        FolderGrantStore reread;
        ASSERT_TRUE(reread.Load(file_));
        EXPECT_EQ(reread.grants.size(), 1u);
        fs::remove_all(dir_ / "media");
        fs::remove(file_);
    }
}

TEST_F(FolderAccessTest, SameObjectUnderTwoNamesCountsAsOnePath) {
    const fs::path clips = Folder("Clips");
    fs::create_directory_symlink(clips, dir_ / "link");
    FolderGrantStore store;
    store.path = file_;
    ASSERT_TRUE(store.Upsert({clips, {1}, FolderAccessMode::ReadOnly}));
    ASSERT_TRUE(store.Upsert({dir_ / "link", {2}, FolderAccessMode::ReadOnly}));
    EXPECT_EQ(store.grants.size(), 1u);
    ASSERT_TRUE(store.Remove(dir_ / "link"));
    EXPECT_TRUE(store.grants.empty());
}

TEST_F(FolderAccessTest, AFailedSaveRestoresTheList) {
    WriteFileBytes(dir_ / "plain", "x");
    FolderGrantStore store;
    store.path = dir_ / "plain" / "folder-access.dat";
    EXPECT_FALSE(store.Upsert({dir_ / "a", {1}, FolderAccessMode::ReadOnly}));
    EXPECT_TRUE(store.grants.empty());
    store.grants = {{dir_ / "a", {1}, FolderAccessMode::ReadOnly}};
    EXPECT_FALSE(store.Remove(dir_ / "a"));
    EXPECT_EQ(store.grants.size(), 1u);
    FolderGrantStore unnamed;
    EXPECT_FALSE(unnamed.Save());
}

TEST_F(FolderAccessTest, RemovingAPathWithoutAGrantDoesNotRewriteTheFile) {
    FolderGrantStore store;
    store.path = file_;
    ASSERT_TRUE(store.Upsert({dir_ / "a", {1}, FolderAccessMode::ReadOnly}));
    fs::remove(file_);
    EXPECT_TRUE(store.Remove(dir_ / "b"));
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(FolderAccessTest, RegistryAnswersForFilesInsideGrantedFoldersOnly) {
    const fs::path clips = Folder("Clips");
    Folder("Clips2");
    WriteFileBytes(clips / "a.png", "x");
    FolderAccessRegistry registry;
    ASSERT_TRUE(registry.Load(file_));
    ASSERT_TRUE(registry.Add(Grant(clips)));
    EXPECT_TRUE(registry.HasAccess(clips));
    EXPECT_TRUE(registry.HasAccess(clips / "a.png"));
    EXPECT_TRUE(registry.HasAccess(clips / "deeper" / "not-yet.png"));
    EXPECT_FALSE(registry.HasAccess(dir_.path()));
    EXPECT_FALSE(registry.HasAccess(dir_ / "Clips2"));
    EXPECT_FALSE(registry.HasAccess(dir_ / "Clips2" / "b.png"));

    ASSERT_TRUE(registry.Remove(clips));
    EXPECT_FALSE(registry.HasAccess(clips / "a.png"));
    EXPECT_TRUE(registry.store.grants.empty());
}

TEST_F(FolderAccessTest, RegistryLoadListsLapsedGrantsAndKeepsThemStored) {
    const fs::path kept = Folder("Kept");
    const fs::path gone = Folder("Gone");
    FolderGrantStore store;
    store.path = file_;
    store.grants = {Grant(kept), Grant(gone), {dir_ / "NoBookmark", {}, FolderAccessMode::ReadOnly}};
    ASSERT_TRUE(store.Save());
    fs::remove_all(gone);

    FolderAccessRegistry registry;
    ASSERT_TRUE(registry.Load(file_));
    ASSERT_EQ(registry.scopes.size(), 1u);
    EXPECT_TRUE(registry.HasAccess(kept));
    EXPECT_EQ(registry.lapsed, (std::vector<fs::path>{gone, dir_ / "NoBookmark"}));
    EXPECT_EQ(registry.store.grants.size(), 3u);

    // Granting the folder again clears it from the lapsed list.
    fs::create_directories(gone);
    ASSERT_TRUE(registry.Add(Grant(gone)));
    EXPECT_EQ(registry.lapsed, (std::vector<fs::path>{dir_ / "NoBookmark"}));
    EXPECT_EQ(registry.store.grants.size(), 3u);
}

TEST_F(FolderAccessTest, RegistryLoadStoresRefreshedBookmarksOfReplacedFolders) {
    const fs::path clips = Folder("Clips");
    FolderGrantStore store;
    store.path = file_;
    store.grants = {Grant(clips)};
    ASSERT_TRUE(store.Save());
    const auto before = store.grants[0].bookmark;
    ReplaceFolder(clips);

    FolderAccessRegistry registry;
    ASSERT_TRUE(registry.Load(file_));
    ASSERT_EQ(registry.scopes.size(), 1u);
    EXPECT_TRUE(registry.scopes[0].stale);
    FolderGrantStore reread;
    ASSERT_TRUE(reread.Load(file_));
    ASSERT_EQ(reread.grants.size(), 1u);
    EXPECT_NE(reread.grants[0].bookmark, before);
    EXPECT_EQ(reread.grants[0].path, clips);
    EXPECT_FALSE(ResolveFolderGrant(reread.grants[0].bookmark, clips, FolderAccessMode::ReadWrite)->stale);
}

TEST_F(FolderAccessTest, AddOfAStaleGrantStoresTheResolvedPathAndRefreshedBookmark) {
    const fs::path clips = Folder("Clips");
    fs::create_directory_symlink(clips, dir_ / "link");
    const FolderGrant grant = Grant(dir_ / "link");
    ReplaceFolder(clips);
    FolderAccessRegistry registry;
    ASSERT_TRUE(registry.Load(file_));
    ASSERT_TRUE(registry.Add(grant));
    ASSERT_EQ(registry.store.grants.size(), 1u);
    EXPECT_EQ(registry.store.grants[0].path, fs::canonical(clips));
    EXPECT_NE(registry.store.grants[0].bookmark, grant.bookmark);
}

TEST_F(FolderAccessTest, AddWithoutALoadedStoreFails) {
    FolderAccessRegistry registry;
    EXPECT_FALSE(registry.Add(Grant(Folder("Clips"))));
    EXPECT_TRUE(registry.scopes.empty());
    EXPECT_FALSE(registry.Add({dir_ / "Clips", {}, FolderAccessMode::ReadOnly}));
}

}  // namespace
