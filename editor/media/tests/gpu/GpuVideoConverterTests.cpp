#include "editor/media/GpuVideoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "editor/media/FrameCache.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GraphicsDeviceTest.h"

namespace {

namespace vk = vy::gpu::vk;
using kvr::media::GpuVideoConverter;
using kvr::media::VideoFrame;
using kvr::project::ColorMatrix;
using kvr::project::ColorRange;

// A BGRA picture whose bytes tell pixels and pictures apart; rows stride bytes apart.
VideoFrame CpuPicture(int width, int height, std::uint32_t stride, int seed) {
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.format = kvr::media::VideoSurfaceFormat::Rgb32;
    frame.rowBytes = stride;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<size_t>(stride) * height);
    for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<std::uint8_t>(i * 13 + seed * 71);
    frame.pixels = std::move(pixels);
    return frame;
}

// The picture's rows without their padding.
std::vector<std::uint8_t> Tight(const VideoFrame& frame) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = frame.pixels->data() + static_cast<size_t>(y) * frame.rowBytes;
        rows.insert(rows.end(), row, row + frame.width * 4);
    }
    return rows;
}

vk::Texture& TextureOf(const VideoFrame& frame) {
    return *static_cast<vk::Texture*>(frame.nativeHandle);
}

class GpuVideoConverterTest : public kvr::testing::GraphicsDeviceTest {
protected:
    void SetUp() override {
        GraphicsDeviceTest::SetUp();
        if (IsSkipped()) return;
        converter_.Configure(device_);
    }
    std::vector<std::uint8_t> Read(const VideoFrame& frame) {
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(device_->ReadBgra8(frame.nativeHandle, frame.width, frame.height, &out));
        return out;
    }
    GpuVideoConverter converter_;
};

TEST_F(GpuVideoConverterTest, UploadsCpuPicturesWhateverTheirRowStride) {
    struct Case {
        const char* label;
        int width, height;
        std::uint32_t stride;
    };
    for (const Case& c : {Case{"tight", 16, 9, 64}, Case{"padded", 17, 9, 17 * 4 + 12},
                          Case{"stride not whole pixels", 17, 5, 17 * 4 + 3}, Case{"one pixel", 1, 1, 4}}) {
        SCOPED_TRACE(c.label);
        const VideoFrame picture = CpuPicture(c.width, c.height, c.stride, 1);
        const auto converted = converter_.Convert(picture, false);
        ASSERT_TRUE(converted) << converter_.LastError();
        EXPECT_EQ(converted->storage, kvr::media::VideoFrameStorage::Gpu);
        EXPECT_EQ(converted->format, kvr::media::VideoSurfaceFormat::Rgb32);
        EXPECT_FALSE(converted->pixels);
        EXPECT_EQ(converted->rowBytes, 0u);
        EXPECT_EQ(TextureOf(*converted).MipLevels(), 1);
        EXPECT_EQ(Read(*converted), Tight(picture));
    }
}

TEST_F(GpuVideoConverterTest, RefusesMalformedFramesBeforeAnyGpuWork) {
    struct Case {
        const char* label;
        VideoFrame frame;
    };
    VideoFrame shortBuffer = CpuPicture(8, 4, 32, 0);
    shortBuffer.pixels = std::make_shared<std::vector<std::uint8_t>>(32 * 4 - 1);
    VideoFrame noPixels = CpuPicture(8, 4, 32, 0);
    noPixels.pixels.reset();
    VideoFrame empty = CpuPicture(8, 4, 32, 0);
    empty.width = 0;
    VideoFrame native = CpuPicture(8, 4, 32, 0);
    native.format = kvr::media::VideoSurfaceFormat::Native;
    const Case cases[] = {{"stride below four bytes a pixel", CpuPicture(8, 4, 31, 0)},
                          {"short buffer", shortBuffer},
                          {"no pixels", noPixels},
                          {"no width", empty},
                          {"CPU planes", native}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(converter_.Convert(c.frame, true));
        EXPECT_EQ(converter_.LastError(), "The decoded frame is not a CPU BGRA surface.");
    }
    EXPECT_EQ(converter_.SlotCountForTesting(), 0u);
    EXPECT_FALSE(converter_.ConvertPlanar(CpuPicture(8, 4, 32, 0), {}, true));
    EXPECT_EQ(
        converter_.LastError(),
        "This platform's decoders hand over a video surface rather than planes, so there is nothing here to "
        "convert.");
    GpuVideoConverter unconfigured;
    EXPECT_FALSE(unconfigured.Convert(CpuPicture(8, 4, 32, 0), true));
    EXPECT_EQ(unconfigured.LastError(), "The shared Vulkan device is unavailable.");
}

TEST_F(GpuVideoConverterTest, HeldFramesKeepTheirSlotsAndReleasedOnesAreReused) {
    auto first = converter_.Convert(CpuPicture(16, 9, 64, 1), true);
    ASSERT_TRUE(first);
    EXPECT_EQ(converter_.Convert(*first, true)->nativeHandle, first->nativeHandle)
        << "already RGB on the GPU";
    EXPECT_EQ(converter_.SlotCountForTesting(), 1u);

    VideoFrame copy = *first;
    auto second = converter_.Convert(CpuPicture(16, 9, 64, 2), true);
    ASSERT_TRUE(second);
    EXPECT_NE(second->nativeHandle, first->nativeHandle);
    EXPECT_EQ(converter_.SlotCountForTesting(), 2u);

    void* firstTexture = first->nativeHandle;
    first.reset();
    std::thread([dropped = std::move(copy)]() mutable { dropped = VideoFrame(); }).join();
    auto third = converter_.Convert(CpuPicture(16, 9, 64, 3), true);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->nativeHandle, firstTexture);
    EXPECT_EQ(converter_.SlotCountForTesting(), 2u);
    EXPECT_EQ(Read(*third), Tight(CpuPicture(16, 9, 64, 3)));
}

TEST_F(GpuVideoConverterTest, MakesMipmapsOnlyForATargetUnderHalfTheSize) {
    struct Case {
        const char* label;
        kvr::media::GpuVideoTarget target;
        int mipLevels;
    };
    for (const Case& c : {Case{"no target", {0, 0}, 1}, Case{"exactly half", {32, 18}, 1},
                          Case{"narrower than half", {31, 18}, 7}, Case{"back to full size", {64, 36}, 1}}) {
        SCOPED_TRACE(c.label);
        const VideoFrame picture = CpuPicture(64, 36, 256, 4);
        const auto converted = converter_.Convert(picture, true, c.target);
        ASSERT_TRUE(converted) << converter_.LastError();
        EXPECT_EQ(TextureOf(*converted).MipLevels(), c.mipLevels);
        EXPECT_EQ(Read(*converted), Tight(picture));
        EXPECT_EQ(converter_.SlotCountForTesting(), 1u) << "a free slot gets a texture of the new kind";
    }
}

TEST_F(GpuVideoConverterTest, ACachedCopyOutlivesTheSlotItCameFrom) {
    kvr::media::FrameCache cache;
    cache.SetBudgetBytes(1 << 20);
    const auto key = kvr::media::FrameCache::MakeSourceKey("/clip.mov", {}, 16, 9,
                                                           kvr::media::VideoSurfaceFormat::Rgb32, 0);
    auto converted = converter_.Convert(CpuPicture(16, 9, 64, 1), false);
    ASSERT_TRUE(converted);
    void* slotTexture = converted->nativeHandle;
    ASSERT_TRUE(cache.Put(key, *converted, device_.get()));
    EXPECT_EQ(cache.GetStats().gpuStored, 1u);
    converted.reset();
    // The cache's copy reads the slot on the GPU and keeps its lease until that read has finished.
    context_->WaitIdle();

    auto next = converter_.Convert(CpuPicture(16, 9, 64, 2), true);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->nativeHandle, slotTexture) << "the cache holds its own texture, not the slot";
    const auto cached = cache.Get(key, 0);
    ASSERT_TRUE(cached);
    EXPECT_NE(cached->nativeHandle, slotTexture);
    EXPECT_EQ(Read(*cached), Tight(CpuPicture(16, 9, 64, 1)));
}

TEST_F(GpuVideoConverterTest, AReaderOnAnotherQueueKeepsTheSlotUntilItFinishes) {
    auto converted = converter_.Convert(CpuPicture(17, 9, 68, 5), false);
    ASSERT_TRUE(converted);
    void* texture = converted->nativeHandle;
    vk::Queue readerQueue(context_);
    auto reader = readerQueue.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(reader);
    vy::ui::EncodeMetalGpuRead(texture, reader.get(), nullptr);
    auto buffer = reader->ReadBack(TextureOf(*converted), 0, nullptr);
    ASSERT_TRUE(buffer);
    converted.reset();

    auto meanwhile = converter_.Convert(CpuPicture(17, 9, 68, 6), true);
    ASSERT_TRUE(meanwhile);
    EXPECT_NE(meanwhile->nativeHandle, texture) << "the pending reader still leases the first slot";
    meanwhile.reset();
    ASSERT_TRUE(reader->Commit(nullptr));
    reader->WaitUntilCompleted();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->Data());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + buffer->Size()), Tight(CpuPicture(17, 9, 68, 5)));
    reader.reset();
    context_->WaitIdle();
    auto after = converter_.Convert(CpuPicture(17, 9, 68, 7), true);
    ASSERT_TRUE(after);
    EXPECT_EQ(converter_.SlotCountForTesting(), 2u);
}

// convertYuv on synthetic planes against the kernel's formulas evaluated on the CPU.
class ConvertYuvTest : public GpuVideoConverterTest {
protected:
    std::shared_ptr<vk::Texture> Plane(vk::Format format, int width, int height,
                                       const std::vector<std::uint16_t>& values) {
        const bool wide = format == vk::Format::R16 || format == vk::Format::Rg16;
        std::vector<std::uint8_t> bytes;
        for (std::uint16_t v : values) {
            bytes.push_back(static_cast<std::uint8_t>(v));
            if (wide) bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        vk::TextureDesc desc;
        desc.format = format;
        desc.width = width;
        desc.height = height;
        desc.usage = vk::kTextureSampled;
        std::string error;
        auto texture = vk::Texture::Create(context_, desc, &error);
        EXPECT_TRUE(texture) << error;
        vk::Queue queue(context_);
        auto commands = queue.MakeCommandBuffer(nullptr);
        EXPECT_TRUE(commands->Upload(*texture, bytes.data(), 0, &error)) << error;
        EXPECT_TRUE(commands->Commit(&error)) << error;
        commands->WaitUntilCompleted();
        return texture;
    }
};

struct YuvCase {
    int bits;    // 8, 10 or 16
    int chroma;  // 420, 422 or 444
    ColorMatrix matrix;
    ColorRange range;
};

std::uint32_t Code(int bits, int chroma) {
    if (bits == 8) return kvr::media::FourCharCode(chroma == 420 ? "420v" : chroma == 422 ? "422v" : "444v");
    if (bits == 10) return kvr::media::FourCharCode(chroma == 420 ? "x420" : chroma == 422 ? "x422" : "x444");
    return kvr::media::FourCharCode(chroma == 444 ? "sv44" : "sv22");
}

// The kernel's arithmetic on normalised plane values.
std::array<double, 3> Reference(const YuvCase& c, double y, double cb, double cr) {
    const int depth = c.bits;
    const double codeMax = depth == 16 ? 65535 : depth == 10 ? 1023 : 255;
    if (c.range == ColorRange::Full) {
        cb -= 0.5;
        cr -= 0.5;
    } else {
        const double yOffset = depth == 16 ? 4096 : depth == 10 ? 64 : 16;
        const double yScale = depth == 16 ? 56064 : depth == 10 ? 876 : 219;
        const double cOffset = depth == 16 ? 32768 : depth == 10 ? 512 : 128;
        const double cScale = depth == 16 ? 57344 : depth == 10 ? 896 : 224;
        y = (y * codeMax - yOffset) / yScale;
        cb = (cb * codeMax - cOffset) / cScale;
        cr = (cr * codeMax - cOffset) / cScale;
    }
    std::array<double, 3> rgb;
    if (c.matrix == ColorMatrix::Bt601) {
        rgb = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
    } else if (c.matrix == ColorMatrix::Bt2020) {
        rgb = {y + 1.4746 * cr, y - 0.164553 * cb - 0.571353 * cr, y + 1.8814 * cb};
    } else {
        rgb = {y + 1.5748 * cr, y - 0.187324 * cb - 0.468124 * cr, y + 1.8556 * cb};
    }
    for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
    return rgb;
}

TEST_F(ConvertYuvTest, MatchesTheFormulasWithinOneCodeValue) {
    std::vector<YuvCase> cases;
    for (int bits : {8, 10, 16}) {
        for (int chroma : {420, 422, 444}) {
            for (ColorMatrix matrix : {ColorMatrix::Bt601, ColorMatrix::Bt709, ColorMatrix::Bt2020}) {
                for (ColorRange range : {ColorRange::Limited, ColorRange::Full})
                    cases.push_back({bits, chroma, matrix, range});
            }
        }
    }
    const int width = 17, height = 9;
    for (const YuvCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.bits << "-bit " << c.chroma << " matrix " << static_cast<int>(c.matrix) << " range "
                     << static_cast<int>(c.range));
        const bool wide = c.bits != 8;
        const int chromaWidth = c.chroma == 444 ? width : (width + 1) / 2;
        const int chromaHeight = c.chroma == 420 ? (height + 1) / 2 : height;
        const double planeMax = wide ? 65535 : 255;
        // 10-bit codes sit in the high bits of 16-bit words.
        const int shift = c.bits == 10 ? 6 : 0;
        const int codeMax = c.bits == 10 ? 1023 : c.bits == 16 ? 65535 : 255;
        std::vector<std::uint16_t> luma, chroma;
        for (int i = 0; i < width * height; ++i)
            luma.push_back(static_cast<std::uint16_t>((i * 37 % (codeMax + 1)) << shift));
        for (int i = 0; i < chromaWidth * chromaHeight * 2; ++i) {
            chroma.push_back(static_cast<std::uint16_t>((i * 53 % (codeMax + 1)) << shift));
        }
        auto picture = std::make_shared<kvr::media::BiPlanarVideoFrame>();
        picture->planes[0] = Plane(wide ? vk::Format::R16 : vk::Format::R8, width, height, luma);
        picture->planes[1] =
            Plane(wide ? vk::Format::Rg16 : vk::Format::Rg8, chromaWidth, chromaHeight, chroma);
        picture->pixelFormat = Code(c.bits, c.chroma);
        VideoFrame frame;
        frame.storage = kvr::media::VideoFrameStorage::Gpu;
        frame.format = kvr::media::VideoSurfaceFormat::Native;
        frame.width = width;
        frame.height = height;
        frame.nativeHandle = picture.get();
        frame.keepAlive = picture;
        frame.color.matrix = c.matrix;
        frame.color.range = c.range;
        frame.color.bitDepth = static_cast<std::uint8_t>(c.bits);
        frame.color.transfer = kvr::project::ColorTransfer::Pq;

        const auto converted = converter_.Convert(frame, c.bits == 8);
        ASSERT_TRUE(converted) << converter_.LastError();
        EXPECT_EQ(converted->format, kvr::media::VideoSurfaceFormat::Rgb32);
        EXPECT_EQ(converted->color.matrix, ColorMatrix::Rgb);
        EXPECT_EQ(converted->color.range, ColorRange::Full);
        EXPECT_EQ(converted->color.transfer, kvr::project::ColorTransfer::Pq);
        EXPECT_EQ(converted->color.bitDepth, wide ? 10 : 8);
        EXPECT_EQ(TextureOf(*converted).format(), wide ? vk::Format::Rgb10A2 : vk::Format::Bgra8);

        std::vector<std::uint8_t> out;
        ASSERT_TRUE(wide ? device_->ReadRgb10A2(converted->nativeHandle, width, height, &out)
                         : device_->ReadBgra8(converted->nativeHandle, width, height, &out));
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const int cx = std::min(px * chromaWidth / width, chromaWidth - 1);
                const int cy = std::min(py * chromaHeight / height, chromaHeight - 1);
                const size_t ci = static_cast<size_t>(cy * chromaWidth + cx) * 2;
                const auto rgb = Reference(c, luma[static_cast<size_t>(py * width + px)] / planeMax,
                                           chroma[ci] / planeMax, chroma[ci + 1] / planeMax);
                const size_t o = static_cast<size_t>(py * width + px) * 4;
                int got[3];
                double scale = 255;
                if (wide) {
                    const std::uint32_t word = out[o] | out[o + 1] << 8 | out[o + 2] << 16 |
                                               static_cast<std::uint32_t>(out[o + 3]) << 24;
                    got[0] = static_cast<int>(word & 1023);
                    got[1] = static_cast<int>(word >> 10 & 1023);
                    got[2] = static_cast<int>(word >> 20 & 1023);
                    scale = 1023;
                } else {
                    got[0] = out[o + 2];
                    got[1] = out[o + 1];
                    got[2] = out[o];
                }
                for (int k = 0; k < 3; ++k) {
                    ASSERT_NEAR(got[k], rgb[static_cast<size_t>(k)] * scale, 1.0)
                        << "pixel " << px << "," << py << " channel " << k;
                }
            }
        }
    }
}

TEST_F(ConvertYuvTest, RefusesHardwareFramesItCannotBind) {
    auto good = std::make_shared<kvr::media::BiPlanarVideoFrame>();
    good->planes[0] = Plane(vk::Format::R8, 4, 2, std::vector<std::uint16_t>(8, 16));
    good->planes[1] = Plane(vk::Format::Rg8, 2, 1, std::vector<std::uint16_t>(4, 128));
    good->pixelFormat = kvr::media::FourCharCode("420v");
    struct Case {
        const char* label;
        kvr::media::BiPlanarVideoFrame picture;
        const char* error;
    };
    Case cases[] = {
        {"one plane",
         {{good->planes[0], nullptr}, good->pixelFormat},
         "The hardware frame is not a bi-planar YUV surface."},
        {"unknown format",
         {{good->planes[0], good->planes[1]}, kvr::media::FourCharCode("y420")},
         "The hardware YUV pixel format is unsupported."},
        {"8-bit planes named 10-bit",
         {{good->planes[0], good->planes[1]}, kvr::media::FourCharCode("x420")},
         "Vulkan could not bind the hardware frame."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        VideoFrame frame;
        frame.storage = kvr::media::VideoFrameStorage::Gpu;
        frame.width = 4;
        frame.height = 2;
        frame.nativeHandle = &c.picture;
        EXPECT_FALSE(converter_.Convert(frame, true));
        EXPECT_EQ(converter_.LastError(), c.error);
    }
    EXPECT_EQ(converter_.SlotCountForTesting(), 0u);
}

}  // namespace
