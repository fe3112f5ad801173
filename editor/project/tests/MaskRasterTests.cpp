#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/project/Mask.h"
#include "editor/project/MaskRaster.h"

namespace {

using kvr::project::CombineMaskCoverage;
using kvr::project::MakeMask;
using kvr::project::MakeSelectionContour;
using kvr::project::Mask;
using kvr::project::MaskCancel;
using kvr::project::MaskCombine;
using kvr::project::MaskContour;
using kvr::project::MaskPoint;
using kvr::project::MaskRaster;
using kvr::project::MaskShape;
using kvr::project::RasterizeMask;

constexpr const char* kSizeMessage = "The mask raster exceeds the 16-megapixel working limit.";
constexpr const char* kSegmentMessage = "The mask contour exceeds the 16384-segment raster limit.";
constexpr const char* kCanceledMessage = "Mask rasterization was canceled.";

// Restores threading whatever a test does.
class ThreadSwitch {
public:
    explicit ThreadSwitch(bool enabled) { kvr::project::SetMaskRasterThreadsEnabledForTesting(enabled); }
    ~ThreadSwitch() { kvr::project::SetMaskRasterThreadsEnabledForTesting(true); }
};

// A contour of the shape spanning [left, right) x [top, bottom) frame pixels.
MaskContour Box(MaskShape shape, std::uint64_t id, double left, double top, double right, double bottom,
                int frameWidth, int frameHeight, MaskCombine combine = MaskCombine::Add) {
    MaskContour contour = MakeMask(shape, 1, id).contours[0];
    contour.x.constant = (left + right) / 2 / frameWidth;
    contour.y.constant = (top + bottom) / 2 / frameHeight;
    contour.width.constant = (right - left) / frameWidth;
    contour.height.constant = (bottom - top) / frameHeight;
    contour.combine = combine;
    return contour;
}

Mask MaskOf(std::vector<MaskContour> contours, bool antialias) {
    Mask mask = MakeMask(MaskShape::Rectangle, 1, 2);
    mask.contours = std::move(contours);
    mask.antialias = antialias;
    return mask;
}

MaskPoint PointAt(std::uint64_t id, double x, double y) {
    MaskPoint point;
    point.id = id;
    point.x.constant = x;
    point.y.constant = y;
    return point;
}

// A closed path through normalised frame points, ids from 2.
MaskContour PathThrough(const std::vector<vy::Point>& points) {
    std::optional<MaskContour> contour = MakeSelectionContour(MaskShape::Path, points);
    EXPECT_TRUE(contour.has_value());
    return contour.value_or(MaskContour{});
}

struct Rendered {
    bool ok = false;
    std::string error;
    MaskRaster raster;

    int At(int x, int y) const { return raster.coverage.at(static_cast<std::size_t>(y) * raster.width + x); }
};

Rendered Render(const Mask& mask, int frameWidth, int frameHeight, int outWidth, int outHeight,
                std::int64_t time = 0, const MaskCancel& cancelled = {}) {
    Rendered result;
    result.ok = RasterizeMask(mask, time, frameWidth, frameHeight, outWidth, outHeight, &result.raster,
                              &result.error, cancelled);
    return result;
}

bool AllBytes(const MaskRaster& raster, int value) {
    for (const std::uint8_t byte : raster.coverage) {
        if (byte != value) return false;
    }
    return !raster.coverage.empty();
}

TEST(MaskRaster, AcceptsSixteenMegapixelsAndRefusesMoreWithoutTouchingTheOutput) {
    struct Case {
        const char* label;
        int frameWidth;
        int frameHeight;
        int outWidth;
        int outHeight;
        bool accepted;
    };
    const Case cases[] = {
        {"16384 x 1024 is exactly the limit", 1920, 1080, 16384, 1024, true},
        {"16384 x 1025 is over it", 1920, 1080, 16384, 1025, false},
        {"zero width", 1920, 1080, 0, 10, false},
        {"zero height", 1920, 1080, 10, 0, false},
        {"side above 16384", 1920, 1080, 16385, 2, false},
        {"zero frame width", 0, 1080, 10, 10, false},
        {"negative frame height", 1920, -1, 10, 10, false},
    };
    const Mask mask = MaskOf({Box(MaskShape::Rectangle, 2, 0, 0, 1920, 1080, 1920, 1080)}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MaskRaster raster{3, 1, {1, 2, 3}};
        std::string error;
        const bool ok =
            RasterizeMask(mask, 0, c.frameWidth, c.frameHeight, c.outWidth, c.outHeight, &raster, &error);
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(raster.width, c.outWidth);
            EXPECT_EQ(raster.height, c.outHeight);
            EXPECT_TRUE(AllBytes(raster, 255));
        } else {
            EXPECT_EQ(error, kSizeMessage);
            EXPECT_EQ(raster.width, 3);
            EXPECT_EQ(raster.coverage, (std::vector<std::uint8_t>{1, 2, 3}));
        }
    }
    std::string error;
    EXPECT_FALSE(RasterizeMask(mask, 0, 10, 10, 10, 10, nullptr, &error));
    EXPECT_EQ(error, kSizeMessage);
}

TEST(MaskRaster, InvalidMasksFailWithTheValidationMessage) {
    Mask mask = MaskOf({Box(MaskShape::Rectangle, 2, 0, 0, 10, 10, 10, 10)}, true);
    mask.contours[0].id = 1;  // the mask's own id
    MaskRaster raster{3, 1, {1, 2, 3}};
    std::string error;
    EXPECT_FALSE(RasterizeMask(mask, 0, 10, 10, 10, 10, &raster, &error));
    EXPECT_EQ(error, "A mask contour has an invalid or duplicate id or type.");
    EXPECT_EQ(raster.coverage, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(MaskRaster, WholeFrameCasesGiveUniformBytes) {
    constexpr int kW = 40;
    constexpr int kH = 30;
    const MaskContour whole = Box(MaskShape::Rectangle, 2, 0, 0, kW, kH, kW, kH);
    const MaskContour outside = Box(MaskShape::Rectangle, 3, 5 * kW, 5 * kH, 6 * kW, 6 * kH, kW, kH);
    struct Case {
        const char* label;
        Mask mask;
        int expected;
    };
    Mask disabled = MaskOf({Box(MaskShape::Ellipse, 2, 10, 10, 20, 20, kW, kH)}, true);
    disabled.enabled = false;
    disabled.invert = true;
    Mask inverted = MaskOf({whole}, false);
    inverted.invert = true;
    MaskContour intersect = outside;
    intersect.combine = MaskCombine::Intersect;
    const Case cases[] = {
        {"a disabled mask is fully opaque", disabled, 255},
        {"a frame-filling rectangle covers everything", MaskOf({whole}, false), 255},
        {"inverted it covers nothing", inverted, 0},
        {"an intersect contour outside the raster clears what came before", MaskOf({whole, intersect}, false),
         0},
        {"an add contour outside the raster changes nothing", MaskOf({whole, outside}, false), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Rendered r = Render(c.mask, kW, kH, kW, kH);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(AllBytes(r.raster, c.expected));
    }
}

TEST(MaskRaster, SubtractAfterOnlyDisabledContoursDrawsLikeAdd) {
    MaskContour first = Box(MaskShape::Rectangle, 2, 0, 0, 40, 30, 40, 30);
    first.enabled = false;
    const MaskContour subtract = Box(MaskShape::Ellipse, 3, 8, 6, 30, 20, 40, 30, MaskCombine::Subtract);
    MaskContour add = subtract;
    add.combine = MaskCombine::Add;
    const Rendered a = Render(MaskOf({first, subtract}, true), 40, 30, 40, 30);
    const Rendered b = Render(MaskOf({add}, true), 40, 30, 40, 30);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.raster.coverage, b.raster.coverage);
    EXPECT_EQ(a.At(19, 13), 255);
}

TEST(MaskRaster, CombinesEachPixelByMode) {
    struct Case {
        MaskCombine mode;
        float old;
        float value;
        float expected;
    };
    const Case cases[] = {
        {MaskCombine::Add, 0.25f, 0.75f, 0.75f},       {MaskCombine::Subtract, 0.5f, 0.25f, 0.375f},
        {MaskCombine::Intersect, 0.25f, 0.75f, 0.25f}, {MaskCombine::Replace, 0.75f, 0.25f, 0.25f},
        {MaskCombine::Exclude, 0.5f, 0.25f, 0.5f},     {MaskCombine::Exclude, 1.0f, 1.0f, 0.0f},
        {MaskCombine::Add, -2.0f, 3.0f, 1.0f},         {static_cast<MaskCombine>(7), 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CombineMaskCoverage(c.old, c.value, c.mode), c.expected) << static_cast<int>(c.mode);
    }
}

// Edges of a 32 x 24 box at (16, 12) in a 64 x 48 frame drawn at frame size.
TEST(MaskRaster, PixelAlignedEdgesGiveExactBytes) {
    struct Case {
        const char* label;
        bool path;
        bool antialias;
        double shift;   // frame pixels to the right
        int left[2];    // columns 15 and 16 on the middle row
        int right[2];   // columns 47 and 48
        int top[2];     // rows 11 and 12 on the middle column
        int bottom[2];  // rows 35 and 36
    };
    const Case cases[] = {
        {"rectangle without antialias", false, false, 0, {0, 255}, {255, 0}, {0, 255}, {255, 0}},
        {"rectangle with antialias", false, true, 0, {0, 255}, {255, 0}, {32, 223}, {223, 32}},
        {"rectangle a quarter pixel right", false, true, 0.25, {0, 191}, {255, 64}, {32, 223}, {223, 32}},
        {"path without antialias", true, false, 0, {0, 255}, {255, 0}, {0, 255}, {255, 0}},
        {"path with antialias", true, true, 0, {0, 255}, {255, 0}, {0, 255}, {255, 0}},
        {"path a quarter pixel right", true, true, 0.25, {0, 191}, {255, 64}, {0, 255}, {255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MaskContour contour;
        if (c.path) {
            const float l = static_cast<float>((16 + c.shift) / 64);
            const float r = static_cast<float>((48 + c.shift) / 64);
            contour = PathThrough({{l, 0.25f}, {r, 0.25f}, {r, 0.75f}, {l, 0.75f}});
        } else {
            contour = Box(MaskShape::Rectangle, 2, 16 + c.shift, 12, 48 + c.shift, 36, 64, 48);
        }
        const Rendered r = Render(MaskOf({contour}, c.antialias), 64, 48, 64, 48);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.At(15, 24), c.left[0]);
        EXPECT_EQ(r.At(16, 24), c.left[1]);
        EXPECT_EQ(r.At(47, 24), c.right[0]);
        EXPECT_EQ(r.At(48, 24), c.right[1]);
        EXPECT_EQ(r.At(32, 11), c.top[0]);
        EXPECT_EQ(r.At(32, 12), c.top[1]);
        EXPECT_EQ(r.At(32, 35), c.bottom[0]);
        EXPECT_EQ(r.At(32, 36), c.bottom[1]);
        EXPECT_EQ(r.At(0, 0), 0);
        EXPECT_EQ(r.At(32, 24), 255);
    }
}

TEST(MaskRaster, FeatherFollowsTheSmoothFalloffAcrossAVerticalEdge) {
    // A band taller than the frame: only its vertical edges at 60 and 140 are near.
    Mask mask = MaskOf({Box(MaskShape::Rectangle, 2, 60, -100, 140, 200, 200, 100)}, false);
    mask.feather.constant = 20;
    const Rendered r = Render(mask, 200, 100, 200, 100);
    ASSERT_TRUE(r.ok) << r.error;
    const auto smooth = [](double t) {
        t = std::clamp(t, 0.0, 1.0);
        return 255 * t * t * (3 - 2 * t);
    };
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(r.At(139 + k, 50), smooth(0.5 - k / 20.0), 1.0);  // k columns outside
        EXPECT_NEAR(r.At(140 - k, 50), smooth(0.5 + k / 20.0), 1.0);  // k columns inside
        EXPECT_NEAR(r.At(60 - k, 50), smooth(0.5 - k / 20.0), 1.0);
    }
}

TEST(MaskRaster, ExpandGrowsAHardEdgeByThreePixels) {
    Mask mask = MaskOf({Box(MaskShape::Rectangle, 2, 16, 12, 48, 36, 64, 48)}, false);
    mask.expand.constant = 3;
    const Rendered r = Render(mask, 64, 48, 64, 48);
    ASSERT_TRUE(r.ok) << r.error;
    // Pixels closer than 3 pixel steps to a covered pixel join it; the edge stays hard.
    for (int x = 0; x < 64; ++x) EXPECT_EQ(r.At(x, 24), x >= 14 && x < 50 ? 255 : 0) << x;
    for (int y = 0; y < 48; ++y) EXPECT_EQ(r.At(32, y), y >= 10 && y < 38 ? 255 : 0) << y;
}

TEST(MaskRaster, ContourOpacityAndBlurTakeTheCompositePath) {
    MaskContour half = Box(MaskShape::Rectangle, 2, 0, 0, 40, 30, 40, 30);
    half.opacity.constant = 50;
    const Rendered r = Render(MaskOf({half}, false), 40, 30, 40, 30);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(AllBytes(r.raster, 128));

    // Frame 100 x 1000 drawn at 100 x 100: a blur of 8 is a radius of 4 across and 0.4, so 0, down.
    MaskContour bar = Box(MaskShape::Rectangle, 2, 30, 400, 70, 600, 100, 1000);
    bar.blur.constant = 8;
    const Rendered b = Render(MaskOf({bar}, false), 100, 1000, 100, 100);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.At(50, 39), 0);  // above the bar: nothing spread down
    EXPECT_EQ(b.At(50, 40), 255);
    EXPECT_GT(b.At(29, 50), 0);  // beside it: spread across
    EXPECT_LT(b.At(30, 50), 255);
}

TEST(MaskRaster, OneBrushPointIsARoundDot) {
    Mask mask = MakeMask(MaskShape::Brush, 1, 2);
    mask.antialias = false;
    mask.contours[0].points.push_back(PointAt(3, 0.5, 0.5));
    mask.contours[0].brushSize.constant = 20;
    const Rendered r = Render(mask, 64, 64, 64, 64);
    ASSERT_TRUE(r.ok) << r.error;
    // Pixel centres at (x + 0.5, y + 0.5) against the centre (32, 32) and radius 10.
    struct Case {
        int x;
        int y;
        int expected;
    };
    const Case cases[] = {{32, 32, 255}, {41, 32, 255}, {42, 32, 0},   {22, 32, 255}, {21, 32, 0},
                          {38, 38, 255}, {39, 39, 0},   {32, 22, 255}, {32, 21, 0}};
    for (const Case& c : cases) EXPECT_EQ(r.At(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(MaskRaster, ObjectsCoverWhereTheirScoresPassTheThreshold) {
    struct Case {
        const char* label;
        std::uint8_t leftScore;
        bool antialias;
        int left;
        int right;
    };
    const Case cases[] = {
        {"left half scored", 255, false, 255, 0},
        {"left half scored, antialiased", 255, true, 255, 0},
        {"nothing scored", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mask mask = MakeMask(MaskShape::Object, 1, 2);
        mask.antialias = c.antialias;
        MaskContour& object = mask.contours[0];
        object.scoreWidth = 4;
        object.scoreHeight = 4;
        for (int i = 0; i < 16; ++i) object.scores.push_back(i % 4 < 2 ? c.leftScore : 0);
        const Rendered r = Render(mask, 64, 64, 64, 64);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.At(10, 30), c.left);
        EXPECT_EQ(r.At(31, 30), c.left);
        EXPECT_EQ(r.At(50, 30), c.right);
    }
}

TEST(MaskRaster, ATrackedContourAtAGapCoversNothing) {
    Mask mask = MaskOf({Box(MaskShape::Rectangle, 2, 0, 0, 40, 30, 40, 30)}, false);
    mask.contours[0].trackingStart = 0;
    mask.contours[0].trackingEnd = 100;
    mask.contours[0].trackingFrames = std::make_shared<const std::vector<kvr::project::MaskTrackFrame>>(
        std::vector<kvr::project::MaskTrackFrame>{{0, 0, 0, 1, {}}, {50, 0, 0, 0, {}}});
    for (const auto& [time, expected] : {std::pair{10, 255}, std::pair{60, 0}}) {
        Mask resolved = mask;
        ASSERT_TRUE(kvr::project::ResolveMaskTracking(resolved, time, nullptr));
        const Rendered r = Render(resolved, 40, 30, 40, 30);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(AllBytes(r.raster, expected)) << time;
    }
}

TEST(MaskRaster, AnimatedOptionsApplyAtTheTime) {
    Mask mask = MaskOf({Box(MaskShape::Rectangle, 2, 0, 0, 40, 30, 40, 30),
                        Box(MaskShape::Rectangle, 3, 0, 0, 20, 30, 40, 30)},
                       false);
    ASSERT_TRUE(kvr::project::EnableMaskOptionAnimation(mask, L"Invert"));
    ASSERT_TRUE(kvr::project::EnableMaskOptionAnimation(mask, L"Contour 3/Combine"));
    mask.optionCurves[L"Invert"].SetKey(0, 0, vy::Interpolation::Hold);
    mask.optionCurves[L"Invert"].SetKey(100, 1, vy::Interpolation::Hold);
    mask.contours[1].optionCurves[L"Combine"].SetKey(0, 0, vy::Interpolation::Hold);
    mask.contours[1].optionCurves[L"Combine"].SetKey(100, 1, vy::Interpolation::Hold);  // subtract
    const Rendered before = Render(mask, 40, 30, 40, 30, 0);
    const Rendered after = Render(mask, 40, 30, 40, 30, 100);
    ASSERT_TRUE(before.ok && after.ok) << before.error << after.error;
    EXPECT_EQ(before.At(5, 15), 255);
    EXPECT_EQ(before.At(35, 15), 255);
    // Inverted, with the left half subtracted: the left half shows, the right does not.
    EXPECT_EQ(after.At(5, 15), 255);
    EXPECT_EQ(after.At(35, 15), 0);
}

TEST(MaskRaster, RefusesAnOutlineBeyondTheSegmentLimit) {
    Mask mask = MakeMask(MaskShape::Path, 1, 2);
    MaskContour& path = mask.contours[0];
    for (int i = 0; i < 5; ++i) {
        MaskPoint point = PointAt(3 + i, 0.2 * i, (i % 2) * 0.9);
        point.outX.constant = 1e6;  // wild handles keep every curve subdividing to the depth limit
        point.inY.constant = -1e6;
        path.points.push_back(point);
    }
    MaskRaster raster{3, 1, {1, 2, 3}};
    std::string error;
    EXPECT_FALSE(RasterizeMask(mask, 0, 64, 64, 64, 64, &raster, &error));
    EXPECT_EQ(error, kSegmentMessage);
    EXPECT_EQ(raster.coverage, (std::vector<std::uint8_t>{1, 2, 3}));

    path.points.resize(3);
    for (MaskPoint& point : path.points) point = PointAt(point.id, point.x.constant, point.y.constant);
    EXPECT_TRUE(RasterizeMask(mask, 0, 64, 64, 64, 64, &raster, &error)) << error;
}

// Every pass asks first; cancelling at any call, the second contour's included, fails and keeps the output.
TEST(MaskRaster, CancellingAtAnyPointLeavesTheOutputAsItWas) {
    Mask direct = MaskOf({Box(MaskShape::Rectangle, 2, 4, 4, 30, 20, 40, 30),
                          Box(MaskShape::Ellipse, 3, 10, 8, 36, 28, 40, 30, MaskCombine::Exclude)},
                         true);
    direct.feather.constant = 4;
    Mask composite = direct;
    composite.contours[1].blur.constant = 6;
    const ThreadSwitch serial(false);
    for (const Mask* mask : {&direct, &composite}) {
        int total = 0;
        ASSERT_TRUE(Render(*mask, 40, 30, 40, 30, 0, [&] {
                        ++total;
                        return false;
                    }).ok);
        ASSERT_GT(total, 30 * 3);
        for (int stopAt = 1; stopAt <= total; ++stopAt) {
            int calls = 0;
            MaskRaster raster{3, 1, {1, 2, 3}};
            std::string error;
            EXPECT_FALSE(
                RasterizeMask(*mask, 0, 40, 30, 40, 30, &raster, &error, [&] { return ++calls >= stopAt; }));
            EXPECT_EQ(error, kCanceledMessage) << stopAt;
            EXPECT_EQ(raster.coverage, (std::vector<std::uint8_t>{1, 2, 3})) << stopAt;
        }
    }
}

TEST(MaskRaster, ThreadsDoNotChangeTheBytes) {
    std::vector<vy::Point> star;
    for (int i = 0; i < 40; ++i) {
        const double angle = i * 2 * 3.141592653589793 / 40;
        const double radius = i % 2 ? 0.2 : 0.4;
        star.push_back({static_cast<float>(0.5 + radius * std::cos(angle)),
                        static_cast<float>(0.5 + radius * std::sin(angle))});
    }
    MaskContour path = PathThrough(star);
    path.id = 100;
    for (MaskPoint& point : path.points) point.outX.constant = 0.02;
    MaskContour ellipse = Box(MaskShape::Ellipse, 50, 300, 200, 1500, 900, 1920, 1080, MaskCombine::Exclude);
    ellipse.rotation.constant = 30;
    MaskContour brush = MakeMask(MaskShape::Brush, 1, 200).contours[0];
    brush.brushSize.constant = 40;
    for (int i = 0; i < 12; ++i) brush.points.push_back(PointAt(300 + i, i / 11.0, 0.5 + 0.3 * std::sin(i)));
    const MaskContour hole =
        Box(MaskShape::Rectangle, 60, 800, 300, 1100, 700, 1920, 1080, MaskCombine::Subtract);
    Mask direct = MaskOf({path, ellipse, brush, hole}, true);
    direct.feather.constant = 30;
    Mask composite = direct;
    composite.contours[1].blur.constant = 25;
    composite.contours[2].opacity.constant = 70;

    for (const Mask* mask : {&direct, &composite}) {
        Rendered threaded = Render(*mask, 1920, 1080, 2048, 2048);
        ASSERT_TRUE(threaded.ok) << threaded.error;
        const ThreadSwitch serial(false);
        const Rendered single = Render(*mask, 1920, 1080, 2048, 2048);
        ASSERT_TRUE(single.ok) << single.error;
        EXPECT_TRUE(threaded.raster.coverage == single.raster.coverage);
        EXPECT_FALSE(AllBytes(single.raster, 0));
    }
}

}  // namespace
