#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/Mask.h"

namespace {

using kvr::project::MakeMask;
using kvr::project::Mask;
using kvr::project::MaskCombine;
using kvr::project::MaskContour;
using kvr::project::MaskFalloff;
using kvr::project::MaskFeatherDirection;
using kvr::project::MaskPoint;
using kvr::project::MaskShape;
using kvr::project::MaskTrackFrame;

constexpr const char* kContourCurveMessage = "A mask contour curve is invalid or exceeds 65536 keys.";
constexpr const char* kPointCurveMessage = "A mask point curve is invalid or exceeds 65536 keys.";
constexpr const char* kMaskOptionMessage = "Mask option animation requires valid Hold keys.";
constexpr const char* kContourMessage = "A mask contour has an invalid or duplicate id or type.";
constexpr const char* kPointsMessage =
    "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points.";
constexpr const char* kTrackedMessage = "Tracked mask frames exceed their bounds or are invalid.";
constexpr const char* kScoreLimitMessage = "A mask exceeds the one-megapixel score limit.";

std::string Validate(const Mask& mask) {
    std::string error = "untouched";
    return kvr::project::ValidateMask(mask, &error) ? "valid" : error;
}

// Keys at 0, 1, 2, ...
void AddKeys(vy::Curve& curve, std::size_t count,
             vy::Interpolation interpolation = vy::Interpolation::Linear) {
    const auto first = static_cast<int64_t>(curve.keys.size());
    for (std::size_t i = 0; i < count; ++i) {
        curve.keys.push_back({first + static_cast<int64_t>(i), 0, interpolation});
    }
}

MaskPoint Point(uint64_t id) {
    MaskPoint p;
    p.id = id;
    return p;
}

MaskContour ObjectContour(uint64_t id, int32_t side) {
    MaskContour c = MakeMask(MaskShape::Object, 1, id).contours[0];
    c.scoreWidth = side;
    c.scoreHeight = side;
    c.scores.assign(static_cast<std::size_t>(side) * side, 7);
    return c;
}

std::shared_ptr<const std::vector<MaskTrackFrame>> Frames(std::size_t count) {
    auto frames = std::make_shared<std::vector<MaskTrackFrame>>();
    for (std::size_t i = 0; i < count; ++i) frames->push_back({static_cast<int64_t>(i) * 10, 0, 0, 1, {}});
    return frames;
}

TEST(MaskModel, TokensReadBackOnlyWhenExact) {
    EXPECT_STREQ(kvr::project::MaskShapeKey(static_cast<MaskShape>(5)), "");
    EXPECT_STREQ(kvr::project::MaskCombineKey(static_cast<MaskCombine>(7)), "");
    MaskCombine combine = MaskCombine::Add;
    EXPECT_TRUE(kvr::project::ReadMaskCombine("replace", &combine));
    EXPECT_EQ(combine, MaskCombine::Replace);
    EXPECT_TRUE(kvr::project::ReadMaskCombine("exclude", &combine));
    EXPECT_EQ(combine, MaskCombine::Exclude);
    EXPECT_FALSE(kvr::project::ReadMaskCombine("Add", &combine));
    EXPECT_FALSE(kvr::project::ReadMaskCombine("add", nullptr));
    EXPECT_EQ(combine, MaskCombine::Exclude);
    MaskShape shape = MaskShape::Rectangle;
    EXPECT_TRUE(kvr::project::ReadMaskShape("object", &shape));
    EXPECT_EQ(shape, MaskShape::Object);
    EXPECT_FALSE(kvr::project::ReadMaskShape("ELLIPSE", &shape));
    EXPECT_FALSE(kvr::project::ReadMaskShape("path ", &shape));
    EXPECT_EQ(shape, MaskShape::Object);
}

TEST(MaskModel, NewMasksTakeTheirShapesDefaults) {
    struct Case {
        MaskShape shape;
        const wchar_t* name;
        double size;
    };
    const Case cases[] = {{MaskShape::Rectangle, L"Rectangle", 0.5},
                          {MaskShape::Ellipse, L"Ellipse", 0.5},
                          {MaskShape::Path, L"Path", 1.0},
                          {MaskShape::Brush, L"Brush", 1.0},
                          {MaskShape::Object, L"Object (Held)", 1.0},
                          {static_cast<MaskShape>(9), L"Object (Held)", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const Mask m = MakeMask(c.shape, 4, 5);
        EXPECT_EQ(m.id, 4u);
        EXPECT_EQ(m.name, c.name);
        EXPECT_TRUE(m.enabled && m.antialias && !m.invert);
        EXPECT_EQ(m.falloff, MaskFalloff::Smooth);
        EXPECT_EQ(m.direction, MaskFeatherDirection::BothSides);
        EXPECT_EQ(m.opacity.constant, 100);
        EXPECT_EQ(m.threshold.constant, 0.5);
        ASSERT_EQ(m.contours.size(), 1u);
        const MaskContour& k = m.contours[0];
        EXPECT_EQ(k.id, 5u);
        EXPECT_EQ(k.combine, MaskCombine::Add);
        EXPECT_EQ(k.x.constant, 0.5);
        EXPECT_EQ(k.width.constant, c.size);
        EXPECT_EQ(k.height.constant, c.size);
        EXPECT_EQ(k.brushSize.constant, 24);
        EXPECT_EQ(k.opacity.constant, 100);
        EXPECT_FALSE(k.trackingFrames);
    }
}

TEST(MaskModel, GesturesBecomeContoursOnlyWhenUsable) {
    using Points = std::vector<vy::Point>;
    struct Case {
        const char* label;
        MaskShape shape;
        Points points;
        bool made;
    };
    Points tooMany(1025, vy::Point{0.5f, 0.5f});
    const Case cases[] = {
        {"a dragged rectangle", MaskShape::Rectangle, {{0.2f, 0.1f}, {0.9f, 0.9f}, {0.6f, 0.5f}}, true},
        {"a rectangle without width", MaskShape::Rectangle, {{0.2f, 0.1f}, {0.2f, 0.5f}}, false},
        {"an ellipse without height", MaskShape::Ellipse, {{0.2f, 0.5f}, {0.4f, 0.5f}}, false},
        {"1025 points", MaskShape::Path, tooMany, false},
        {"a point outside the frame", MaskShape::Ellipse, {{0.2f, 0.1f}, {1.2f, 0.5f}}, false},
        {"a path of two points", MaskShape::Path, {{0.2f, 0.1f}, {0.4f, 0.5f}}, false},
        {"a brush", MaskShape::Brush, {{0.2f, 0.1f}, {0.4f, 0.5f}}, false},
        {"one point", MaskShape::Rectangle, {{0.2f, 0.1f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kvr::project::MakeSelectionContour(c.shape, c.points).has_value(), c.made);
    }
    const Points drag = {{0.2f, 0.1f}, {0.9f, 0.9f}, {0.6f, 0.5f}};
    const MaskContour rect = *kvr::project::MakeSelectionContour(MaskShape::Rectangle, drag);
    EXPECT_EQ(rect.id, 2u);
    EXPECT_EQ(rect.x.constant, (0.2f + 0.6f) / 2);
    EXPECT_EQ(rect.y.constant, (0.1f + 0.5f) / 2);
    EXPECT_EQ(rect.width.constant, std::abs(0.2f - 0.6f));
    EXPECT_EQ(rect.height.constant, std::abs(0.1f - 0.5f));
    const MaskContour path = *kvr::project::MakeSelectionContour(MaskShape::Path, drag);
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_EQ(path.points[0].id, 3u);
    EXPECT_EQ(path.points[2].id, 5u);
    EXPECT_EQ(path.points[1].x.constant, 0.9f);
    EXPECT_EQ(path.width.constant, 1.0);
}

TEST(MaskModel, AppendingGivesFreshIdsAndKeepsTheMaskOnFailure) {
    Mask m;
    m.id = 1;
    m.name = L"Shapes";
    std::string error;
    EXPECT_FALSE(kvr::project::AppendMaskContour(m, MaskContour{}, MaskCombine::Subtract, &error));
    EXPECT_EQ(error, "Start with Add or Replace before subtracting or intersecting.");
    EXPECT_TRUE(m.contours.empty());

    MaskContour path = MakeMask(MaskShape::Path, 1, 1).contours[0];
    path.points = {Point(0), Point(0), Point(0)};
    ASSERT_TRUE(kvr::project::AppendMaskContour(m, path, MaskCombine::Exclude, &error)) << error;
    EXPECT_EQ(m.contours[0].id, 2u);
    EXPECT_EQ(m.contours[0].points[2].id, 5u);
    EXPECT_EQ(m.contours[0].combine, MaskCombine::Exclude);

    ASSERT_TRUE(kvr::project::AppendMaskContour(m, MakeMask(MaskShape::Ellipse, 1, 1).contours[0],
                                                MaskCombine::Replace, &error));
    ASSERT_EQ(m.contours.size(), 1u);
    EXPECT_EQ(m.contours[0].id, 6u);  // ids of removed contours are not reused
    ASSERT_TRUE(kvr::project::AppendMaskContour(m, MakeMask(MaskShape::Ellipse, 1, 1).contours[0],
                                                MaskCombine::Intersect, &error));
    EXPECT_EQ(m.contours[1].id, 7u);

    const Mask before = m;
    MaskContour brush = MakeMask(MaskShape::Brush, 1, 1).contours[0];  // a brush without points
    EXPECT_FALSE(kvr::project::AppendMaskContour(m, brush, MaskCombine::Add, &error));
    EXPECT_EQ(error, kPointsMessage);
    EXPECT_EQ(m.contours.size(), before.contours.size());
}

TEST(MaskModel, ValidationNamesTheFirstBrokenRule) {
    struct Case {
        const char* label;
        std::function<void(Mask&)> breakIt;
        const char* message;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"untouched", [](Mask&) {}, "valid"},
        {"no id", [](Mask& m) { m.id = 0; }, "A mask needs an id, a name, and 1-64 contours."},
        {"a 257-character name", [](Mask& m) { m.name.assign(257, L'n'); },
         "A mask needs an id, a name, and 1-64 contours."},
        {"65 contours",
         [](Mask& m) {
             for (uint64_t id = 10; id < 74; ++id)
                 m.contours.push_back(MakeMask(MaskShape::Ellipse, 1, id).contours[0]);
         },
         "A mask needs an id, a name, and 1-64 contours."},
        {"falloff 4", [](Mask& m) { m.falloff = static_cast<MaskFalloff>(4); },
         "The mask edge mode is invalid."},
        {"direction 3", [](Mask& m) { m.direction = static_cast<MaskFeatherDirection>(3); },
         "The mask edge mode is invalid."},
        {"feather of two million", [](Mask& m) { m.feather.constant = 2e6; },
         "The mask edge curve is invalid."},
        {"a NaN handle time",
         [nan](Mask& m) {
             m.expand.keys = {{0, 1, vy::Interpolation::Bezier, nan}};
         },
         "The mask edge curve is invalid."},
        {"a huge handle time passes",
         [](Mask& m) {
             m.expand.keys = {{0, 1, vy::Interpolation::Bezier, 1e30}};
         },
         "valid"},
        {"a sixth mask option",
         [](Mask& m) {
             for (const wchar_t* n :
                  {L"Enabled", L"Invert", L"Antialias", L"Falloff", L"Direction", L"Opacity"}) {
                 m.optionCurves[n] = vy::Curve{0, {}};
             }
         },
         kMaskOptionMessage},
        {"five mask options",
         [](Mask& m) {
             for (const wchar_t* n : {L"Enabled", L"Invert", L"Antialias", L"Falloff", L"Direction"}) {
                 m.optionCurves[n] = vy::Curve{0, {}};
             }
         },
         "valid"},
        {"an option named Opacity",
         [](Mask& m) {
             m.optionCurves[L"Opacity"] = vy::Curve{0, {}};
         },
         kMaskOptionMessage},
        {"a falloff key of 4",
         [](Mask& m) {
             m.optionCurves[L"Falloff"].keys = {{0, 4, vy::Interpolation::Hold}};
         },
         kMaskOptionMessage},
        {"a falloff key of 2.5",
         [](Mask& m) {
             m.optionCurves[L"Falloff"].keys = {{0, 2.5, vy::Interpolation::Hold}};
         },
         kMaskOptionMessage},
        {"a linear option key",
         [](Mask& m) {
             m.optionCurves[L"Invert"].keys = {{0, 1, vy::Interpolation::Linear}};
         },
         kMaskOptionMessage},
        {"a contour combine option of 5",
         [](Mask& m) {
             m.contours[0].optionCurves[L"Combine"] = vy::Curve{5, {}};
         },
         "Shape option animation requires valid Hold keys."},
        {"a contour id equal to the mask id", [](Mask& m) { m.contours[0].id = m.id; }, kContourMessage},
        {"shape 5", [](Mask& m) { m.contours[0].shape = static_cast<MaskShape>(5); }, kContourMessage},
        {"combine 7", [](Mask& m) { m.contours[0].combine = static_cast<MaskCombine>(7); }, kContourMessage},
        {"an infinite contour width",
         [](Mask& m) { m.contours[0].width.constant = std::numeric_limits<double>::infinity(); },
         kContourCurveMessage},
        {"an object without scores",
         [](Mask& m) {
             m.contours[0] = ObjectContour(2, 1);
             m.contours[0].scores.clear();
         },
         "An object mask needs a bounded score image and model identity."},
        {"an object with a 257-byte model",
         [](Mask& m) {
             m.contours[0] = ObjectContour(2, 2);
             m.contours[0].model.assign(257, 'm');
         },
         "An object mask needs a bounded score image and model identity."},
        {"an object 1025 wide",
         [](Mask& m) {
             m.contours[0] = ObjectContour(2, 1);
             m.contours[0].scoreWidth = 1025;
         },
         "An object mask needs a bounded score image and model identity."},
        {"an empty tracking list",
         [](Mask& m) {
             m.contours[0].trackingFrames = std::make_shared<std::vector<MaskTrackFrame>>();
             m.contours[0].trackingEnd = 10;
         },
         "The tracked mask range is invalid."},
        {"a tracking range ending at its start", [](Mask& m) { m.contours[0].trackingFrames = Frames(1); },
         "The tracked mask range is invalid."},
        {"a frame at the range's end",
         [](Mask& m) {
             m.contours[0].trackingFrames = Frames(2);
             m.contours[0].trackingEnd = 10;
         },
         kTrackedMessage},
        {"frames out of order",
         [](Mask& m) {
             m.contours[0].trackingFrames = std::make_shared<std::vector<MaskTrackFrame>>(
                 std::vector<MaskTrackFrame>{{5, 0, 0, 1, {}}, {5, 0, 0, 1, {}}});
             m.contours[0].trackingEnd = 10;
         },
         kTrackedMessage},
        {"a confidence above 1",
         [](Mask& m) {
             m.contours[0].trackingFrames = std::make_shared<std::vector<MaskTrackFrame>>(
                 std::vector<MaskTrackFrame>{{0, 0, 0, 1.5f, {}}});
             m.contours[0].trackingEnd = 10;
         },
         kTrackedMessage},
        {"frame scores of another size",
         [](Mask& m) {
             m.contours[0].trackingFrames = std::make_shared<std::vector<MaskTrackFrame>>(
                 std::vector<MaskTrackFrame>{{0, 0, 0, 1, {1, 2}}});
             m.contours[0].trackingEnd = 10;
         },
         kTrackedMessage},
        {"a path of two points",
         [](Mask& m) {
             m.contours[0].shape = MaskShape::Path;
             m.contours[0].points = {Point(3), Point(4)};
         },
         kPointsMessage},
        {"a point id equal to a contour id",
         [](Mask& m) {
             m.contours[0].shape = MaskShape::Brush;
             m.contours[0].points = {Point(2)};
         },
         "Mask point ids must be nonzero and unique."},
        {"a point id of 0",
         [](Mask& m) {
             m.contours[0].shape = MaskShape::Brush;
             m.contours[0].points = {Point(0)};
         },
         "Mask point ids must be nonzero and unique."},
        {"a NaN point handle",
         [nan](Mask& m) {
             m.contours[0].shape = MaskShape::Brush;
             m.contours[0].points = {Point(3)};
             m.contours[0].points[0].outY.constant = nan;
         },
         kPointCurveMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mask m = MakeMask(MaskShape::Rectangle, 1, 2);
        c.breakIt(m);
        EXPECT_EQ(Validate(m), c.message);
    }
    EXPECT_FALSE(kvr::project::ValidateMask(Mask{}, nullptr));
}

TEST(MaskModel, BudgetsHoldAtTheirLimitsAndFailOneBeyondInTheirFamily) {
    struct Case {
        const char* label;
        std::function<void(Mask&)> fill;  // exactly at the limit
        std::function<void(Mask&)> more;  // one beyond
        const char* message;
    };
    const auto keys = [](Mask& m) { AddKeys(m.feather, 65'536); };
    const auto brushWithPoints = [](Mask& m, std::size_t count) {
        MaskContour& c = m.contours[0];
        c.shape = MaskShape::Brush;
        for (std::size_t i = 0; i < count; ++i) c.points.push_back(Point(10 + i));
    };
    const Case cases[] = {
        {"keys, crossed by a contour curve", keys, [](Mask& m) { AddKeys(m.contours[0].rotation, 1); },
         kContourCurveMessage},
        {"keys, crossed by a point curve",
         [&](Mask& m) {
             brushWithPoints(m, 1);
             AddKeys(m.feather, 65'535);
             AddKeys(m.contours[0].points[0].inX, 1);
         },
         [](Mask& m) { AddKeys(m.contours[0].points[0].outY, 1); }, kPointCurveMessage},
        {"keys, crossed by a mask option",
         [](Mask& m) {
             AddKeys(m.feather, 65'535);
             AddKeys(m.optionCurves[L"Invert"], 1, vy::Interpolation::Hold);
         },
         [](Mask& m) { AddKeys(m.optionCurves[L"Enabled"], 1, vy::Interpolation::Hold); },
         kMaskOptionMessage},
        {"keys, crossed by a contour option", [](Mask& m) { AddKeys(m.expand, 65'536); },
         [](Mask& m) { AddKeys(m.contours[0].optionCurves[L"Enabled"], 1, vy::Interpolation::Hold); },
         "Shape option animation requires valid Hold keys."},
        {"scores", [](Mask& m) { m.contours[0] = ObjectContour(2, 1024); },
         [](Mask& m) { m.contours.push_back(ObjectContour(3, 1)); }, kScoreLimitMessage},
        {"points", [&](Mask& m) { brushWithPoints(m, 4'096); },
         [](Mask& m) { m.contours[0].points.push_back(Point(99'999)); }, kPointsMessage},
        {"tracked frames",
         [](Mask& m) {
             m.contours[0].trackingFrames = Frames(8'192);
             m.contours[0].trackingEnd = 8'193 * 10;
         },
         [](Mask& m) {
             MaskContour second = MakeMask(MaskShape::Ellipse, 1, 3).contours[0];
             second.trackingFrames = Frames(1);
             second.trackingEnd = 10;
             m.contours.push_back(second);
         },
         kTrackedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mask m = MakeMask(MaskShape::Rectangle, 1, 2);
        c.fill(m);
        EXPECT_EQ(Validate(m), "valid");
        c.more(m);
        EXPECT_EQ(Validate(m), c.message);
    }
}

MaskContour Tracked(uint64_t id, std::vector<MaskTrackFrame> frames) {
    MaskContour c = MakeMask(MaskShape::Ellipse, 1, id).contours[0];
    c.x.SetKey(0, 0.3, vy::Interpolation::Linear);
    c.trackingStart = 100;
    c.trackingEnd = 400;
    c.trackFingerprint = 77;
    c.identityHigh = 5;
    c.identityLow = 6;
    c.trackingFrames = std::make_shared<const std::vector<MaskTrackFrame>>(std::move(frames));
    return c;
}

TEST(MaskModel, TrackingResolvesToStaticContoursAtASourceTime) {
    const std::vector<MaskTrackFrame> frames = {
        {100, 0.125f, 0.25f, 1, {}}, {200, 0.25f, -0.25f, 0.5f, {9}}, {300, 0, 0, 0, {}}};
    struct Case {
        const char* label;
        int64_t time;
        bool ok;
        double x;
        double y;
        MaskShape shape;
    };
    const Case cases[] = {
        {"at the start uses the first frame", 100, true, 0.625, 0.75, MaskShape::Ellipse},
        {"between frames uses the earlier", 250, true, 0.75, 0.25, MaskShape::Ellipse},
        {"a gap covers nothing", 350, true, 0.3, 0.5, MaskShape::Object},
        {"the end is outside", 400, false, 0, 0, MaskShape::Ellipse},
        {"before the start is outside", 99, false, 0, 0, MaskShape::Ellipse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mask m = MakeMask(MaskShape::Ellipse, 1, 2);
        m.contours[0] = Tracked(2, frames);
        std::string error;
        ASSERT_EQ(kvr::project::ResolveMaskTracking(m, c.time, &error), c.ok);
        const MaskContour& k = m.contours[0];
        if (!c.ok) {
            EXPECT_EQ(error,
                      "This source frame is outside the tracked mask range. Track the extended clip range.");
            EXPECT_TRUE(k.trackingFrames);
            continue;
        }
        EXPECT_EQ(k.shape, c.shape);
        EXPECT_FALSE(k.trackingFrames);
        EXPECT_EQ(k.trackingStart, 0);
        EXPECT_EQ(k.trackingEnd, 0);
        EXPECT_EQ(k.trackFingerprint, 0u);
        EXPECT_EQ(k.identityHigh, 0u);
        EXPECT_DOUBLE_EQ(k.x.Evaluate(0), c.x);
        EXPECT_DOUBLE_EQ(k.y.Evaluate(0), c.y);
        if (c.shape == MaskShape::Object) {
            EXPECT_EQ(k.scores, (std::vector<uint8_t>{0}));
            EXPECT_EQ(k.model, "kvr-track-gap");
            EXPECT_EQ(k.width.constant, 1.0);
        }
    }
    Mask replaced = MakeMask(MaskShape::Ellipse, 1, 2);
    replaced.contours[0] = Tracked(2, frames);
    ASSERT_TRUE(kvr::project::ResolveMaskTracking(replaced, 200, nullptr));
    EXPECT_EQ(replaced.contours[0].scores, (std::vector<uint8_t>{9}));

    Mask other = MakeMask(MaskShape::Ellipse, 1, 2);
    other.contours[0] = Tracked(2, frames);
    // Another source: the tracking is dropped, even at a time outside its range.
    ASSERT_TRUE(kvr::project::ResolveMaskTracking(other, 999, 5, 7, nullptr));
    EXPECT_FALSE(other.contours[0].trackingFrames);
    EXPECT_EQ(other.contours[0].x.keys.size(), 1u);
    Mask same = MakeMask(MaskShape::Ellipse, 1, 2);
    same.contours[0] = Tracked(2, frames);
    EXPECT_FALSE(kvr::project::ResolveMaskTracking(same, 999, 5, 6, nullptr));
    Mask disabled = same;
    disabled.contours[0].enabled = false;
    EXPECT_TRUE(kvr::project::ResolveMaskTracking(disabled, 999, nullptr));
    EXPECT_TRUE(disabled.contours[0].trackingFrames);
}

TEST(MaskModel, FingerprintHashesFrameBytesInOrder) {
    EXPECT_EQ(kvr::project::MaskTrackFingerprint({}), 0x14650fb0739d0383ULL);
    const std::vector<MaskTrackFrame> frames = {{0x0102, 1.0f, -2.0f, 0.5f, {0xAB}}};
    // time little-endian, then the float bit patterns 0x3F800000, 0xC0000000, 0x3F000000, then the score.
    const std::vector<uint8_t> bytes = {0x02, 0x01, 0, 0, 0,    0, 0, 0, 0,    0,   0x80,
                                        0x3F, 0,    0, 0, 0xC0, 0, 0, 0, 0x3F, 0xAB};
    uint64_t hash = 0x14650fb0739d0383ULL;
    for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ULL;
    EXPECT_EQ(kvr::project::MaskTrackFingerprint(frames), hash);
    std::vector<MaskTrackFrame> moved = frames;
    moved[0].x = 1.5f;
    EXPECT_NE(kvr::project::MaskTrackFingerprint(moved), hash);
}

TEST(MaskModel, MemoryCostCountsCapacities) {
    Mask m = MakeMask(MaskShape::Brush, 1, 2);
    const int64_t base = kvr::project::MaskMemoryCost(m);
    EXPECT_GE(base, static_cast<int64_t>(sizeof(Mask) + sizeof(MaskContour)));
    m.feather.keys.reserve(10);
    EXPECT_EQ(kvr::project::MaskMemoryCost(m), base + 10 * static_cast<int64_t>(sizeof(vy::Keyframe)));
    m.contours[0].scores.reserve(1000);
    EXPECT_EQ(kvr::project::MaskMemoryCost(m), base + 10 * static_cast<int64_t>(sizeof(vy::Keyframe)) + 1000);
    const int64_t beforeTracking = kvr::project::MaskMemoryCost(m);
    auto frames = std::make_shared<std::vector<MaskTrackFrame>>(2);
    (*frames)[1].scores.reserve(64);
    frames->reserve(4);
    m.contours[0].trackingFrames = frames;
    EXPECT_EQ(kvr::project::MaskMemoryCost(m),
              beforeTracking + 4 * static_cast<int64_t>(sizeof(MaskTrackFrame)) + 64);
}

TEST(MaskModel, VisitingReachesEveryCurveInOrderAndPreservingCopiesAnimation) {
    Mask m = MakeMask(MaskShape::Path, 1, 2);
    m.optionCurves[L"Invert"] = vy::Curve{};
    m.contours[0].optionCurves[L"Combine"] = vy::Curve{};
    m.contours[0].points = {Point(3), Point(4), Point(5)};
    double next = 0;
    kvr::project::VisitMaskCurves(m, [&next](vy::Curve& c) { c.constant = next++; });
    EXPECT_EQ(next, 4 + 1 + 8 + 1 + 3 * 6);
    EXPECT_EQ(m.threshold.constant, 3);
    EXPECT_EQ(m.optionCurves[L"Invert"].constant, 4);
    EXPECT_EQ(m.contours[0].x.constant, 5);
    EXPECT_EQ(m.contours[0].blur.constant, 12);
    EXPECT_EQ(m.contours[0].optionCurves[L"Combine"].constant, 13);
    EXPECT_EQ(m.contours[0].points[2].outY.constant, 31);
    EXPECT_THROW(kvr::project::VisitMaskCurves(m, {}), std::bad_function_call);

    Mask target = MakeMask(MaskShape::Ellipse, 9, 2);
    target.contours.push_back(MakeMask(MaskShape::Ellipse, 9, 8).contours[0]);
    kvr::project::PreserveMaskAnimation(target, m);
    EXPECT_EQ(target.id, 9u);
    EXPECT_EQ(target.name, L"Ellipse");
    EXPECT_EQ(target.feather.constant, 0);
    EXPECT_EQ(target.threshold.constant, 3);
    EXPECT_EQ(target.optionCurves.size(), 1u);
    EXPECT_EQ(target.contours[0].shape, MaskShape::Ellipse);
    EXPECT_EQ(target.contours[0].blur.constant, 12);
    EXPECT_EQ(target.contours[0].points.size(), 3u);
    EXPECT_EQ(target.contours[1].x.constant, 0.5);  // no partner: untouched
}

}  // namespace
