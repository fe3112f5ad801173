#include "framework/platform/AppPaths.h"

#include "framework/base/AppInfo.h"
#include "testing/ScopedAppInfo.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

namespace vy::platform {
namespace {
namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

// Installs the editor's names and keeps every lookup inside one temporary folder.
class AppPathsTest : public ::testing::Test {
protected:
    kvr::testing::ScopedAppInfo appInfo_;
    TempDir root_;
    ScopedEnv tmp_{"TMPDIR", (root_ / "tmp").string()};
    ScopedEnv dataHome_{"XDG_DATA_HOME", (root_ / "xdg-data").string()};
    ScopedEnv cacheHome_{"XDG_CACHE_HOME", (root_ / "xdg-cache").string()};
    ScopedEnv dataOverride_{"KVR_DATA_DIR", std::nullopt};

    void MakeTmp() { fs::create_directories(root_ / "tmp"); }
};

TEST_F(AppPathsTest, DataDirOverrideCreatesTheWholeTreeUnderIt) {
    MakeTmp();
    const fs::path data = root_ / "not" / "yet" / "there";
    ScopedEnv overrideDir("KVR_DATA_DIR", data.string());
    std::optional<AppPaths> paths = ResolveAppPaths();
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->dataDirectory, data);
    EXPECT_EQ(paths->cacheDirectory, data / "Cache");
    EXPECT_EQ(paths->tempDirectory, root_ / "tmp" / "KVR");
    EXPECT_EQ(paths->libraryFile, data / "library.json");
    EXPECT_EQ(paths->settingsFile, data / "settings.json");
    EXPECT_EQ(paths->workspacesFile, data / "workspaces.json");
    EXPECT_EQ(paths->workspaceStoreFile, paths->workspacesFile);
    EXPECT_EQ(paths->folderAccessFile, data / "folder-access.dat");
    EXPECT_EQ(paths->logFile, data / "startup.log");
    EXPECT_EQ(paths->autosaveDirectory, data / "Autosave");
    EXPECT_EQ(paths->peaksDirectory, data / "Cache" / "peaks");
    EXPECT_EQ(paths->filmstripsDirectory, data / "Cache" / "filmstrips");
    EXPECT_EQ(paths->proxiesDirectory, data / "Cache" / "proxies");
    EXPECT_EQ(paths->previewsDirectory, data / "Cache" / "previews");
    for (const fs::path& folder :
         {paths->dataDirectory, paths->cacheDirectory, paths->tempDirectory, paths->autosaveDirectory,
          paths->peaksDirectory, paths->filmstripsDirectory, paths->proxiesDirectory,
          paths->previewsDirectory}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    for (const fs::path& file : {paths->settingsFile, paths->logFile, paths->folderAccessFile}) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_FALSE(fs::exists(root_ / "xdg-data"));
    EXPECT_TRUE(fs::is_directory(paths->resourceDirectory)) << paths->resourceDirectory;
}

TEST_F(AppPathsTest, EmptyOverrideFallsBackToTheXdgFolders) {
    MakeTmp();
    ScopedEnv overrideDir("KVR_DATA_DIR", "");
    std::optional<AppPaths> paths = ResolveAppPaths();
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->dataDirectory, root_ / "xdg-data" / "KVR");
    EXPECT_EQ(paths->cacheDirectory, root_ / "xdg-cache" / "KVR");
    EXPECT_EQ(paths->peaksDirectory, root_ / "xdg-cache" / "KVR" / "peaks");
    EXPECT_TRUE(fs::is_directory(paths->previewsDirectory));
}

TEST_F(AppPathsTest, WithoutXdgVariablesTheHomeFolderConventionsApply) {
    MakeTmp();
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv cache("XDG_CACHE_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", (root_ / "home").string());
    std::optional<AppPaths> paths = ResolveAppPaths();
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->dataDirectory, root_ / "home" / ".local" / "share" / "KVR");
    EXPECT_EQ(paths->cacheDirectory, root_ / "home" / ".cache" / "KVR");
}

TEST_F(AppPathsTest, AFileWhereTheDataFolderBelongsGivesNoPaths) {
    MakeTmp();
    WriteFileBytes(root_ / "plain-file", "x");
    ScopedEnv overrideDir("KVR_DATA_DIR", (root_ / "plain-file").string());
    EXPECT_FALSE(ResolveAppPaths());
}

TEST_F(AppPathsTest, AFileWhereACacheSubfolderBelongsGivesNoPaths) {
    MakeTmp();
    fs::create_directories(root_ / "data" / "Cache");
    WriteFileBytes(root_ / "data" / "Cache" / "proxies", "x");
    ScopedEnv overrideDir("KVR_DATA_DIR", (root_ / "data").string());
    EXPECT_FALSE(ResolveAppPaths());
}

TEST_F(AppPathsTest, FoldersDeletedWhileRunningComeBackOnTheNextCall) {
    MakeTmp();
    ScopedEnv overrideDir("KVR_DATA_DIR", (root_ / "data").string());
    ASSERT_TRUE(ResolveAppPaths());
    fs::remove_all(root_ / "data" / "Cache");
    fs::remove_all(root_ / "data" / "Autosave");
    std::optional<AppPaths> again = ResolveAppPaths();
    ASSERT_TRUE(again);
    EXPECT_TRUE(fs::is_directory(again->filmstripsDirectory));
    EXPECT_TRUE(fs::is_directory(again->autosaveDirectory));
}

TEST_F(AppPathsTest, FrameworkDefaultsNameTheFoldersVyntrel) {
    MakeTmp();
    vy::SetAppInfo(vy::AppInfo{});
    ScopedEnv kvrOverride("KVR_DATA_DIR", (root_ / "ignored").string());
    ScopedEnv overrideDir("VYNTREL_DATA_DIR", (root_ / "vy").string());
    std::optional<AppPaths> paths = ResolveAppPaths();
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->dataDirectory, root_ / "vy");
    EXPECT_EQ(paths->tempDirectory, root_ / "tmp" / "Vyntrel");
    EXPECT_FALSE(fs::exists(root_ / "ignored"));
}

TEST_F(AppPathsTest, UserVideosDirectoryFollowsXdgThenHome) {
    ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
    {
        ScopedEnv home("HOME", std::nullopt);
        ScopedEnv videos("XDG_VIDEOS_DIR", std::nullopt);
        EXPECT_EQ(UserVideosDirectory(), fs::path());
    }
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv videos("XDG_VIDEOS_DIR", "/media/films");
        EXPECT_EQ(UserVideosDirectory(), fs::path("/media/films"));
    }
    ScopedEnv videos("XDG_VIDEOS_DIR", std::nullopt);
    EXPECT_EQ(UserVideosDirectory(), fs::path("/home/tester/Videos"));
    fs::create_directories(root_ / "config");
    WriteFileBytes(root_ / "config" / "user-dirs.dirs",
                   "# written by xdg-user-dirs-update\nXDG_VIDEOS_DIR=\"$HOME/Clips\"\n"
                   "XDG_DESKTOP_DIR=\"/desk\"\n");
    EXPECT_EQ(UserVideosDirectory(), fs::path("/home/tester/Clips"));
    EXPECT_EQ(UserDesktopDirectory(), fs::path("/desk"));
    EXPECT_EQ(UserDocumentsDirectory(), fs::path("/home/tester/Documents"));
}

TEST(AppSandbox, IsActiveOnlyForANonEmptyContainerId) {
    {
        ScopedEnv id("APP_SANDBOX_CONTAINER_ID", std::nullopt);
        EXPECT_FALSE(AppSandboxActive());
    }
    {
        ScopedEnv id("APP_SANDBOX_CONTAINER_ID", "");
        EXPECT_FALSE(AppSandboxActive());
    }
    ScopedEnv id("APP_SANDBOX_CONTAINER_ID", "com.example.kvr");
    EXPECT_TRUE(AppSandboxActive());
}

}  // namespace
}  // namespace vy::platform
