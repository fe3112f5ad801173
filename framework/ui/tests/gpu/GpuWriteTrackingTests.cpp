#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "testing/GpuContext.h"
#include "testing/ThreadSync.h"
#include "testing/Wait.h"

namespace vy::ui {
namespace {

namespace vk = vy::gpu::vk;

class GpuWriteTrackingTest : public kvr::testing::GpuTest {
protected:
    std::shared_ptr<vk::Texture> MakeTexture() {
        auto texture = vk::Texture::Create(context_, {vk::Format::Bgra8, kSize, kSize}, nullptr);
        EXPECT_TRUE(texture);
        return texture;
    }
    std::shared_ptr<vk::CommandBuffer> Writer(vk::Texture& texture, uint8_t value) {
        auto commands = queue_.MakeCommandBuffer(nullptr);
        const std::vector<uint8_t> pixels(kSize * kSize * 4, value);
        EXPECT_TRUE(commands->Upload(texture, pixels.data(), 0, nullptr));
        return commands;
    }
    // Copies the texture into a fresh one and reads that back, all in the reader's command buffer.
    std::vector<uint8_t> ReadThroughCopy(vk::Texture& texture,
                                         const std::shared_ptr<vk::CommandBuffer>& reader) {
        auto copy = vk::Texture::Create(context_, {vk::Format::Bgra8, kSize, kSize}, nullptr);
        EXPECT_TRUE(reader->CopyTexture(texture, *copy, nullptr));
        auto buffer = reader->ReadBack(*copy, 0, nullptr);
        EXPECT_TRUE(reader->Commit(nullptr));
        reader->WaitUntilCompleted();
        const auto* bytes = static_cast<const uint8_t*>(buffer->Data());
        return std::vector<uint8_t>(bytes, bytes + buffer->Size());
    }
    static bool AllEqual(const std::vector<uint8_t>& bytes, uint8_t value) {
        for (uint8_t b : bytes) {
            if (b != value) return false;
        }
        return !bytes.empty();
    }

    static constexpr int kSize = 8;
    vk::Queue queue_{kvr::testing::SharedGpuContext(nullptr)};
};

TEST_F(GpuWriteTrackingTest, PublishingWithoutACommandBufferIsRefusedAndKeepsTheRecord) {
    auto texture = MakeTexture();
    auto first = Writer(*texture, 1);
    auto owner = std::make_shared<int>(0);
    EXPECT_TRUE(PublishMetalGpuWrite(texture.get(), first.get(), owner));
    EXPECT_FALSE(PublishMetalGpuWrite(texture.get(), nullptr, owner));
    EXPECT_FALSE(PublishMetalGpuWrite(nullptr, first.get(), owner));
    const auto record = detail::GpuWriteRecordOfForTests(texture.get());
    EXPECT_TRUE(record.present && record.published);
    EXPECT_EQ(record.point, first->Point().state().get());
    ASSERT_TRUE(first->Commit(nullptr));
    NoteMetalGpuWrite(texture.get(), nullptr);
}

TEST_F(GpuWriteTrackingTest, ReadsOfAnUnwrittenTextureAddAHandlerOnlyForTheCallersKeepAlive) {
    struct Case {
        const char* label;
        bool keepAlive;
        size_t handlers;
    };
    const Case cases[] = {{"no keep-alive", false, 0}, {"caller's keep-alive", true, 1}};
    for (const Case& c : cases) {
        auto texture = MakeTexture();
        auto reader = queue_.MakeCommandBuffer(nullptr);
        EncodeMetalGpuRead(texture.get(), reader.get(), c.keepAlive ? std::make_shared<int>(1) : nullptr);
        EXPECT_EQ(reader->WaitCountForTesting(), 0u) << c.label;
        EXPECT_EQ(reader->HandlerCountForTesting(), c.handlers) << c.label;
        ASSERT_TRUE(reader->Commit(nullptr));
    }
}

TEST_F(GpuWriteTrackingTest, AReadAfterTheOwnerIsGoneWaitsButHoldsNothing) {
    auto texture = MakeTexture();
    auto writer = Writer(*texture, 2);
    auto owner = std::make_shared<int>(0);
    ASSERT_TRUE(PublishMetalGpuWrite(texture.get(), writer.get(), owner));
    owner.reset();
    auto reader = queue_.MakeCommandBuffer(nullptr);
    EncodeMetalGpuRead(texture.get(), reader.get(), nullptr);
    EXPECT_EQ(reader->WaitCountForTesting(), 1u);
    EXPECT_EQ(reader->HandlerCountForTesting(), 0u);
    ASSERT_TRUE(writer->Commit(nullptr));
    EXPECT_TRUE(AllEqual(ReadThroughCopy(*texture, reader), 2));
}

TEST_F(GpuWriteTrackingTest, ASecondPublishReplacesTheFirst) {
    auto texture = MakeTexture();
    auto first = Writer(*texture, 3);
    auto second = Writer(*texture, 4);
    auto owner = std::make_shared<int>(0);
    const size_t before = detail::GpuWriteRecordCountForTests();
    ASSERT_TRUE(PublishMetalGpuWrite(texture.get(), first.get(), owner));
    ASSERT_TRUE(PublishMetalGpuWrite(texture.get(), second.get(), owner));
    EXPECT_LE(detail::GpuWriteRecordCountForTests(), before + 1);
    EXPECT_EQ(detail::GpuWriteRecordOfForTests(texture.get()).point, second->Point().state().get());
    ASSERT_TRUE(first->Commit(nullptr));
    ASSERT_TRUE(second->Commit(nullptr));
    AwaitMetalGpuWrite(texture.get());
    EXPECT_EQ(second->Status(), vk::CommandStatus::Completed);
    NoteMetalGpuWrite(texture.get(), nullptr);
}

TEST_F(GpuWriteTrackingTest, ANoteWithoutACommandBufferForgetsTheWrite) {
    auto texture = MakeTexture();
    auto writer = Writer(*texture, 5);
    NoteMetalGpuWrite(texture.get(), writer.get());
    const auto noted = detail::GpuWriteRecordOfForTests(texture.get());
    EXPECT_TRUE(noted.present);
    EXPECT_FALSE(noted.published);
    // A noted write orders CPU readers only.
    auto reader = queue_.MakeCommandBuffer(nullptr);
    EncodeMetalGpuRead(texture.get(), reader.get(), nullptr);
    EXPECT_EQ(reader->WaitCountForTesting(), 0u);
    ASSERT_TRUE(reader->Commit(nullptr));

    NoteMetalGpuWrite(texture.get(), nullptr);
    EXPECT_FALSE(detail::GpuWriteRecordOfForTests(texture.get()).present);
    // With no record the wait returns although the writer was never committed.
    AwaitMetalGpuWrite(texture.get());
    EXPECT_EQ(writer->Status(), vk::CommandStatus::NotCommitted);
}

TEST_F(GpuWriteTrackingTest, FinishedWritesSurvivePruningWhileTheirOwnerLives) {
    auto texture = MakeTexture();
    auto other = MakeTexture();
    auto owner = std::make_shared<int>(0);
    {
        auto writer = Writer(*texture, 6);
        ASSERT_TRUE(PublishMetalGpuWrite(texture.get(), writer.get(), owner));
        ASSERT_TRUE(writer->Commit(nullptr));
    }
    AwaitMetalGpuWrite(texture.get());
    auto unrelated = queue_.MakeCommandBuffer(nullptr);
    NoteMetalGpuWrite(other.get(), unrelated.get());
    EXPECT_TRUE(detail::GpuWriteRecordOfForTests(texture.get()).present);
    owner.reset();
    NoteMetalGpuWrite(other.get(), unrelated.get());
    EXPECT_FALSE(detail::GpuWriteRecordOfForTests(texture.get()).present);
    ASSERT_TRUE(unrelated->Commit(nullptr));
    NoteMetalGpuWrite(other.get(), nullptr);
}

TEST_F(GpuWriteTrackingTest, AReaderOnAnotherThreadSeesThePublishedWrite) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto texture = MakeTexture();
        const uint8_t value = static_cast<uint8_t>(10 + round);
        kvr::testing::Gate published;
        std::thread writing([&] {
            auto writer = Writer(*texture, value);
            auto owner = std::make_shared<int>(0);
            EXPECT_TRUE(PublishMetalGpuWrite(texture.get(), writer.get(), owner));
            EXPECT_TRUE(writer->Commit(nullptr));
            published.Open();
        });
        std::thread reading([&] {
            ASSERT_TRUE(published.Wait());
            vk::Queue queue(context_);
            auto reader = queue.MakeCommandBuffer(nullptr);
            EncodeMetalGpuRead(texture.get(), reader.get(), nullptr);
            EXPECT_TRUE(AllEqual(ReadThroughCopy(*texture, reader), value));
        });
        writing.join();
        reading.join();
    }
}

TEST_F(GpuWriteTrackingTest, AReaderCommittedBeforeItsWriterKeepsTheOwnerAliveUntilItCompletes) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto texture = MakeTexture();
        const uint8_t value = static_cast<uint8_t>(50 + round);
        auto writer = Writer(*texture, value);
        auto owner = std::make_shared<int>(0);
        std::weak_ptr<int> watched = owner;
        ASSERT_TRUE(PublishMetalGpuWrite(texture.get(), writer.get(), owner));
        kvr::testing::Gate readerCommitted;
        std::vector<uint8_t> seen;
        std::thread reading([&] {
            vk::Queue queue(context_);
            auto reader = queue.MakeCommandBuffer(nullptr);
            EncodeMetalGpuRead(texture.get(), reader.get(), nullptr);
            auto copy = vk::Texture::Create(context_, {vk::Format::Bgra8, kSize, kSize}, nullptr);
            EXPECT_TRUE(reader->CopyTexture(*texture, *copy, nullptr));
            auto buffer = reader->ReadBack(*copy, 0, nullptr);
            EXPECT_TRUE(reader->Commit(nullptr));
            readerCommitted.Open();
            reader->WaitUntilCompleted();
            const auto* bytes = static_cast<const uint8_t*>(buffer->Data());
            seen.assign(bytes, bytes + buffer->Size());
        });
        ASSERT_TRUE(readerCommitted.Wait());
        // The writer's owner goes first; the reader that found it holds it until it completes.
        owner.reset();
        EXPECT_FALSE(watched.expired());
        ASSERT_TRUE(writer->Commit(nullptr));
        reading.join();
        EXPECT_TRUE(AllEqual(seen, value));
        EXPECT_TRUE(kvr::testing::WaitUntil([&] { return watched.expired(); }));
    }
}

}  // namespace
}  // namespace vy::ui
