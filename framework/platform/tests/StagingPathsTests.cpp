#include "framework/platform/StagingPaths.h"

#include "framework/base/Text.h"
#include "testing/ScopedAppInfo.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vy::platform {
namespace {
namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

std::string Token() {
    return vy::ToUtf8(StagingFileToken());
}

TEST(StagingPaths, TokenIsEightLowercaseHexDigitsFixedForTheProcess) {
    const std::wstring& token = StagingFileToken();
    ASSERT_EQ(token.size(), 8u);
    for (wchar_t c : token) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) << int(c);
    std::vector<std::thread> threads;
    std::vector<const std::wstring*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &StagingFileToken(); });
    for (auto& t : threads) t.join();
    for (const std::wstring* s : seen) EXPECT_EQ(s, &token);
}

TEST(StagingPaths, CurrentProcessIdIsThisProcess) {
    EXPECT_EQ(CurrentProcessId(), static_cast<int64_t>(::getpid()));
}

TEST(StagingPaths, SuffixesGoAfterTheNameOrBetweenStemAndExtension) {
    struct Case {
        const char* path;
        const wchar_t* suffix;
        const char* withSuffix;
        const char* withStemSuffix;
    } cases[] = {
        {"/a/b.json", L".bak", "/a/b.json.bak", "/a/b.bak.json"},
        {"/a/report.json", L".tmp-0c1d2e3f", "/a/report.json.tmp-0c1d2e3f", "/a/report.tmp-0c1d2e3f.json"},
        {"archive.tar.gz", L".tmp-0c1d2e3f", "archive.tar.gz.tmp-0c1d2e3f", "archive.tar.tmp-0c1d2e3f.gz"},
        {"/a/notes", L".x", "/a/notes.x", "/a/notes.x"},
        {"/a/.profile", L".x", "/a/.profile.x", "/a/.profile.x"},
        {"/a/caf\xc3\xa9.txt", L"-\u00e9", "/a/caf\xc3\xa9.txt-\xc3\xa9", "/a/caf\xc3\xa9-\xc3\xa9.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathWithSuffix(c.path, c.suffix), fs::path(c.withSuffix)) << c.path;
        EXPECT_EQ(PathWithStemSuffix(c.path, c.suffix), fs::path(c.withStemSuffix)) << c.path;
    }
}

TEST(StagingPaths, OutsideTheSandboxStagingIsASiblingWithTheToken) {
    ScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", std::nullopt);
    const std::string t = Token();
    struct Case {
        const char* destination;
        std::string expected;
    } cases[] = {
        {"/a/notes", "/a/notes.tmp-" + t},
        {"/a/.profile", "/a/.profile.tmp-" + t},
        {"/a/a.tar.gz", "/a/a.tar.tmp-" + t + ".gz"},
        {"/a/report.json", "/a/report.tmp-" + t + ".json"},
        {"rel.json", "rel.tmp-" + t + ".json"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StagingPathFor(c.destination), fs::path(c.expected)) << c.destination;
    EXPECT_EQ(StagingPathFor("/a/report.json"), StagingPathFor("/a/report.json"));
    EXPECT_EQ(BackupPathFor("/a/b.json"), fs::path("/a/b.json.bak"));
}

class SandboxedPathsTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root_ / "tmp"); }

    kvr::testing::ScopedAppInfo appInfo_;
    TempDir root_;
    ScopedEnv sandbox_{"APP_SANDBOX_CONTAINER_ID", "com.example.kvr"};
    ScopedEnv tmp_{"TMPDIR", (root_ / "tmp").string()};
    ScopedEnv data_{"KVR_DATA_DIR", (root_ / "data").string()};
};

TEST_F(SandboxedPathsTest, StagingGoesToTheAppTemporaryFolderWithAPathHash) {
    const fs::path staging = StagingPathFor("/Users/x/report.json");
    EXPECT_EQ(staging, root_ / "tmp" / "KVR" / ("report-bb89756c7ec3a97a.tmp-" + Token() + ".json"));
    EXPECT_TRUE(fs::is_directory(staging.parent_path()));
    EXPECT_NE(StagingPathFor("/Users/y/report.json").filename(), staging.filename());
}

TEST_F(SandboxedPathsTest, BackupsOutsideTheDataFolderGoIntoItUnderAHashedName) {
    EXPECT_EQ(BackupPathFor("/Users/x/Movies/cut.kvrproj"),
              root_ / "data" / "cut.kvrproj-af9ab450643fe782.bak");
    const fs::path inside = root_ / "data" / "settings.json";
    EXPECT_EQ(BackupPathFor(inside), PathWithSuffix(inside, L".bak"));
    // Spelled differently, still inside: the comparison is made on canonical forms.
    const fs::path spelled = root_ / "data" / "Cache" / ".." / "settings.json";
    EXPECT_EQ(BackupPathFor(spelled), PathWithSuffix(spelled, L".bak"));
}

TEST(StagingPaths, SiblingNamesAreSanitisedCountedAndPlacedBesideThePath) {
    const std::string t = Token();
    fs::path first = ProcessUniqueSiblingPath("/out/ignored.mov", L"a/b:c", L"mp4");
    const std::string name = first.filename().string();
    EXPECT_EQ(first.parent_path(), fs::path("/out"));
    ASSERT_EQ(name.rfind("a_b_c-" + t + "-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".mp4");
    EXPECT_EQ(ProcessUniqueSiblingPath("/out/x", L"\"*?<>|\\\x01 name. .", L".wav")
                  .filename()
                  .string()
                  .rfind("________ name-" + t + "-", 0),
              0u);
    EXPECT_EQ(
        ProcessUniqueSiblingPath("/out/x", L". . ..", L"").filename().string().rfind("media-" + t + "-", 0),
        0u);
    fs::path longName = ProcessUniqueSiblingPath("/out/x", std::wstring(200, L'z'), L"");
    EXPECT_EQ(longName.filename().string().rfind(std::string(160, 'z') + "-" + t + "-", 0), 0u);
    EXPECT_EQ(longName.filename().string().find(std::string(161, 'z')), std::string::npos);
}

TEST(StagingPaths, SiblingCountersNeverRepeatAcrossThreads) {
    std::mutex mutex;
    std::set<fs::path> names;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 200; ++j) {
                fs::path p = ProcessUniqueSiblingPath("/out/x", L"clip", L"mp4");
                std::lock_guard<std::mutex> lock(mutex);
                names.insert(p);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(names.size(), 1600u);
}

TEST(StagingPaths, TempDirectoryNamesAreSanitisedAndNotCreated) {
    TempDir root;
    ScopedEnv tmp("TMPDIR", root.path().string());
    const fs::path base = fs::weakly_canonical(root.path());
    EXPECT_EQ(ProcessUniqueTempDirectory(L""), base / ("vy-" + Token()));
    EXPECT_EQ(ProcessUniqueTempDirectory(L"my/pre:fix\\\n"), base / ("my-pre-fix---" + Token()));
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(StagingPaths, IsStagingPathForAcceptsOnlyTheSiblingHexForm) {
    struct Case {
        const char* candidate;
        const char* destination;
        bool expected;
    } cases[] = {
        {"/d/report.tmp-0c1d2e3f.json", "/d/report.json", true},
        {"/d/report.tmp-0c1d2e3f0c.json", "/d/report.json", true},
        {"/d/report.tmp-a.json", "/d/report.json", true},
        {"/d/./report.tmp-0c1d2e3f.json", "/d/sub/../report.json", true},
        {"/d/report.tmp-.json", "/d/report.json", false},
        {"/d/report.tmp-0C1D2E3F.json", "/d/report.json", false},
        {"/e/report.tmp-0c1d2e3f.json", "/d/report.json", false},
        {"/d/report.tmp-0c1d2e3g.json", "/d/report.json", false},
        {"/d/report.tmp-0c1d2e3f.txt", "/d/report.json", false},
        {"/d/other.tmp-0c1d2e3f.json", "/d/report.json", false},
        {"/d/notes.tmp-0c1d2e3f", "/d/notes", true},
        {"/d/.profile.tmp-0c1d2e3f", "/d/.profile", true},
        {"/d/a.tar.tmp-0c1d2e3f.gz", "/d/a.tar.gz", true},
        {"", "/d/report.json", false},
        {"/d/report.tmp-0c1d2e3f.json", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsStagingPathFor(c.candidate, c.destination), c.expected)
            << c.candidate << " for " << c.destination;
    }
}

TEST(StagingPaths, RemoveStagingFilesForRemovesOnlyLeftoversOfThatDestination) {
    TempDir dir;
    const fs::path destination = dir / "report.json";
    WriteFileBytes(destination, "keep");
    WriteFileBytes(dir / "report.tmp-0c1d2e3f.json", "old run");
    WriteFileBytes(dir / "report.tmp-deadbeef00.json", "older run");
    WriteFileBytes(StagingPathFor(destination), "this run");
    WriteFileBytes(dir / "report.tmp-XYZ.json", "not ours");
    WriteFileBytes(dir / "other.tmp-0c1d2e3f.json", "other destination");
    fs::create_directory(dir / "report.tmp-abcdef01.json");
    EXPECT_EQ(RemoveStagingFilesFor(destination), 3u);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"report.json", "report.tmp-XYZ.json", "other.tmp-0c1d2e3f.json",
                                           "report.tmp-abcdef01.json"}));
    EXPECT_EQ(RemoveStagingFilesFor(destination), 0u);
    EXPECT_EQ(RemoveStagingFilesFor("report.json"), 0u);
    EXPECT_EQ(RemoveStagingFilesFor(""), 0u);
    EXPECT_EQ(RemoveStagingFilesFor(dir / "missing-folder" / "x.json"), 0u);
}

}  // namespace
}  // namespace vy::platform
