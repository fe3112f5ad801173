#include "framework/platform/AtomicFile.h"

#include "framework/platform/FileFacts.h"
#include "framework/platform/StagingPaths.h"
#include "testing/ChildProcess.h"
#include "testing/FolderSnapshot.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vy::platform {
namespace {
namespace fs = std::filesystem;
using kvr::testing::ExitedWith;
using kvr::testing::FolderEntryNames;
using kvr::testing::ReadFileBytes;
using kvr::testing::ScopedEnv;
using kvr::testing::StartChildProcess;
using kvr::testing::TempDir;
using kvr::testing::WaitForChildProcess;
using kvr::testing::WriteFileBytes;

AtomicFileWriter Writes(std::string content) {
    return [content](const fs::path& staging) {
        WriteFileBytes(staging, content);
        return true;
    };
}

TEST(AtomicFile, CreationPublishesTheWriterOutputAndLeavesNoStagingFile) {
    TempDir dir;
    const fs::path destination = dir / "out.json";
    fs::path seenStaging;
    EXPECT_EQ(CreateFileAtomicallyDetailed(destination,
                                           [&](const fs::path& staging) {
                                               seenStaging = staging;
                                               EXPECT_FALSE(fs::exists(destination));
                                               WriteFileBytes(staging, "first");
                                               return true;
                                           }),
              AtomicFileWriteResult::Success);
    EXPECT_EQ(seenStaging, StagingPathFor(destination));
    EXPECT_EQ(ReadFileBytes(destination), "first");
    EXPECT_TRUE(CreateFileAtomically(destination, Writes("second")));
    EXPECT_EQ(ReadFileBytes(destination), "second");
    EXPECT_EQ(FolderEntryNames(dir.path()), std::set<std::string>{"out.json"});
}

TEST(AtomicFile, CreationRemovesAStaleStagingFileBeforeTheWriterRuns) {
    TempDir dir;
    const fs::path destination = dir / "out.bin";
    WriteFileBytes(StagingPathFor(destination), "left by a killed run");
    EXPECT_TRUE(CreateFileAtomically(destination, [](const fs::path& staging) {
        EXPECT_FALSE(fs::exists(staging));
        WriteFileBytes(staging, "fresh");
        return true;
    }));
    EXPECT_EQ(ReadFileBytes(destination), "fresh");
}

TEST(AtomicFile, CreationRefusesInvalidArguments) {
    TempDir dir;
    EXPECT_EQ(CreateFileAtomicallyDetailed("", Writes("x")), AtomicFileWriteResult::InvalidPath);
    EXPECT_EQ(CreateFileAtomicallyDetailed(dir / "a", AtomicFileWriter()),
              AtomicFileWriteResult::InvalidPath);
    EXPECT_FALSE(CreateFileAtomically("", Writes("x")));
}

TEST(AtomicFile, CreationReportsADestinationWhoseStateCannotBeRead) {
    TempDir dir;
    fs::create_symlink("loop", dir / "loop");
    int calls = 0;
    EXPECT_EQ(CreateFileAtomicallyDetailed(dir / "loop",
                                           [&](const fs::path&) {
                                               ++calls;
                                               return true;
                                           }),
              AtomicFileWriteResult::DestinationUnreadable);
    EXPECT_EQ(calls, 0);
}

TEST(AtomicFile, FailingOrThrowingWritersGiveWriteFailedAndCleanUp) {
    TempDir dir;
    const fs::path destination = dir / "out.txt";
    WriteFileBytes(destination, "old");
    struct Case {
        const char* label;
        AtomicFileWriter writer;
    } cases[] = {
        {"returns false",
         [](const fs::path& staging) {
             WriteFileBytes(staging, "partial");
             return false;
         }},
        {"throws",
         [](const fs::path& staging) -> bool {
             WriteFileBytes(staging, "partial");
             throw std::runtime_error("disk on fire");
         }},
        {"throws a non-exception", [](const fs::path&) -> bool { throw 42; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFileAtomicallyDetailed(destination, c.writer), AtomicFileWriteResult::WriteFailed)
            << c.label;
        EXPECT_EQ(ReadFileBytes(destination), "old") << c.label;
        EXPECT_EQ(FolderEntryNames(dir.path()), std::set<std::string>{"out.txt"}) << c.label;
    }
    // The locks were released on the way out.
    EXPECT_TRUE(CreateFileAtomically(destination, Writes("new")));
}

TEST(AtomicFile, ASecondWriterInTheProcessIsRefusedAtOnce) {
    TempDir dir;
    const fs::path destination = dir / "shared.bin";
    std::promise<void> inWriter;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread first([&] {
        EXPECT_TRUE(CreateFileAtomically(destination, [&](const fs::path& staging) {
            inWriter.set_value();
            released.wait();
            WriteFileBytes(staging, "first");
            return true;
        }));
    });
    inWriter.get_future().wait();
    bool secondWriterCalled = false;
    // The same destination spelled differently is the same lock.
    EXPECT_EQ(CreateFileAtomicallyDetailed(dir / "." / "shared.bin",
                                           [&](const fs::path&) {
                                               secondWriterCalled = true;
                                               return true;
                                           }),
              AtomicFileWriteResult::DestinationLocked);
    EXPECT_FALSE(WithExclusivePathLock(destination, [] { ADD_FAILURE() << "ran under a held lock"; }));
    release.set_value();
    first.join();
    EXPECT_FALSE(secondWriterCalled);
    EXPECT_EQ(ReadFileBytes(destination), "first");
}

TEST(AtomicFile, AnotherProcessHoldingThePublishLockMakesTheWriterWorkInVain) {
    TempDir dir;
    const fs::path destination = dir / "contested.bin";
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t holder = StartChildProcess([&] {
        bool ran = WithExclusivePathLock(destination, [&] {
            char byte = 'L';
            (void)!::write(toParent[1], &byte, 1);
            (void)!::read(toChild[0], &byte, 1);
        });
        return ran ? 0 : 1;
    });
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(::read(toParent[0], &byte, 1), 1);
    int writerCalls = 0;
    EXPECT_EQ(CreateFileAtomicallyDetailed(destination,
                                           [&](const fs::path& staging) {
                                               ++writerCalls;
                                               WriteFileBytes(staging, "mine");
                                               return true;
                                           }),
              AtomicFileWriteResult::DestinationLocked);
    EXPECT_EQ(writerCalls, 1);
    EXPECT_FALSE(WithExclusivePathLock(destination, [] { ADD_FAILURE() << "ran under a held lock"; }));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    ASSERT_EQ(::write(toChild[1], "go", 1), 1);
    EXPECT_TRUE(ExitedWith(WaitForChildProcess(holder), 0));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
    EXPECT_TRUE(CreateFileAtomically(destination, Writes("mine")));
}

TEST(AtomicFile, ADestinationChangedWhileWritingIsLeftToTheOtherWriter) {
    TempDir dir;
    const fs::path destination = dir / "race.txt";
    struct Case {
        const char* label;
        bool existsBefore;
    } cases[] = {{"created meanwhile", false}, {"replaced meanwhile", true}};
    for (const Case& c : cases) {
        fs::remove(destination);
        if (c.existsBefore) WriteFileBytes(destination, "before");
        EXPECT_EQ(CreateFileAtomicallyDetailed(destination,
                                               [&](const fs::path& staging) {
                                                   const fs::path other = dir / "other";
                                                   WriteFileBytes(other, "someone else's");
                                                   fs::rename(other, destination);
                                                   WriteFileBytes(staging, "mine");
                                                   return true;
                                               }),
                  AtomicFileWriteResult::DestinationChanged)
            << c.label;
        EXPECT_EQ(ReadFileBytes(destination), "someone else's") << c.label;
        EXPECT_EQ(FolderEntryNames(dir.path()), std::set<std::string>{"race.txt"}) << c.label;
    }
}

TEST(AtomicFile, ReplacingAFolderFailsAndRemovesTheStagingFile) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    EXPECT_EQ(CreateFileAtomicallyDetailed(dir / "folder", Writes("x")),
              AtomicFileWriteResult::ReplaceFailed);
    EXPECT_FALSE(CommitTextFile(dir / "folder", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(FolderEntryNames(dir.path()), std::set<std::string>{"folder"});
}

TEST(AtomicFile, WithExclusivePathLockRunsTheActionAndReleasesOnExceptions) {
    TempDir dir;
    const fs::path path = dir / "locked";
    bool ran = false;
    EXPECT_TRUE(WithExclusivePathLock(path, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(WithExclusivePathLock("", [] {}));
    EXPECT_FALSE(WithExclusivePathLock(path, std::function<void()>()));
    EXPECT_THROW(WithExclusivePathLock(path, [] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_TRUE(WithExclusivePathLock(path, [] {}));
    EXPECT_TRUE(CreateFileAtomically(path, Writes("after")));
}

TEST(AtomicFile, WithoutAUsableLockFolderOnlyTheExclusiveLockRefuses) {
    TempDir dir;
    WriteFileBytes(dir / "not-a-folder", "x");
    ScopedEnv tmp("TMPDIR", (dir / "not-a-folder").string());
    bool ran = false;
    EXPECT_FALSE(WithExclusivePathLock(dir / "target", [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(CreateFileAtomically(dir / "target", Writes("written anyway")));
    EXPECT_EQ(ReadFileBytes(dir / "target"), "written anyway");
}

TEST(AtomicFile, ALockFolderOwnedByAnotherUserIsNotUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user";
    TempDir dir;
    ScopedEnv tmp("TMPDIR", dir.path().string());
    fs::create_directory(dir / "vyntrel-publish-locks");
    ASSERT_EQ(::chown((dir / "vyntrel-publish-locks").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(WithExclusivePathLock(dir / "target", [] {}));
    EXPECT_TRUE(fs::is_empty(dir / "vyntrel-publish-locks"));
}

TEST(AtomicFile, CommittingIdenticalTextTouchesNothing) {
    TempDir dir;
    const fs::path destination = dir / "settings.json";
    ASSERT_TRUE(CommitTextFile(destination, "{\"a\": 1}\n"));
    ASSERT_TRUE(CommitTextFile(destination, "{\"a\": 2}\n"));
    const FileIdentity before = ReadFileIdentity(destination);
    const FileIdentity backupBefore = ReadFileIdentity(BackupPathFor(destination));
    EXPECT_TRUE(CommitTextFile(destination, "{\"a\": 2}\n"));
    const FileIdentity after = ReadFileIdentity(destination);
    const FileIdentity backupAfter = ReadFileIdentity(BackupPathFor(destination));
    EXPECT_EQ(after.fileId, before.fileId);
    EXPECT_EQ(after.modifiedTimeNs, before.modifiedTimeNs);
    EXPECT_EQ(after.changeTimeNs, before.changeTimeNs);
    EXPECT_EQ(backupAfter.fileId, backupBefore.fileId);
    EXPECT_EQ(backupAfter.changeTimeNs, backupBefore.changeTimeNs);
    EXPECT_EQ(ReadFileBytes(BackupPathFor(destination)), "{\"a\": 1}\n");
    EXPECT_EQ(FolderEntryNames(dir.path()), (std::set<std::string>{"settings.json", "settings.json.bak"}));
}

TEST(AtomicFile, CommitKeepsThePreviousVersionAsTheBackup) {
    TempDir dir;
    const fs::path destination = dir / "doc.txt";
    EXPECT_TRUE(CommitTextFile(destination, "one"));
    EXPECT_FALSE(fs::exists(BackupPathFor(destination)));
    EXPECT_TRUE(CommitTextFile(destination, "two"));
    EXPECT_EQ(ReadFileBytes(BackupPathFor(destination)), "one");
    EXPECT_TRUE(CommitTextFile(destination, ""));
    EXPECT_EQ(ReadFileBytes(destination), "");
    EXPECT_EQ(ReadFileBytes(BackupPathFor(destination)), "two");
    EXPECT_EQ(FolderEntryNames(dir.path()), (std::set<std::string>{"doc.txt", "doc.txt.bak"}));
}

TEST(AtomicFile, ACommitWhoseBackupCannotBeWrittenLeavesTheDestinationAlone) {
    TempDir dir;
    const fs::path destination = dir / "doc.txt";
    WriteFileBytes(destination, "old");
    WriteFileBytes(dir / "blocker", "a file where a folder is needed");
    const fs::path staged = dir / "staged.txt";
    WriteFileBytes(staged, "new");
    EXPECT_FALSE(CommitFile(staged, destination, dir / "blocker" / "doc.txt.bak"));
    EXPECT_EQ(ReadFileBytes(destination), "old");
    EXPECT_FALSE(fs::exists(staged));
}

TEST(AtomicFile, CommitOfAMissingStagedFileFails) {
    TempDir dir;
    WriteFileBytes(dir / "doc.txt", "old");
    EXPECT_FALSE(CommitFile(dir / "missing", dir / "doc.txt", dir / "doc.txt.bak"));
    EXPECT_EQ(ReadFileBytes(dir / "doc.txt"), "old");
    EXPECT_FALSE(fs::exists(dir / "doc.txt.bak"));
}

TEST(AtomicFile, RestoreCopiesTheBackupBackAndKeepsIt) {
    TempDir dir;
    WriteFileBytes(dir / "doc.txt", "broken");
    WriteFileBytes(dir / "doc.txt.bak", "good");
    EXPECT_TRUE(RestoreFile(dir / "doc.txt.bak", dir / "doc.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "doc.txt"), "good");
    EXPECT_EQ(ReadFileBytes(dir / "doc.txt.bak"), "good");
    EXPECT_FALSE(RestoreFile(dir / "missing", dir / "doc.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "doc.txt"), "good");
    EXPECT_EQ(FolderEntryNames(dir.path()), (std::set<std::string>{"doc.txt", "doc.txt.bak"}));
}

TEST(AtomicFile, DurableCopiesReplaceWholeFilesAndCreateFolders) {
    TempDir dir;
    const std::string big(300000, 'b');
    WriteFileBytes(dir / "source", big);
    WriteFileBytes(dir / "target", "old");
    EXPECT_TRUE(CopyFileDurable(dir / "source", dir / "target"));
    EXPECT_EQ(ReadFileBytes(dir / "target"), big);
    EXPECT_TRUE(CopyFileDurable(dir / "source", dir / "new" / "deeper" / "target"));
    EXPECT_EQ(ReadFileBytes(dir / "new" / "deeper" / "target"), big);
    EXPECT_FALSE(CopyFileDurable(dir / "missing", dir / "target"));
    EXPECT_EQ(ReadFileBytes(dir / "target"), big);
    EXPECT_TRUE(CopyFileAtomically(dir / "source", dir / "atomic"));
    EXPECT_EQ(ReadFileBytes(dir / "atomic"), big);
    EXPECT_FALSE(CopyFileAtomically(dir / "missing", dir / "atomic"));
    EXPECT_EQ(FolderEntryNames(dir.path()), (std::set<std::string>{"source", "target", "new", "atomic"}));
}

TEST(AtomicFile, MoveFileNoReplaceNeverOverwrites) {
    TempDir dir;
    WriteFileBytes(dir / "a", "A");
    WriteFileBytes(dir / "b", "B");
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_FALSE(MoveFileNoReplace(dir / "a", dir / "b", &error));
    EXPECT_EQ(error, std::error_code(EEXIST, std::generic_category()));
    EXPECT_EQ(ReadFileBytes(dir / "b"), "B");
    EXPECT_TRUE(MoveFileNoReplace(dir / "a", dir / "c", &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFileBytes(dir / "c"), "A");
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_FALSE(MoveFileNoReplace(dir / "missing", dir / "d"));
}

TEST(AtomicFile, NativeReplaceMovesTheSourceIntoPlace) {
    TempDir dir;
    WriteFileBytes(dir / "src", "new");
    WriteFileBytes(dir / "dst", "old");
    EXPECT_TRUE(NativeReplaceFile(dir / "src", dir / "dst"));
    EXPECT_EQ(ReadFileBytes(dir / "dst"), "new");
    EXPECT_FALSE(fs::exists(dir / "src"));
    WriteFileBytes(dir / "src2", "moved");
    EXPECT_TRUE(NativeReplaceFile(dir / "src2", dir / "fresh"));
    EXPECT_EQ(ReadFileBytes(dir / "fresh"), "moved");
    EXPECT_FALSE(NativeReplaceFile(dir / "missing", dir / "dst"));
    EXPECT_EQ(FolderEntryNames(dir.path()), (std::set<std::string>{"dst", "fresh"}));
}

TEST(AtomicFile, NativeReplaceOfAFileAlreadyAtTheStagingNameWorks) {
    TempDir dir;
    const fs::path destination = dir / "doc.json";
    const fs::path staging = StagingPathFor(destination);
    WriteFileBytes(staging, "staged");
    EXPECT_TRUE(NativeReplaceFile(staging, destination));
    EXPECT_EQ(ReadFileBytes(destination), "staged");
    EXPECT_EQ(FolderEntryNames(dir.path()), std::set<std::string>{"doc.json"});
}

TEST(AtomicFile, SandboxedStagingOnAnotherVolumeStillReachesTheDestination) {
    TempDir dir;
    std::string pattern = "/dev/shm/kvr-test-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !::mkdtemp(pattern.data())) GTEST_SKIP() << "no /dev/shm";
    const fs::path otherVolume = pattern;
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{otherVolume};
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(dir.path().c_str(), &a), 0);
    ASSERT_EQ(::stat(otherVolume.c_str(), &b), 0);
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the same volume as the test folder";

    ScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", "com.example.kvr");
    ScopedEnv tmp("TMPDIR", otherVolume.string());
    ScopedEnv data("VYNTREL_DATA_DIR", (dir / "data").string());
    const fs::path destination = dir / "doc.json";
    ASSERT_EQ(StagingPathFor(destination).parent_path(), otherVolume / "Vyntrel");
    EXPECT_TRUE(CreateFileAtomically(destination, Writes("first")));
    EXPECT_EQ(ReadFileBytes(destination), "first");
    EXPECT_TRUE(CommitTextFile(destination, "second"));
    EXPECT_EQ(ReadFileBytes(destination), "second");
    EXPECT_EQ(ReadFileBytes(BackupPathFor(destination)), "first");
    EXPECT_EQ(BackupPathFor(destination).parent_path(), dir / "data");
    EXPECT_TRUE(fs::is_empty(otherVolume / "Vyntrel"));
}

TEST(AtomicFile, FlushesAnswerForWhatExists) {
    TempDir dir;
    WriteFileBytes(dir / "f", "x");
    EXPECT_TRUE(FlushFile(dir / "f"));
    EXPECT_FALSE(FlushFile(dir / "missing"));
    EXPECT_TRUE(FlushDirectoryChanges(dir.path()));
    EXPECT_FALSE(FlushDirectoryChanges(dir / "f"));
    EXPECT_FALSE(FlushDirectoryChanges(dir / "missing"));
}

}  // namespace
}  // namespace vy::platform
