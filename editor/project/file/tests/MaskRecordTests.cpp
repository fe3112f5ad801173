#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/SampleFields.h"
#include "editor/project/file/ProjectFile.h"
#include "testing/JsonTesting.h"
#include "testing/TempDir.h"

namespace {

using kvr::project::Mask;
using kvr::project::MaskContour;
using kvr::project::MaskShape;
using kvr::project::MaskTrackFrame;
using kvr::testing::ParseJson;
using vy::platform::Json;

Json Object() {
    return Json::MakeObject();
}

// Keys that hold nothing but their time.
Json KeyedCurve(std::size_t keys, std::int64_t firstTime = 0) {
    Json array{Json::Array{}};
    for (std::size_t i = 0; i < keys; ++i)
        array.Push(Object().Set("time", firstTime + static_cast<std::int64_t>(i)));
    return Object().Set("constant", 0).Set("keys", std::move(array));
}

Json ContourObject(std::uint64_t id, const char* shape) {
    return Object().Set("id", id).Set("shape", shape);
}

Json PathContour(std::uint64_t id, std::uint64_t firstPointId, std::size_t points) {
    Json array{Json::Array{}};
    for (std::size_t i = 0; i < points; ++i) array.Push(Object().Set("id", firstPointId + i));
    return ContourObject(id, "path").Set("points", std::move(array));
}

// A tracked contour whose frames hold the score text, one frame per tick from 0.
Json TrackedContour(std::uint64_t id, std::size_t frames, const Json& frameScores) {
    Json array{Json::Array{}};
    for (std::size_t i = 0; i < frames; ++i) {
        Json frame = Object().Set("time", static_cast<std::int64_t>(i)).Set("confidence", 1);
        if (!frameScores.IsNull()) frame.Set("scores", frameScores);
        array.Push(std::move(frame));
    }
    Json tracking = Object().Set("start", 0).Set("end", 1'000'000).Set("frames", std::move(array));
    return ContourObject(id, "rectangle").Set("tracking", std::move(tracking));
}

Json MaskObject(Json::Array contours) {
    return Object()
        .Set("version", 1)
        .Set("id", 1)
        .Set("name", "Mask")
        .Set("contours", Json(std::move(contours)));
}

Mask Read(const Json& value) {
    Mask mask;
    std::string message;
    EXPECT_TRUE(kvr::project::DeserializeMask(value, &mask, &message)) << message;
    return mask;
}

// The sentence of a refused read, which must leave the mask exactly as it was.
std::string Refusal(const Json& value) {
    const Mask before = kvr::project::MakeMask(MaskShape::Ellipse, 9, 10);
    Mask mask = before;
    std::string message;
    if (kvr::project::DeserializeMask(value, &mask, &message)) return {};
    EXPECT_EQ(kvr::project::SerializeMask(mask).Write(), kvr::project::SerializeMask(before).Write());
    return message;
}

Mask FullMask() {
    Mask mask = kvr::project::MakeMask(MaskShape::Rectangle, 1, 2);
    mask.name = L"Gesicht über";
    mask.invert = true;
    mask.falloff = kvr::project::MaskFalloff::EaseOut;
    mask.direction = kvr::project::MaskFeatherDirection::Outside;
    mask.feather.SetKey(10, 4, vy::Interpolation::Bezier);
    mask.optionCurves[L"Invert"] = vy::Curve{1, {}};
    mask.optionCurves[L"Invert"].SetKey(5, 0, vy::Interpolation::Hold);

    MaskContour path = kvr::project::MakeMask(MaskShape::Path, 1, 3).contours[0];
    path.combine = kvr::project::MaskCombine::Exclude;
    for (std::uint64_t id : {4, 5, 6}) {
        kvr::project::MaskPoint point;
        point.id = id;
        point.x = vy::Curve{0.1 * static_cast<double>(id), {}};
        point.outY.SetKey(3, -0.5, vy::Interpolation::Linear);
        path.points.push_back(point);
    }
    path.optionCurves[L"Combine"] = vy::Curve{2, {}};
    mask.contours.push_back(path);

    MaskContour object = kvr::project::MakeMask(MaskShape::Object, 1, 7).contours[0];
    object.scoreWidth = 2;
    object.scoreHeight = 2;
    object.scores = {0, 64, 128, 255};
    object.model = "segmenter-2";
    object.analyzedSourceTime = 1234;
    object.trackingStart = 100;
    object.trackingEnd = 400;
    object.identityHigh = 0xFEDCBA9876543210;
    object.identityLow = 5;
    const std::vector<MaskTrackFrame> frames = {{100, 0.25f, -0.5f, 1, {}}, {200, 0, 0, 0, {9, 9, 9, 1}}};
    object.trackingFrames = std::make_shared<const std::vector<MaskTrackFrame>>(frames);
    object.trackFingerprint = kvr::project::MaskTrackFingerprint(frames);
    mask.contours.push_back(object);
    return mask;
}

TEST(MaskRecords, AFullMaskSurvivesAFileRoundTrip) {
    const Mask mask = FullMask();
    std::string message;
    ASSERT_TRUE(kvr::project::ValidateMask(mask, &message)) << message;
    kvr::testing::TempDir folder;
    const Json written = kvr::project::SerializeMask(mask);
    ASSERT_TRUE(Json::WriteFile(folder / "mask.json", written, 0));
    Json value;
    ASSERT_TRUE(Json::ReadFile(folder / "mask.json", &value));
    const Mask read = Read(value);
    EXPECT_EQ(kvr::project::SerializeMask(read).Write(), written.Write());
    ASSERT_EQ(read.contours.size(), 3u);
    const MaskContour& object = read.contours[2];
    EXPECT_EQ(object.scores, mask.contours[2].scores);
    ASSERT_TRUE(object.trackingFrames);
    EXPECT_EQ(object.trackingFrames->at(1).scores, (std::vector<std::uint8_t>{9, 9, 9, 1}));
    EXPECT_EQ(object.trackFingerprint, mask.contours[2].trackFingerprint);
    EXPECT_EQ(object.identityHigh, 0xFEDCBA9876543210u);
    EXPECT_EQ(written["contours"][2]["tracking"]["reviewFrames"].AsUint(0), 1u);
}

TEST(MaskRecords, TheSummaryLeavesOutScoresAndFramesButCountsThem) {
    const Json summary = kvr::project::SerializeMaskSummary(FullMask());
    const Json& object = summary["contours"][2];
    EXPECT_EQ(object["scores"].AsString("?"), "");
    EXPECT_EQ(object["tracking"]["frames"].Size(), 0u);
    EXPECT_EQ(object["tracking"]["frameCount"].AsUint(0), 2u);
    EXPECT_EQ(kvr::testing::RefusalOf<Mask>(kvr::project::DeserializeMask, summary),
              "The object mask score image is invalid.");

    Mask plain = FullMask();
    plain.contours.pop_back();
    EXPECT_EQ(kvr::project::SerializeMaskSummary(plain).Write(), kvr::project::SerializeMask(plain).Write());
}

TEST(MaskRecords, MissingMembersReadAsTheirDefaults) {
    const Mask read = Read(MaskObject({ContourObject(2, "ellipse")}));
    EXPECT_TRUE(read.enabled);
    EXPECT_TRUE(read.antialias);
    EXPECT_EQ(read.opacity.constant, 100);
    EXPECT_EQ(read.threshold.constant, 0.5);
    ASSERT_EQ(read.contours.size(), 1u);
    const MaskContour& contour = read.contours[0];
    EXPECT_EQ(contour.combine, kvr::project::MaskCombine::Add);
    EXPECT_EQ(contour.width.constant, 0.5);
    EXPECT_EQ(contour.brushSize.constant, 24);
    EXPECT_EQ(contour.opacity.constant, 100);
    EXPECT_FALSE(contour.trackingFrames);
    EXPECT_EQ(
        Read(MaskObject({ContourObject(2, "rectangle").Set("points", Json())})).contours[0].points.size(),
        0u);
}

TEST(MaskRecords, RefusalsNameTheFirstFailingCheck) {
    const Json base = MaskObject({ContourObject(2, "rectangle")});
    const auto with = [&base](const char* key, Json value) { return Json(base).Set(key, std::move(value)); };
    const auto contour = [](Json value) { return MaskObject({std::move(value)}); };
    const std::string version = "The mask version or contour list is invalid.";
    const std::string contourMessage = "The mask contour id, shape, or combine mode is invalid.";
    const std::string image = "The object mask score image is invalid.";
    const Json objectContour = ContourObject(2, "object").Set("scoreWidth", 2).Set("scoreHeight", 2);
    struct Case {
        const char* label;
        Json value;
        std::string message;
    };
    const Case cases[] = {
        {"the base", base, ""},
        {"not an object", Json(Json::Array{}), version},
        {"version 2", with("version", 2), version},
        {"no version", Json(base).Set("version", Json()), version},
        {"contours of another kind", with("contours", Object()), version},
        {"no id", with("id", Json()), "A mask id must be positive."},
        {"a negative id", with("id", -3), "A mask has a negative id, which is not an id."},
        {"no name", with("name", Json()), "A mask needs an id, a name, and 1-64 contours."},
        {"no contours", with("contours", Json(Json::Array{})),
         "A mask needs an id, a name, and 1-64 contours."},
        {"falloff 4", with("falloff", 4), "The mask falloff or feather direction is invalid."},
        {"direction -1", with("direction", -1), "The mask falloff or feather direction is invalid."},
        {"option curves of another kind", with("optionCurves", Json(Json::Array{})),
         "Invalid mask option curves."},
        {"six option curves",
         with("optionCurves",
              Object().Set("a", 1).Set("b", 1).Set("c", 1).Set("d", 1).Set("e", 1).Set("f", 1)),
         "Invalid mask option curves."},
        {"an unknown option", with("optionCurves", Object().Set("Opacity", KeyedCurve(0))),
         "Mask option animation requires valid Hold keys."},
        {"a malformed curve", with("feather", Object().Set("keys", Object())),
         "Curve keys must be an array."},
        {"a contour that is no object", contour(Json(3)), contourMessage},
        {"a contour without an id", contour(Object().Set("shape", "path")), contourMessage},
        {"a contour without a shape", contour(Object().Set("id", 2)), contourMessage},
        {"an unknown combine", contour(ContourObject(2, "ellipse").Set("combine", "Add")), contourMessage},
        {"three contour option curves",
         contour(
             ContourObject(2, "ellipse").Set("optionCurves", Object().Set("a", 1).Set("b", 1).Set("c", 1))),
         "Invalid mask option curves."},
        {"a contour curve that is no object", contour(ContourObject(2, "ellipse").Set("blur", 4)),
         "Expected a curve object."},
        {"points of another kind", contour(ContourObject(2, "path").Set("points", Object())),
         "Mask points must be an array."},
        {"a point that is no object",
         contour(ContourObject(2, "brush").Set("points", Json(Json::Array{Json(1)}))),
         "The mask point id is invalid."},
        {"a point without an id",
         contour(ContourObject(2, "brush").Set("points", Json(Json::Array{Object()}))),
         "The mask point id is invalid."},
        {"a path of two points", contour(PathContour(2, 3, 2)),
         "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points."},
        {"a repeated point id", contour(PathContour(2, 2, 3)), "Mask point ids must be nonzero and unique."},
        {"scores of a 1025-wide image",
         contour(Json(objectContour).Set("scoreWidth", 1025).Set("scores", "")), image},
        {"scores of a zero-high image", contour(Json(objectContour).Set("scoreHeight", 0).Set("scores", "")),
         image},
        {"a score of 256", contour(Json(objectContour).Set("scores", ParseJson("[0,64,128,256]"))),
         "An object mask score is invalid."},
        {"a score that is text", contour(Json(objectContour).Set("scores", ParseJson(R"([0,64,"x",255])"))),
         "An object mask score is invalid."},
        {"three scores", contour(Json(objectContour).Set("scores", ParseJson("[0,64,128]"))), image},
        {"scores that do not decode", contour(Json(objectContour).Set("scores", "@@")), image},
        {"scores of another kind", contour(Json(objectContour).Set("scores", 4)), image},
        {"an object contour without scores", contour(objectContour),
         "An object mask needs a bounded score image and model identity."},
        {"tracking of another kind", contour(ContourObject(2, "ellipse").Set("tracking", 1)),
         "Tracked mask data is invalid."},
        {"tracking without frames", contour(ContourObject(2, "ellipse").Set("tracking", Object())),
         "Tracked mask data is invalid."},
        {"a frame that is a number",
         contour(
             ContourObject(2, "ellipse").Set("tracking", Object().Set("frames", Json(Json::Array{Json(2)})))),
         "Tracked masks exceed the sample limit."},
        {"frame scores of another kind", contour(TrackedContour(2, 1, Json(true))),
         "Tracked mask score is invalid."},
        {"frame scores that do not decode", contour(TrackedContour(2, 1, Json("%%"))),
         "Tracked mask score is invalid."},
        {"a frame score array of the wrong size", contour(TrackedContour(2, 1, ParseJson("[1]"))),
         "Tracked masks exceed the score budget."},
        {"tracking with frames out of order",
         contour(ContourObject(2, "ellipse")
                     .Set("tracking",
                          Object().Set("end", 9).Set("frames", ParseJson(R"([{"time":5},{"time":5}])")))),
         "Tracked mask frames exceed their bounds or are invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.value), c.message);
    }
    EXPECT_EQ(kvr::testing::RefusalOf<Mask>(
                  [](const Json& value, Mask*, std::string* error) {
                      return kvr::project::DeserializeMask(value, nullptr, error);
                  },
                  base),
              version);
}

TEST(MaskRecords, ScoresReadFromArraysAndFromTheirEncodedTextAlike) {
    const std::vector<std::uint8_t> bytes = {0, 64, 128, 255};
    const Json objectContour = ContourObject(2, "object").Set("scoreWidth", 2).Set("scoreHeight", 2);
    const Mask fromArray = Read(MaskObject({Json(objectContour).Set("scores", ParseJson("[0,64,128,255]"))}));
    const Mask fromText =
        Read(MaskObject({Json(objectContour).Set("scores", kvr::project::EncodeMaskScores(bytes))}));
    EXPECT_EQ(fromArray.contours[0].scores, bytes);
    EXPECT_EQ(fromText.contours[0].scores, bytes);

    // Frame scores: an empty array is no image; the counts the document states are not read.
    Json tracked = TrackedContour(2, 2, Json(Json::Array{}));
    Json tracking = tracked["tracking"];
    tracking.Set("frameCount", 99).Set("reviewFrames", 7);
    const Mask read = Read(MaskObject({tracked.Set("tracking", tracking)}));
    ASSERT_TRUE(read.contours[0].trackingFrames);
    EXPECT_EQ(read.contours[0].trackingFrames->size(), 2u);
    EXPECT_TRUE(read.contours[0].trackingFrames->at(0).scores.empty());
    EXPECT_EQ(kvr::project::SerializeMask(read)["contours"][0]["tracking"]["frameCount"].AsUint(0), 2u);
}

TEST(MaskRecords, AnEmptyTrackedFrameListIsRefusedByTheMaskCheck) {
    const Json tracking = Object().Set("start", 0).Set("end", 10).Set("frames", Json(Json::Array{}));
    EXPECT_EQ(Refusal(MaskObject({ContourObject(2, "ellipse").Set("tracking", tracking)})),
              "The tracked mask range is invalid.");
}

TEST(MaskRecords, EachLimitOfAMaskHoldsAtItsValueAndFailsOnePast) {
    const auto contours = [](std::size_t count) {
        Json::Array list;
        for (std::size_t i = 0; i < count; ++i) list.push_back(ContourObject(2 + i, "rectangle"));
        return MaskObject(std::move(list));
    };
    const auto keys = [](std::size_t total) {
        // Spread over the mask, a contour and a point.
        Json point = Object().Set("id", 50).Set("outY", KeyedCurve(total - 65'535));
        Json brush =
            ContourObject(2, "brush").Set("x", KeyedCurve(1)).Set("points", Json(Json::Array{point}));
        return MaskObject({std::move(brush)}).Set("feather", KeyedCurve(65'534, -100'000));
    };
    const auto frames = [](std::size_t second) {
        return MaskObject({TrackedContour(2, 4096, Json()), TrackedContour(3, second, Json())});
    };
    struct Case {
        const char* label;
        Json value;
        std::string message;
    };
    const Case cases[] = {
        {"64 contours", contours(64), ""},
        {"65 contours", contours(65), "The mask version or contour list is invalid."},
        {"4096 points", MaskObject({PathContour(2, 100, 2048), PathContour(3, 10'000, 2048)}), ""},
        {"4097 points", MaskObject({PathContour(2, 100, 2048), PathContour(3, 10'000, 2049)}),
         "A mask exceeds the 4096-point limit."},
        {"65536 keys", keys(65'536), ""},
        {"65537 keys", keys(65'537), "A mask exceeds the 65536-key animation limit."},
        {"8192 tracked frames", frames(4096), ""},
        {"8193 tracked frames", frames(4097), "Tracked masks exceed the sample limit."},
        {"a 1024 by 1024 score image",
         MaskObject(
             {ContourObject(2, "object")
                  .Set("scoreWidth", 1024)
                  .Set("scoreHeight", 1024)
                  .Set("scores", kvr::project::EncodeMaskScores(std::vector<std::uint8_t>(1 << 20, 7)))}),
         ""},
        {"a 1 by 1 score image",
         MaskObject(
             {ContourObject(2, "object").Set("scoreWidth", 1).Set("scoreHeight", 1).Set("scores", "BQE=")}),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.value), c.message);
    }
}

TEST(MaskRecords, TrackedScoresStayWithinTheirBudget) {
    // 128 frames of a 1024 by 1024 score image fill the budget exactly; each is a few bytes of runs.
    const std::string score = kvr::project::EncodeMaskScores(std::vector<std::uint8_t>(1 << 20, 200));
    for (const std::size_t count : {std::size_t{128}, std::size_t{129}}) {
        SCOPED_TRACE(count);
        Json contour = TrackedContour(2, count, Json(score));
        contour.Set("shape", "object").Set("scoreWidth", 1024).Set("scoreHeight", 1024).Set("scores", score);
        EXPECT_EQ(Refusal(MaskObject({std::move(contour)})),
                  count == 128 ? "" : "Tracked masks exceed the score budget.");
    }
}

}  // namespace
