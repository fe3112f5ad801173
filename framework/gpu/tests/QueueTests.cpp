#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "testing/GpuContext.h"
#include "testing/ThreadSync.h"

namespace vy::gpu::vk {
namespace {

class QueueTest : public kvr::testing::GpuTest {
protected:
    std::shared_ptr<Buffer> Filled(uint32_t value) {
        auto buffer = Buffer::Create(context_, kBytes, nullptr);
        auto* words = static_cast<uint32_t*>(buffer->Data());
        for (int64_t i = 0; i < kBytes / 4; ++i) words[i] = value + static_cast<uint32_t>(i);
        return buffer;
    }
    static bool Holds(const Buffer& buffer, uint32_t value) {
        const auto* words = static_cast<const uint32_t*>(buffer.Data());
        for (int64_t i = 0; i < kBytes / 4; ++i) {
            if (words[i] != value + static_cast<uint32_t>(i)) return false;
        }
        return true;
    }
    // A writer copies source into middle; a reader that waits for it copies middle into destination.
    std::shared_ptr<CommandBuffer> Copy(Buffer& from, Buffer& to) {
        auto commands = queue_.MakeCommandBuffer(nullptr);
        EXPECT_TRUE(commands->CopyBuffer(from, to, kBytes, nullptr));
        return commands;
    }

    static constexpr int64_t kBytes = 64 * 1024;
    Queue queue_{kvr::testing::SharedGpuContext(nullptr)};
};

TEST_F(QueueTest, HandlersRunOnceAfterTheWorkCompleted) {
    auto source = Filled(5);
    auto destination = Filled(0);
    auto commands = Copy(*source, *destination);
    kvr::testing::Tally ran;
    commands->AddCompletedHandler([&] { ran.Add(); });
    EXPECT_EQ(commands->Status(), CommandStatus::NotCommitted);
    ASSERT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    EXPECT_EQ(commands->Status(), CommandStatus::Completed);
    EXPECT_TRUE(Holds(*destination, 5));
    EXPECT_TRUE(ran.WaitFor(1));
    std::string error;
    EXPECT_FALSE(commands->Commit(&error));
    EXPECT_EQ(error, "This command buffer was already committed.");
    EXPECT_EQ(ran.Value(), 1);
}

TEST_F(QueueTest, AReaderCommittedBeforeItsWriterWaitsWithoutHoldingUpTheQueue) {
    auto source = Filled(100);
    auto middle = Filled(0);
    auto destination = Filled(0);
    auto writer = Copy(*source, *middle);
    auto reader = Copy(*middle, *destination);
    reader->AddWait(writer->Point());
    ASSERT_TRUE(reader->Commit(nullptr));
    EXPECT_EQ(reader->Status(), CommandStatus::Committed);

    // Work committed after the parked reader still runs.
    auto other = Filled(7);
    auto otherDestination = Filled(0);
    auto unrelated = Copy(*other, *otherDestination);
    ASSERT_TRUE(unrelated->Commit(nullptr));
    unrelated->WaitUntilCompleted();
    EXPECT_TRUE(Holds(*otherDestination, 7));
    EXPECT_FALSE(reader->Point().Finished());

    ASSERT_TRUE(writer->Commit(nullptr));
    reader->WaitUntilCompleted();
    EXPECT_EQ(reader->Status(), CommandStatus::Completed);
    EXPECT_TRUE(Holds(*destination, 100));
}

TEST_F(QueueTest, ReadersOnOtherThreadsSeeTheirWritersWhicheverCommitsFirst) {
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        auto source = Filled(1000u * static_cast<uint32_t>(round));
        auto middle = Filled(0);
        auto destination = Filled(0);
        auto writer = Copy(*source, *middle);
        const CompletionPoint written = writer->Point();
        kvr::testing::Gate readerCommitted;
        // Even rounds force the reader to commit first; odd rounds let the two threads race.
        const bool readerFirst = round % 2 == 0;
        std::thread writing([&] {
            if (readerFirst) readerCommitted.Wait();
            EXPECT_TRUE(writer->Commit(nullptr));
        });
        std::thread reading([&] {
            Queue queue(context_);
            auto reader = queue.MakeCommandBuffer(nullptr);
            reader->AddWait(written);
            EXPECT_TRUE(reader->CopyBuffer(*middle, *destination, kBytes, nullptr));
            EXPECT_TRUE(reader->Commit(nullptr));
            readerCommitted.Open();
            reader->WaitUntilCompleted();
            EXPECT_EQ(reader->Status(), CommandStatus::Completed);
        });
        writing.join();
        reading.join();
        EXPECT_TRUE(Holds(*destination, 1000u * static_cast<uint32_t>(round)));
    }
}

TEST_F(QueueTest, DroppingAnUncommittedWriterFinishesItsPointWithAnErrorAndFreesItsReaders) {
    auto source = Filled(3);
    auto middle = Filled(0);
    auto destination = Filled(0);
    auto writer = Copy(*source, *middle);
    kvr::testing::Tally writerHandlers;
    writer->AddCompletedHandler([&] { writerHandlers.Add(); });
    const CompletionPoint written = writer->Point();
    auto reader = Copy(*middle, *destination);
    reader->AddWait(written);
    ASSERT_TRUE(reader->Commit(nullptr));
    EXPECT_FALSE(written.Finished());

    writer.reset();
    EXPECT_TRUE(written.Finished());
    EXPECT_TRUE(written.Failed());
    EXPECT_EQ(writerHandlers.Value(), 1);
    reader->WaitUntilCompleted();
    EXPECT_EQ(reader->Status(), CommandStatus::Completed);
}

TEST_F(QueueTest, RefusedCommandsLeaveTheCommandBufferUsable) {
    auto small = Buffer::Create(context_, 16, nullptr);
    auto commands = queue_.MakeCommandBuffer(nullptr);
    std::string error;
    EXPECT_FALSE(commands->CopyBuffer(*small, *small, 17, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Buffer::Create(context_, 0, &error));
    ASSERT_TRUE(commands->Commit(&error));
    commands->WaitUntilCompleted();
    EXPECT_EQ(commands->Status(), CommandStatus::Completed);
}

}  // namespace
}  // namespace vy::gpu::vk
