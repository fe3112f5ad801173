#include "editor/media/Cutout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace kvr::media {
namespace {

namespace fs = std::filesystem;

// 640 x 360, field (32, 64, 160) with a centred 200 x 100 white box at x 220..419, y 130..229.
kvr::project::MediaItem BoxPicture() {
    kvr::project::MediaItem item;
    item.path = kvr::testing::FfmpegFixture(
        "cutout-box.png",
        {"-f", "lavfi", "-i",
         "color=c=0x2040a0:s=640x360,format=rgb24,drawbox=x=220:y=130:w=200:h=100:color=white:t=fill",
         "-frames:v", "1", "-pix_fmt", "rgb24"});
    item.stillImage = true;
    item.videoStreams = 1;
    item.width = 640;
    item.height = 360;
    return item;
}

CutoutStill DecodedBox() {
    std::atomic<bool> cancel{false};
    std::string error;
    const auto still = DecodeCutoutStill(BoxPicture(), cancel, &error);
    EXPECT_TRUE(still) << error;
    return still ? *still : CutoutStill{};
}

std::uint8_t At(const std::vector<std::uint8_t>& matte, int x, int y) {
    return matte[static_cast<size_t>(y) * 640 + x];
}

TEST(CutoutTest, MatteOfABoxOnAFieldIsTheBoxAndChokeMovesItsEdgeBy24Pixels) {
    const CutoutStill still = DecodedBox();
    ASSERT_TRUE(still.Valid());
    ASSERT_EQ(still.width, 640);
    const std::uint8_t* corner = still.pixels->data();
    EXPECT_EQ(corner[0], 32);
    EXPECT_EQ(corner[1], 64);
    EXPECT_EQ(corner[2], 160);

    struct Case {
        const char* label;
        float choke;
        int left, top, right, bottom;  // the first and last subject columns and rows
    };
    const Case cases[] = {
        {"no choke", 0, 220, 130, 419, 229},
        {"choke 1 grows", 1, 196, 106, 443, 253},
        {"choke -1 shrinks", -1, 244, 154, 395, 205},
    };
    for (const Case& c : cases) {
        CutoutSettings settings;
        settings.threshold = 0.5f;
        settings.choke = c.choke;
        std::vector<std::uint8_t> matte;
        ComputeCutoutAlpha(still, settings, &matte);
        ASSERT_EQ(matte.size(), 640u * 360u);
        int subject = 0;
        for (std::uint8_t v : matte) {
            ASSERT_TRUE(v == 0 || v == 255) << c.label;
            subject += v == 255;
        }
        EXPECT_EQ(subject, (c.right - c.left + 1) * (c.bottom - c.top + 1)) << c.label;
        EXPECT_EQ(At(matte, c.left, c.top), 255) << c.label;
        EXPECT_EQ(At(matte, c.right, c.bottom), 255) << c.label;
        EXPECT_EQ(At(matte, c.left - 1, c.top), 0) << c.label;
        EXPECT_EQ(At(matte, c.right, c.bottom + 1), 0) << c.label;
    }
}

TEST(CutoutTest, StillFilesRoundTripAndDamagedHeadersLoadAsNothing) {
    kvr::testing::TempDir dir;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(3 * 2 * 4);
    for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<std::uint8_t>(i * 7);
    const CutoutStill still{3, 2, pixels};
    const fs::path path = dir / "deep" / "a.cutout";
    ASSERT_TRUE(WriteCutoutStill(path, still));
    EXPECT_EQ(fs::file_size(path), 16u + 3 * 2 * 4);
    EXPECT_FALSE(fs::exists(dir / "deep" / "a.cutout.tmp"));
    const auto loaded = LoadCutoutStill(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    EXPECT_EQ(*loaded->pixels, *pixels);
    EXPECT_FALSE(WriteCutoutStill(dir / "b.cutout", CutoutStill{3, 3, pixels}));  // too few bytes
    EXPECT_FALSE(WriteCutoutStill(dir / "b.cutout", CutoutStill{}));

    const auto header = [](const char* magic, std::uint32_t version, std::uint32_t width,
                           std::uint32_t height) {
        std::string bytes(magic, 4);
        for (std::uint32_t v : {version, width, height})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return bytes;
    };
    struct Case {
        const char* label;
        std::string bytes;
        bool loads;
    };
    const std::string onePixel(4, '\x01');
    const Case cases[] = {
        {"wrong magic", header("KVCX", 1, 1, 1) + onePixel, false},
        {"version 2", header("KVCT", 2, 1, 1) + onePixel, false},
        {"width 0", header("KVCT", 1, 0, 1) + onePixel, false},
        {"width 8193", header("KVCT", 1, 8193, 1) + std::string(8193 * 4, '\0'), false},
        {"negative height", header("KVCT", 1, 1, 0xffffffffu) + onePixel, false},
        {"truncated pixels", header("KVCT", 1, 2, 1) + onePixel, false},
        {"short header", header("KVCT", 1, 1, 1).substr(0, 12), false},
        {"trailing bytes are ignored", header("KVCT", 1, 1, 1) + onePixel + "xyz", true},
        {"8192 x 1 loads", header("KVCT", 1, 8192, 1) + std::string(8192 * 4, '\0'), true},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "case.cutout";
        kvr::testing::WriteFileBytes(file, c.bytes);
        EXPECT_EQ(LoadCutoutStill(file).has_value(), c.loads) << c.label;
    }
    EXPECT_FALSE(LoadCutoutStill(dir / "missing.cutout"));
}

TEST(CutoutTest, SettingsFollowTheEffectAndEveryFieldMovesTheStamp) {
    kvr::project::Effect effect;
    const auto set = [&](const wchar_t* name, double value) {
        effect = kvr::project::Effect{};
        effect.type = kvr::project::EffectType::Cutout;
        kvr::project::EffectParam param;
        param.name = name;
        param.value.constant = value;
        effect.params.push_back(param);
    };
    struct Case {
        const char* label;
        const wchar_t* name;
        double value;
        bool views;
        float CutoutSettings::*floatField;
        float expectedFloat;
        std::int32_t CutoutSettings::*intField;
        std::int32_t expectedInt;
    };
    const Case cases[] = {
        {"threshold above 100", L"Threshold", 150, true, &CutoutSettings::threshold, 1.0f, nullptr, 0},
        {"threshold below 0", L"Threshold", -5, true, &CutoutSettings::threshold, 0.0f, nullptr, 0},
        {"choke below -100", L"Choke", -250, true, &CutoutSettings::choke, -1.0f, nullptr, 0},
        {"choke above 100", L"Choke", 180, true, &CutoutSettings::choke, 1.0f, nullptr, 0},
        {"feather", L"Feather", 25, true, &CutoutSettings::feather, 0.25f, nullptr, 0},
        {"mix", L"Mix", 40, true, &CutoutSettings::mix, 0.4f, nullptr, 0},
        {"view rounds halves away from zero", L"View", 1.5, true, nullptr, 0, &CutoutSettings::view, 2},
        {"view without views", L"View", 2, false, nullptr, 0, &CutoutSettings::view, 0},
        {"fill", L"Fill", 0.6, true, nullptr, 0, &CutoutSettings::fill, 1},
    };
    for (const Case& c : cases) {
        set(c.name, c.value);
        const CutoutSettings settings = CutoutSettingsFromEffect(effect, 0, c.views);
        if (c.floatField) {
            EXPECT_FLOAT_EQ(settings.*c.floatField, c.expectedFloat) << c.label;
        }
        if (c.intField) {
            EXPECT_EQ(settings.*c.intField, c.expectedInt) << c.label;
        }
    }
    set(L"Invert", 0.5);
    EXPECT_TRUE(CutoutSettingsFromEffect(effect, 0, true).invert);
    EXPECT_EQ(CutoutSettingsFromEffect(effect, 0, true).fillRed, 0.0f);  // no "Fill Color"

    kvr::project::EffectParam fillColor;
    fillColor.name = L"Fill Color";
    fillColor.kind = kvr::project::EffectParamKind::Gradient;
    fillColor.gradient = kvr::project::MakeFlatGradient(0.25, 0.5, 0.75);
    fillColor.gradient.space = kvr::project::GradientSpace::Srgb;
    effect.params.push_back(fillColor);
    const CutoutSettings filled = CutoutSettingsFromEffect(effect, 0, true);
    EXPECT_FLOAT_EQ(filled.fillRed, 0.25f);
    EXPECT_FLOAT_EQ(filled.fillGreen, 0.5f);
    EXPECT_FLOAT_EQ(filled.fillBlue, 0.75f);

    // Stamps: never 0, and each field on its own changes it.
    const CutoutSettings zero = [] {
        CutoutSettings s;
        s.threshold = s.feather = s.choke = s.mix = 0;
        return s;
    }();
    EXPECT_NE(CutoutSettingsStamp(zero), 0u);
    std::vector<void (*)(CutoutSettings&)> changes = {
        [](CutoutSettings& s) { s.threshold = 0.5f; }, [](CutoutSettings& s) { s.feather = 0.1f; },
        [](CutoutSettings& s) { s.choke = -0.1f; },    [](CutoutSettings& s) { s.invert = true; },
        [](CutoutSettings& s) { s.mix = 1; },          [](CutoutSettings& s) { s.view = 1; },
        [](CutoutSettings& s) { s.fill = 1; },         [](CutoutSettings& s) { s.fillRed = 1; },
        [](CutoutSettings& s) { s.fillGreen = 1; },    [](CutoutSettings& s) { s.fillBlue = 1; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        CutoutSettings changed = zero;
        changes[i](changed);
        EXPECT_NE(CutoutSettingsStamp(changed), CutoutSettingsStamp(zero)) << i;
    }
}

TEST(CutoutTest, CacheNamesFollowTheSourceIdentityAndSize) {
    kvr::project::MediaItem a;
    a.path = "/x/a.mov";
    a.identityHigh = 0xabc;
    a.identityLow = 2;
    a.fileSize = 1234;
    a.sourceWriteStamp = 5;
    a.sourceChangeStamp = 6;
    kvr::project::MediaItem b = a;
    b.path = "/elsewhere/b.mov";
    const fs::path folder = "/cache";
    EXPECT_EQ(
        CutoutCachePathFor(folder, a, 640, 360),
        folder / "0000000000000abc0000000000000002_1234_0000000000000005_0000000000000006_640x360.cutout");
    EXPECT_EQ(CutoutCachePathFor(folder, a, 640, 360), CutoutCachePathFor(folder, b, 640, 360));
    b.sourceChangeStamp = 7;
    EXPECT_NE(CutoutCachePathFor(folder, a, 640, 360), CutoutCachePathFor(folder, b, 640, 360));
    EXPECT_NE(CutoutCachePathFor(folder, a, 640, 360), CutoutCachePathFor(folder, a, 320, 180));
}

TEST(CutoutTest, OnlyCompleteCpuBgraFramesPass) {
    const auto frame = [](std::int32_t width, std::int32_t height, std::uint32_t rowBytes, size_t bytes) {
        VideoFrame f;
        f.width = width;
        f.height = height;
        f.rowBytes = rowBytes;
        f.format = VideoSurfaceFormat::Rgb32;
        f.pixels = std::make_shared<std::vector<std::uint8_t>>(bytes);
        return f;
    };
    struct Case {
        const char* label;
        VideoFrame frame;
        std::optional<std::uint32_t> stride;
    };
    VideoFrame gpu = frame(4, 4, 0, 64);
    gpu.storage = VideoFrameStorage::Gpu;
    VideoFrame wide = frame(4, 4, 0, 64);
    wide.format = VideoSurfaceFormat::Rgb64;
    VideoFrame empty = frame(4, 4, 0, 64);
    empty.pixels.reset();
    const Case cases[] = {
        {"stride 0 counts width x 4", frame(4, 4, 0, 64), 16u},
        {"padded rows", frame(4, 4, 20, 80), 20u},
        {"stride below width x 4", frame(4, 4, 12, 64), std::nullopt},
        {"one byte short", frame(4, 4, 16, 63), std::nullopt},
        {"zero height", frame(4, 0, 16, 64), std::nullopt},
        {"GPU frame", gpu, std::nullopt},
        {"16-bit picture", wide, std::nullopt},
        {"no pixels", empty, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidatedCutoutBgraStride(c.frame), c.stride) << c.label;
}

TEST(CutoutTest, ApplyingAMatteInEachView) {
    // A 2 x 1 matte (0 left, 255 right) over a 3 x 1 picture: the middle pixel samples 127.5 -> 128.
    const std::vector<std::uint8_t> matte = {0, 255};
    const std::vector<std::uint8_t> source = {100, 150, 200, 255, 100, 150, 200, 255, 100, 150, 200, 255};
    struct Case {
        const char* label;
        std::int32_t view, fill;
        float mix;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"normal makes the background transparent",
         0,
         0,
         1,
         {100, 150, 200, 0, 100, 150, 200, 128, 100, 150, 200, 255}},
        {"mix 0 leaves the picture", 0, 0, 0, source},
        {"fill blends towards the fill colour",
         0,
         1,
         1,
         {255, 0, 0, 255, 177, 75, 100, 255, 100, 150, 200, 255}},
        {"matte view over the checkerboard", 1, 0, 1, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"matte view with mix 0 is the checkerboard",
         1,
         0,
         0,
         {71, 71, 71, 255, 71, 71, 71, 255, 71, 71, 71, 255}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> picture = source;
        CutoutSettings settings;
        settings.view = c.view;
        settings.fill = c.fill;
        settings.mix = c.mix;
        settings.fillBlue = 1;  // BGRA: blue first
        ApplyCutoutBgra(picture.data(), 3, 1, 12, matte, 2, 1, settings);
        EXPECT_EQ(picture, c.expected) << c.label;
    }
    // Edges: a 4 x 1 matte stepping between its second and third samples marks only the pixel before it.
    std::vector<std::uint8_t> wide = source;
    wide.insert(wide.end(), source.begin(), source.begin() + 4);
    CutoutSettings edges;
    edges.view = 2;
    ApplyCutoutBgra(wide.data(), 4, 1, 16, std::vector<std::uint8_t>{0, 0, 255, 255}, 4, 1, edges);
    EXPECT_EQ(wide, (std::vector<std::uint8_t>{100, 150, 200, 255, 25, 229, 241, 255, 100, 150, 200, 255, 100,
                                               150, 200, 255}));

    std::vector<std::uint8_t> picture = source;
    ApplyCutoutBgra(picture.data(), 3, 1, 12, std::span(matte).first(1), 2, 1, CutoutSettings{});
    ApplyCutoutBgra(picture.data(), 3, 1, 8, matte, 2, 1, CutoutSettings{});
    EXPECT_EQ(picture, source);
}

TEST(CutoutTest, ApplyingToAFrameLeavesOtherHoldersOfItsPixelsAlone) {
    const CutoutStill still = DecodedBox();
    ASSERT_TRUE(still.Valid());
    VideoFrame frame;
    frame.width = still.width;
    frame.height = still.height;
    frame.format = VideoSurfaceFormat::Rgb32;
    auto bgra = std::make_shared<std::vector<std::uint8_t>>(*still.pixels);
    for (size_t i = 0; i < bgra->size(); i += 4) std::swap((*bgra)[i], (*bgra)[i + 2]);
    frame.pixels = bgra;
    const VideoFrame other = frame;
    CutoutSettings settings;
    ASSERT_TRUE(ApplyCutoutToFrame(frame, settings));
    EXPECT_EQ(other.pixels, bgra);
    EXPECT_EQ((*bgra)[3], 255);
    EXPECT_EQ((*frame.pixels)[3], 0);                             // corner: background
    EXPECT_EQ((*frame.pixels)[(180u * 640 + 320) * 4 + 3], 255);  // centre: the box
    frame.storage = VideoFrameStorage::Gpu;
    EXPECT_FALSE(ApplyCutoutToFrame(frame, settings));
}

TEST(CutoutTest, UndecodableMediaSaysWhy) {
    std::atomic<bool> cancel{false};
    std::string error;
    kvr::project::MediaItem item;
    item.path = kvr::testing::RandomBytesMp4Fixture();
    EXPECT_FALSE(DecodeCutoutStill(item, cancel, &error));
    EXPECT_FALSE(error.empty());
    cancel = true;
    error.clear();
    EXPECT_FALSE(DecodeCutoutStill(BoxPicture(), cancel, &error));
    EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace kvr::media
