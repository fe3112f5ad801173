#include "editor/media/VideoFrame.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kvr::media::VideoFrame;
using kvr::media::VideoFrameStorage;
using kvr::media::VideoSurfaceFormat;
using kvr::project::ColorMatrix;

VideoFrame CpuFrame() {
    VideoFrame frame;
    frame.pts = 1000;
    frame.duration = 40;
    frame.width = 2;
    frame.height = 1;
    frame.storage = VideoFrameStorage::Cpu;
    frame.format = VideoSurfaceFormat::Rgb32;
    frame.pixels = std::make_shared<const std::vector<uint8_t>>(8, 7);
    frame.rowBytes = 8;
    frame.keepAlive = std::make_shared<int>(1);
    frame.gpuSurface.owners[2] = std::make_shared<int>(2);
    frame.color.matrix = ColorMatrix::Rgb;
    return frame;
}

TEST(VideoFrame, ANewFrameIsEmptyNativeWithAutoColour) {
    const VideoFrame frame;
    EXPECT_EQ(frame.storage, VideoFrameStorage::Cpu);
    EXPECT_EQ(frame.format, VideoSurfaceFormat::Native);
    EXPECT_EQ(frame.pixels, nullptr);
    EXPECT_EQ(frame.nativeHandle, nullptr);
    EXPECT_TRUE(frame.gpuSurface.Empty());
    EXPECT_EQ(frame.color, kvr::project::ColorInfo{});
    EXPECT_EQ(frame.color.bitDepth, 8);
}

TEST(VideoFrame, CopiesShareThePicturesOwnersAndReleaseThemWhenDestroyed) {
    const VideoFrame frame = CpuFrame();
    {
        const VideoFrame copy = frame;
        EXPECT_EQ(frame.pixels.use_count(), 2);
        EXPECT_EQ(frame.keepAlive.use_count(), 2);
        EXPECT_EQ(frame.gpuSurface.owners[2].use_count(), 2);
        EXPECT_EQ(copy.pixels.get(), frame.pixels.get());
        VideoFrame assigned;
        assigned = copy;
        EXPECT_EQ(frame.pixels.use_count(), 3);
    }
    EXPECT_EQ(frame.pixels.use_count(), 1);
    EXPECT_EQ(frame.keepAlive.use_count(), 1);
    EXPECT_EQ(frame.gpuSurface.owners[2].use_count(), 1);
}

TEST(VideoFrame, MovingEmptiesTheSharedMembersButKeepsThePlainOnes) {
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        VideoFrame source = CpuFrame();
        const auto* bytes = source.pixels.get();
        VideoFrame target = assign ? VideoFrame() : VideoFrame(std::move(source));
        if (assign) target = std::move(source);
        EXPECT_EQ(target.pixels.get(), bytes);
        EXPECT_EQ(target.pixels.use_count(), 1);
        EXPECT_EQ(source.pixels, nullptr);
        EXPECT_EQ(source.keepAlive, nullptr);
        EXPECT_TRUE(source.gpuSurface.Empty());
        EXPECT_EQ(source.pts, 1000);
        EXPECT_EQ(source.width, 2);
        EXPECT_EQ(source.color.matrix, ColorMatrix::Rgb);
    }
}

TEST(VideoFrame, ADevicePictureStaysAliveWhileAnyCopyHoldsIt) {
    auto surface = std::make_shared<std::vector<uint8_t>>(4, 9);
    std::weak_ptr<std::vector<uint8_t>> watch = surface;
    VideoFrame frame;
    frame.storage = VideoFrameStorage::Gpu;
    frame.nativeHandle = surface.get();
    frame.keepAlive = std::move(surface);
    VideoFrame copy = frame;
    // Another thread drops the original while this one keeps the copy.
    std::thread([moved = std::move(frame)]() mutable { moved = VideoFrame(); }).join();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(static_cast<std::vector<uint8_t>*>(copy.nativeHandle)->at(0), 9);
    copy = VideoFrame();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
