#include "framework/platform/AsyncFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "framework/platform/AtomicFile.h"
#include "testing/TempDir.h"
#include "testing/ThreadSync.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::Gate;
using kvr::testing::ReadFileBytes;
using kvr::testing::TempDir;
using vy::platform::AsyncJsonWriter;
using vy::platform::AsyncTextWriter;
using vy::platform::Json;

Json Document(int value) {
    Json object = Json::MakeObject();
    object.Set("value", value);
    return object;
}

std::string DocumentText(int value) {
    return Document(value).Write(2);
}

// Holds the JSON writer inside its first commit until released, so the test can queue behind it.
class HeldFirstCommit {
public:
    HeldFirstCommit() {
        vy::platform::SetCommitStepHookForTesting([this](vy::platform::CommitStep step) {
            if (step != vy::platform::CommitStep::StagedFileWritten || held_.exchange(true)) return;
            entered_.Open();
            release_.Wait();
        });
    }
    ~HeldFirstCommit() {
        release_.Open();
        vy::platform::SetCommitStepHookForTesting({});
    }
    bool WaitUntilHeld() { return entered_.Wait(); }
    void Release() { release_.Open(); }

private:
    std::atomic<bool> held_{false};
    Gate entered_;
    Gate release_;
};

TEST(AsyncJsonWriter, WritesOfOnePathQueuedBehindABusyWriterCoalesceIntoTheNewest) {
    TempDir dir;
    HeldFirstCommit hold;
    AsyncJsonWriter writer;
    ASSERT_TRUE(writer.Write(dir / "other.json", Document(0)));
    ASSERT_TRUE(hold.WaitUntilHeld());
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(writer.Write(dir / "settings.json", Document(i)));
    EXPECT_EQ(writer.PendingSize(), 1u);
    hold.Release();
    writer.Flush();
    EXPECT_EQ(writer.PendingSize(), 0u);
    EXPECT_EQ(ReadFileBytes(dir / "settings.json"), DocumentText(3));
    const auto completed = writer.TakeCompleted();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0].path, dir / "other.json");
    EXPECT_EQ(completed[1].path, dir / "settings.json");
    EXPECT_TRUE(completed[0].ok && completed[1].ok);
    EXPECT_TRUE(writer.TakeCompleted().empty());
}

TEST(AsyncJsonWriter, AWriteToAPathBeingWrittenQueuesASecondJob) {
    TempDir dir;
    HeldFirstCommit hold;
    AsyncJsonWriter writer;
    ASSERT_TRUE(writer.Write(dir / "a.json", Document(1)));
    ASSERT_TRUE(hold.WaitUntilHeld());
    ASSERT_TRUE(writer.Write(dir / "a.json", Document(2)));
    EXPECT_EQ(writer.PendingSize(), 1u);
    hold.Release();
    writer.Flush();
    const auto completed = writer.TakeCompleted();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(ReadFileBytes(dir / "a.json"), DocumentText(2));
    // The first version became the backup of the second.
    EXPECT_EQ(ReadFileBytes(dir / "a.json.bak"), DocumentText(1));
}

TEST(AsyncJsonWriter, TheQueueHolds256WritesAndStillAcceptsQueuedPaths) {
    TempDir dir;
    HeldFirstCommit hold;
    AsyncJsonWriter writer;
    ASSERT_TRUE(writer.Write(dir / "busy.json", Document(0)));
    ASSERT_TRUE(hold.WaitUntilHeld());
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(writer.Write(dir / ("f" + std::to_string(i) + ".json"), Document(i)));
    }
    EXPECT_EQ(writer.PendingSize(), 256u);
    EXPECT_FALSE(writer.Write(dir / "one-too-many.json", Document(1)));
    EXPECT_TRUE(writer.Write(dir / "f7.json", Document(700)));
    EXPECT_EQ(writer.PendingSize(), 256u);
    hold.Release();
    writer.Flush();
    EXPECT_EQ(writer.TakeCompleted().size(), 257u);
    EXPECT_EQ(ReadFileBytes(dir / "f7.json"), DocumentText(700));
    EXPECT_FALSE(fs::exists(dir / "one-too-many.json"));
}

TEST(AsyncJsonWriter, AnEmptyPathIsRefused) {
    AsyncJsonWriter writer;
    EXPECT_FALSE(writer.Write({}, Document(1)));
    EXPECT_EQ(writer.PendingSize(), 0u);
    writer.Flush();
    EXPECT_TRUE(writer.TakeCompleted().empty());
}

TEST(AsyncJsonWriter, FlushWaitsForTheLastDocumentAndReturnsAtOnceWhenIdle) {
    TempDir dir;
    AsyncJsonWriter writer;
    writer.Flush();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(writer.Write(dir / ("d" + std::to_string(i) + ".json"), Document(i)));
    writer.Flush();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ReadFileBytes(dir / ("d" + std::to_string(i) + ".json")), DocumentText(i));
}

TEST(AsyncJsonWriter, AFailedWriteIsReportedAsCompletedWithoutSuccess) {
    TempDir dir;
    kvr::testing::WriteFileBytes(dir / "file", "x");
    AsyncJsonWriter writer;
    ASSERT_TRUE(writer.Write(dir / "file" / "below.json", Document(1)));
    writer.Flush();
    const auto completed = writer.TakeCompleted();
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_FALSE(completed[0].ok);
}

TEST(AsyncJsonWriter, DestroyingTheWriterWritesEverythingQueued) {
    TempDir dir;
    {
        HeldFirstCommit hold;
        AsyncJsonWriter writer;
        ASSERT_TRUE(writer.Write(dir / "first.json", Document(0)));
        ASSERT_TRUE(hold.WaitUntilHeld());
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(writer.Write(dir / ("q" + std::to_string(i) + ".json"), Document(i)));
        hold.Release();
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ReadFileBytes(dir / ("q" + std::to_string(i) + ".json")), DocumentText(i));
}

TEST(AsyncTextWriter, CreatesMissingFoldersAndCallsBackAfterEveryFileFailedOrNot) {
    TempDir dir;
    kvr::testing::WriteFileBytes(dir / "blocker", "x");
    kvr::testing::Tally calls;
    AsyncTextWriter writer;
    writer.SetCompletionCallback([&] { calls.Add(); });
    ASSERT_TRUE(writer.Write(dir / "new" / "deeper" / "notes.txt", std::string("line\r\n\0bytes", 13)));
    ASSERT_TRUE(writer.Write(dir / "blocker" / "inside" / "notes.txt", "never"));
    ASSERT_TRUE(calls.WaitFor(2));
    const auto completed = writer.TakeCompleted();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_TRUE(completed[0].ok);
    EXPECT_FALSE(completed[1].ok);
    EXPECT_EQ(ReadFileBytes(dir / "new" / "deeper" / "notes.txt"), std::string("line\r\n\0bytes", 13));
}

TEST(AsyncTextWriter, WritesQueuedBehindABusyWriterCoalesceAndAreAllWrittenOnDestruction) {
    TempDir dir;
    Gate entered;
    Gate release;
    std::atomic<int> calls{0};
    {
        AsyncTextWriter writer;
        writer.SetCompletionCallback([&] {
            if (calls.fetch_add(1) == 0) {
                entered.Open();
                release.Wait();
            }
        });
        EXPECT_FALSE(writer.Write({}, "x"));
        ASSERT_TRUE(writer.Write(dir / "first.txt", "1"));
        ASSERT_TRUE(entered.Wait());
        EXPECT_TRUE(writer.Write(dir / "log.txt", "a"));
        EXPECT_TRUE(writer.Write(dir / "other.txt", "o"));
        EXPECT_TRUE(writer.Write(dir / "log.txt", "b"));
        EXPECT_TRUE(writer.Write(dir / "log.txt", "c"));
        release.Open();
    }
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(ReadFileBytes(dir / "first.txt"), "1");
    EXPECT_EQ(ReadFileBytes(dir / "log.txt"), "c");
    EXPECT_EQ(ReadFileBytes(dir / "other.txt"), "o");
}

}  // namespace
