#include "framework/platform/FileFacts.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vy::platform {
namespace {
namespace fs = std::filesystem;
using kvr::testing::ReadFileBytes;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

TEST(FileFacts, ExpandUserPathExpandsOnlyALeadingTildeOfTheCurrentUser) {
    ScopedEnv home("HOME", "/home/tester");
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"~", "/home/tester"},      {"~/Movies", "/home/tester/Movies"},
        {"~//x", "/home/tester/x"}, {"~/", "/home/tester"},
        {"~bob/x", "~bob/x"},       {"a/~", "a/~"},
        {"/abs/~/x", "/abs/~/x"},   {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandUserPath(c.input), fs::path(c.expected)) << "input: " << c.input;
    }
}

TEST(FileFacts, UserHomeDirectoryPrefersHomeAndFallsBackToThePasswordEntry) {
    {
        ScopedEnv home("HOME", "/somewhere/else");
        EXPECT_EQ(UserHomeDirectory(), fs::path("/somewhere/else"));
    }
    ScopedEnv home("HOME", std::nullopt);
    // Whatever the entry says, an unset HOME must not be read as an empty or relative path.
    fs::path fallback = UserHomeDirectory();
    EXPECT_TRUE(fallback.empty() || fallback.is_absolute()) << fallback;
}

TEST(FileFacts, ResolveTypedPathTrimsUnquotesExpandsAndJoinsTheBase) {
    ScopedEnv home("HOME", "/home/tester");
    struct Case {
        std::wstring text;
        const char* base;
        const char* expected;
    } cases[] = {
        {L"  \"~/Clips\"  ", "/Users/x", "/home/tester/Clips"},
        {L"\t'~/Clips'\n", "", "/home/tester/Clips"},
        {L"\"\"", "/Users/x", ""},
        {L"\" \t \"", "/Users/x", ""},
        {L"   ", "/Users/x", ""},
        {L"clips/../a.mov", "/Users/x", "/Users/x/a.mov"},
        {L"clips/./b//c.mov", "", "clips/b/c.mov"},
        {L"/abs/./a.mov", "/Users/x", "/abs/a.mov"},
        {L"\"'quoted'\"", "/b", "/b/'quoted'"},
        {L"\"mismatched'", "/b", "/b/\"mismatched'"},
        {L"M\u00fcsic/\u65e5\u672c", "/b", "/b/M\xc3\xbcsic/\xe6\x97\xa5\xe6\x9c\xac"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveTypedPath(c.text, c.base), fs::path(c.expected)) << "base: " << c.base;
    }
}

TEST(FileFacts, NormalizePathLexicallyMakesRelativePathsAbsoluteWithoutTouchingTheDisk) {
    EXPECT_EQ(NormalizePathLexically(""), fs::path());
    EXPECT_EQ(NormalizePathLexically("a/./b/../c"), fs::current_path() / "a/c");
    EXPECT_EQ(NormalizePathLexically("/x//y/./z/../w"), fs::path("/x/y/w"));
    EXPECT_EQ(NormalizePathLexically("/does-not-exist/../tmp"), fs::path("/tmp"));
}

TEST(FileFacts, IsNetworkPathIsAlwaysFalse) {
    EXPECT_FALSE(IsNetworkPath("/mnt/share/x"));
    EXPECT_FALSE(IsNetworkPath("//server/share"));
}

TEST(FileFacts, RemoveFileAnswersWhetherThePathIsGone) {
    TempDir dir;
    WriteFileBytes(dir / "a", "x");
    EXPECT_TRUE(RemoveFile(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_TRUE(RemoveFile(dir / "never-there"));
    fs::create_directory(dir / "empty");
    EXPECT_TRUE(RemoveFile(dir / "empty"));
    fs::create_directory(dir / "full");
    WriteFileBytes(dir / "full" / "f", "x");
    EXPECT_FALSE(RemoveFile(dir / "full"));
    EXPECT_TRUE(fs::exists(dir / "full" / "f"));
}

TEST(FileFacts, DirectoryAcceptsNewFilesProbesARealFolderAndLeavesNothingBehind) {
    TempDir dir;
    EXPECT_TRUE(DirectoryAcceptsNewFiles(dir.path()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(DirectoryAcceptsNewFiles(dir / "file"));
    EXPECT_FALSE(DirectoryAcceptsNewFiles(dir / "missing"));
    EXPECT_FALSE(DirectoryAcceptsNewFiles(""));
}

TEST(FileFacts, DirectoryAcceptsNewFilesFromManyThreadsAtOnce) {
    TempDir dir;
    std::vector<std::thread> threads;
    std::atomic<int> accepted{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 50; ++j) accepted += DirectoryAcceptsNewFiles(dir.path()) ? 1 : 0;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 400);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileFacts, FileAcceptsWritesIsOptimisticForMissingFilesAndRefusesFolders) {
    TempDir dir;
    EXPECT_FALSE(FileAcceptsWrites(""));
    EXPECT_TRUE(FileAcceptsWrites(dir / "not-yet"));
    EXPECT_FALSE(fs::exists(dir / "not-yet"));
    EXPECT_FALSE(FileAcceptsWrites(dir.path()));
    WriteFileBytes(dir / "existing", "keep me");
    EXPECT_TRUE(FileAcceptsWrites(dir / "existing"));
    EXPECT_EQ(ReadFileBytes(dir / "existing"), "keep me");
}

TEST(FileFacts, FilesEqualComparesEveryByte) {
    TempDir dir;
    const std::string big(20000, 'q');
    std::string bigLastDiffers = big;
    bigLastDiffers.back() = 'r';
    std::string bigFirstBlockDiffers = big;
    bigFirstBlockDiffers[100] = 'r';
    WriteFileBytes(dir / "empty1", "");
    WriteFileBytes(dir / "empty2", "");
    WriteFileBytes(dir / "big", big);
    WriteFileBytes(dir / "bigCopy", big);
    WriteFileBytes(dir / "bigLast", bigLastDiffers);
    WriteFileBytes(dir / "bigFirst", bigFirstBlockDiffers);
    WriteFileBytes(dir / "short", "q");
    fs::create_directory(dir / "folder");
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"empty1", "empty2", true}, {"big", "big", true},          {"big", "bigCopy", true},
        {"big", "bigLast", false},  {"big", "bigFirst", false},    {"big", "short", false},
        {"big", "missing", false},  {"missing", "missing", false}, {"folder", "empty1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilesEqual(dir / c.a, dir / c.b), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(FileFacts, ReadFileIdentityReportsTheStatusRecord) {
    TempDir dir;
    WriteFileBytes(dir / "f", "12345");
    FileIdentity identity = ReadFileIdentity(dir / "f");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
    char serial[20];
    std::snprintf(serial, sizeof serial, "%llx", static_cast<unsigned long long>(st.st_ino));
    EXPECT_TRUE(identity.valid);
    EXPECT_EQ(identity.size, 5u);
    EXPECT_EQ(identity.device, static_cast<uint64_t>(st.st_dev));
    EXPECT_EQ(identity.fileId, std::wstring(serial, serial + std::strlen(serial)));
    EXPECT_EQ(identity.modifiedTimeNs, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
    EXPECT_EQ(identity.changeTimeNs, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec);

    FileIdentity missing = ReadFileIdentity(dir / "missing");
    EXPECT_FALSE(missing.valid);
    EXPECT_TRUE(missing.fileId.empty());
    EXPECT_EQ(missing.size, 0u);
    EXPECT_EQ(missing.device, 0u);
}

TEST(FileFacts, MatchesRecordedFileIdentityCompactFollowsItsDecisionOrder) {
    FileIdentity id;
    id.valid = true;
    id.fileId = L"2a";
    id.device = 7;
    id.size = 100;
    id.modifiedTimeNs = 1000;
    id.changeTimeNs = 2000;
    FileIdentity invalid;
    invalid.size = 100;
    struct Case {
        const char* label;
        const FileIdentity* identity;
        uint64_t current, device, fileId, size;
        int64_t mtime, ctime;
        bool expected;
    } cases[] = {
        {"nothing recorded", &id, 42, 0, 0, 0, 0, 0, true},
        {"invalid, nothing recorded", &invalid, 0, 0, 0, 0, 0, 0, false},
        {"invalid, size alone matches", &invalid, 0, 0, 0, 100, 0, 0, true},
        {"invalid, device recorded", &invalid, 0, 7, 0, 100, 0, 0, false},
        {"size differs", &id, 42, 7, 42, 99, 1000, 2000, false},
        {"all match", &id, 42, 7, 42, 100, 1000, 2000, true},
        {"device differs, size decides", &id, 42, 8, 42, 100, 5, 5, true},
        {"file id differs, size decides", &id, 42, 7, 43, 100, 5, 5, true},
        {"mtime differs", &id, 42, 7, 42, 100, 999, 2000, false},
        {"only ctime differs, full record", &id, 42, 7, 42, 100, 1000, 1999, true},
        {"only ctime differs, no device", &id, 42, 0, 42, 100, 1000, 1999, false},
        {"only ctime differs, no size", &id, 42, 7, 42, 0, 1000, 1999, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesRecordedFileIdentityCompact(*c.identity, c.current, c.device, c.fileId, c.size,
                                                     c.mtime, c.ctime),
                  c.expected)
            << c.label;
    }
}

TEST(FileFacts, AvailableSpaceOfAFileNotYetWrittenIsThatOfItsNearestFolder) {
    TempDir dir;
    EXPECT_FALSE(AvailableSpace("").valid);
    VolumeSpace folder = AvailableSpace(dir.path());
    VolumeSpace future = AvailableSpace(dir / "sub" / "deeper" / "out.mov");
    ASSERT_TRUE(folder.valid);
    ASSERT_TRUE(future.valid);
    EXPECT_GT(folder.totalBytes, 0u);
    EXPECT_EQ(future.totalBytes, folder.totalBytes);
    EXPECT_LE(future.availableBytes, future.totalBytes);
}

}  // namespace
}  // namespace vy::platform
