#include "editor/media/GifPalette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using namespace kvr::media;

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

FramePtr Pal8Frame(int width, int height) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_PAL8;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> bgra;

    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &bgra[static_cast<std::size_t>((y * width + x) * 4)];
        p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
};

Picture Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.Set(x, y, r, g, b);
    return picture;
}

std::uint32_t Word(const AVFrame* frame, int i) {
    return reinterpret_cast<const std::uint32_t*>(frame->data[1])[i];
}
std::uint8_t IndexAt(const AVFrame* frame, int x, int y) {
    return frame->data[0][y * frame->linesize[0] + x];
}

TEST(GifPalette, OneColourGivesOneExactEntryEverywhere) {
    const GifDither dithers[] = {GifDither::None, GifDither::Bayer, GifDither::FloydSteinberg};
    for (GifDither dither : dithers) {
        Picture picture = Filled(7, 5, 200, 100, 50);
        FramePtr frame = Pal8Frame(7, 5);
        ASSERT_TRUE(ConvertBgraToPal8(picture.bgra.data(), 7 * 4, frame.get(), 256, dither));
        for (int i = 0; i < 256; ++i) EXPECT_EQ(Word(frame.get(), i), 0xFFC86432u) << i;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(IndexAt(frame.get(), x, y), 0) << x << "," << y;
    }
}

TEST(GifPalette, TwoColoursMakeTwoEntriesLowerFirst) {
    Picture picture = Filled(4, 2, 240, 10, 10);
    for (int x = 0; x < 4; ++x) picture.Set(x, 1, 16, 10, 10);
    FramePtr frame = Pal8Frame(4, 2);
    ASSERT_TRUE(ConvertBgraToPal8(picture.bgra.data(), 4 * 4, frame.get(), 300, GifDither::None));
    EXPECT_EQ(Word(frame.get(), 0), 0xFF100A0Au);
    EXPECT_EQ(Word(frame.get(), 1), 0xFFF00A0Au);
    for (int i = 2; i < 256; ++i) EXPECT_EQ(Word(frame.get(), i), Word(frame.get(), 0)) << i;
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(IndexAt(frame.get(), x, 0), 1);
        EXPECT_EQ(IndexAt(frame.get(), x, 1), 0);
    }
}

TEST(GifPalette, LowBitsOfOneCellShareAnIndexWithoutDithering) {
    Picture picture = Filled(3, 1, 64, 64, 64);
    picture.Set(1, 0, 71, 70, 69);
    picture.Set(2, 0, 250, 250, 250);
    FramePtr frame = Pal8Frame(3, 1);
    ASSERT_TRUE(ConvertBgraToPal8(picture.bgra.data(), 3 * 4, frame.get(), 256, GifDither::None));
    EXPECT_EQ(IndexAt(frame.get(), 0, 0), IndexAt(frame.get(), 1, 0));
    EXPECT_NE(IndexAt(frame.get(), 0, 0), IndexAt(frame.get(), 2, 0));
}

TEST(GifPalette, ColoursAreClampedToTwo) {
    Picture picture = Filled(3, 1, 0, 0, 0);
    picture.Set(1, 0, 128, 128, 128);
    picture.Set(2, 0, 255, 255, 255);
    FramePtr frame = Pal8Frame(3, 1);
    ASSERT_TRUE(ConvertBgraToPal8(picture.bgra.data(), 3 * 4, frame.get(), 1, GifDither::None));
    EXPECT_NE(Word(frame.get(), 0), Word(frame.get(), 1));
    EXPECT_EQ(Word(frame.get(), 2), Word(frame.get(), 0)) << "only two entries come from boxes";
}

TEST(GifPalette, DitheringSpreadsAGradientOverThePalette) {
    // A smooth ramp with four colours: diffusion mixes neighbouring entries where plain mapping bands.
    Picture picture = Filled(256, 4, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x) picture.Set(x, y, static_cast<std::uint8_t>(x), 0, 0);
    const auto switches = [&](GifDither dither) {
        FramePtr frame = Pal8Frame(256, 4);
        EXPECT_TRUE(ConvertBgraToPal8(picture.bgra.data(), 256 * 4, frame.get(), 4, dither));
        int count = 0;
        for (int x = 1; x < 256; ++x) count += IndexAt(frame.get(), x, 2) != IndexAt(frame.get(), x - 1, 2);
        return count;
    };
    const int plain = switches(GifDither::None);
    EXPECT_EQ(plain, 3);
    EXPECT_GT(switches(GifDither::FloydSteinberg), plain);
    EXPECT_GT(switches(GifDither::Bayer), plain);
}

TEST(GifPalette, RefusesMissingPicturesAndFrames) {
    Picture picture = Filled(2, 2, 1, 2, 3);
    FramePtr frame = Pal8Frame(2, 2);
    EXPECT_FALSE(ConvertBgraToPal8(nullptr, 8, frame.get(), 256, GifDither::None));
    EXPECT_FALSE(ConvertBgraToPal8(picture.bgra.data(), 0, frame.get(), 256, GifDither::None));
    EXPECT_FALSE(ConvertBgraToPal8(picture.bgra.data(), 8, nullptr, 256, GifDither::None));
    FramePtr empty(av_frame_alloc());
    empty->width = 2;
    empty->height = 2;
    EXPECT_FALSE(ConvertBgraToPal8(picture.bgra.data(), 8, empty.get(), 256, GifDither::None));
}

TEST(GifPalette, MeasuresSlicesAndEmptyBoxes) {
    std::vector<GifHistogramBin> histogram(kGifHistogramCells);
    const std::vector<std::int32_t> occupied = {GifHistogramIndex(8, 16, 24), GifHistogramIndex(248, 0, 40)};
    histogram[static_cast<std::size_t>(occupied[0])].count = 3;
    histogram[static_cast<std::size_t>(occupied[1])].count = 5;
    const GifPaletteBox box = MeasureGifPaletteBox(occupied, 0, 2, histogram);
    EXPECT_EQ(box.count, 8u);
    EXPECT_EQ(box.redMin, 1);
    EXPECT_EQ(box.redMax, 31);
    EXPECT_EQ(box.greenMin, 0);
    EXPECT_EQ(box.greenMax, 2);
    EXPECT_EQ(box.blueMin, 3);
    EXPECT_EQ(box.blueMax, 5);
    const GifPaletteBox none = MeasureGifPaletteBox(occupied, 1, 1, histogram);
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.redMin, 31);
    EXPECT_EQ(none.redMax, 0);
    EXPECT_EQ(GifHistogramIndex(255, 255, 255), 32767);
}

}  // namespace
