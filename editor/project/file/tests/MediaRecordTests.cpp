#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "editor/project/Project.h"
#include "editor/project/SampleFields.h"
#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::project::MediaItem;
using kvr::project::MediaJson;
using kvr::project::MediaOfflineReason;
using kvr::project::MediaOptimizedState;
using kvr::project::Project;
using kvr::project::ReadMedia;
using kvr::project::StabilizationState;
using kvr::testing::Edited;
using kvr::testing::ParseJson;
using vy::platform::Json;

const Json kMinimal = ParseJson(R"({"id": 5, "frameRate": {"num": 25, "den": 1}})");

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file).put('x');
}

std::string Refusal(const Json& value) {
    Project project;
    MediaItem out;
    out.id = 77;
    std::string message;
    if (ReadMedia(value, &out, &project, &message)) return {};
    EXPECT_EQ(out.id, 77u);
    EXPECT_EQ(project.data().idCounter, Project().data().idCounter);
    return message;
}

MediaItem Read(const Json& value, Project* project = nullptr) {
    Project scratch;
    MediaItem item;
    std::string message;
    EXPECT_TRUE(ReadMedia(value, &item, project ? project : &scratch, &message)) << message;
    return item;
}

std::vector<kvr::project::TrackedTargetSample> TrackedSamples(std::size_t count) {
    return std::vector<kvr::project::TrackedTargetSample>(count, {0.25f, 0.5f, 1, 0});
}

TEST(MediaRecords, RefusesOnlyWhatLeavesTheItemUnusable) {
    struct Case {
        const char* label;
        Json value;
        std::string refusal;
    };
    const Case cases[] = {
        {"not an object", Json(5), "Expected a media object."},
        {"id 0", Edited(kMinimal, {"id"}, Json(0)), "A media item has an invalid id."},
        {"no id", Edited(kMinimal, {"id"}, std::nullopt), "A media item has an invalid id."},
        {"negative id", Edited(kMinimal, {"id"}, Json(-3)),
         "A media item has a negative id, which is not an id."},
        {"no frame rate", Edited(kMinimal, {"frameRate"}, std::nullopt), "Expected a rational object."},
        {"zero denominator", Edited(kMinimal, {"frameRate", "den"}, Json(0)),
         "A rational denominator is zero."},
        {"optimized state in other case", Edited(kMinimal, {"optimizedState"}, Json("Ready")),
         "A media item has an invalid optimized media state."},
        {"negative width", Edited(kMinimal, {"width"}, Json(-1)), "A media item contains invalid metadata."},
        {"negative video duration", Edited(kMinimal, {"videoDuration"}, Json(-1)), ""},
        {"negative still frame",
         Edited(Edited(kMinimal, {"stillImage"}, Json(true)), {"frameRate", "num"}, Json(-25)),
         "A media item contains invalid metadata."},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.value), c.refusal) << c.label;
}

TEST(MediaRecords, AMinimalRecordLoadsOfflineAndRegistersItsId) {
    Project project;
    const MediaItem item = Read(Edited(kMinimal, {"id"}, Json(4000)), &project);
    EXPECT_TRUE(item.path.empty());
    EXPECT_TRUE(item.name.empty());
    EXPECT_TRUE(item.fileName.empty());
    EXPECT_TRUE(item.offline);
    EXPECT_EQ(item.offlineReason, MediaOfflineReason::FileMissing);
    EXPECT_EQ(item.optimizedState, MediaOptimizedState::NotRequested);
    EXPECT_EQ(item.posterFrame, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(item.geometryKnown);
    EXPECT_EQ(project.data().idCounter, 4000u);
}

TEST(MediaRecords, NumbersAreHeldToTheirRanges) {
    struct Case {
        const char* label;
        std::vector<std::string> key;
        Json value;
        std::int64_t (*field)(const MediaItem&);
        std::int64_t expected;
    };
    const auto rotation = [](const MediaItem& m) -> std::int64_t { return m.rotationDegrees; };
    const auto loops = [](const MediaItem& m) -> std::int64_t { return m.animatedImageLoopCount; };
    const auto depth = [](const MediaItem& m) -> std::int64_t { return m.color.bitDepth; };
    const auto overrideDepth = [](const MediaItem& m) -> std::int64_t { return m.colorOverride.bitDepth; };
    const auto poster = [](const MediaItem& m) -> std::int64_t { return m.posterFrame; };
    const Case cases[] = {
        {"rotation -90", {"rotationDegrees"}, Json(-90), rotation, 270},
        {"rotation 450", {"rotationDegrees"}, Json(450), rotation, 90},
        {"rotation 720", {"rotationDegrees"}, Json(720), rotation, 0},
        {"loops -5", {"animatedImageLoopCount"}, Json(-5), loops, -1},
        {"loops 100000", {"animatedImageLoopCount"}, Json(100000), loops, 65535},
        {"depth 0", {"colorBitDepth"}, Json(0), depth, 8},
        {"depth 300", {"colorBitDepth"}, Json(300), depth, 8},
        {"depth 10", {"colorBitDepth"}, Json(10), depth, 10},
        {"override depth 0", {"colorOverrideBitDepth"}, Json(0), overrideDepth, 1},
        {"override depth 24", {"colorOverrideBitDepth"}, Json(24), overrideDepth, 16},
        {"override depth missing", {"colorOverrideBitDepth"}, Json(), overrideDepth, 8},
        {"poster frame text", {"posterFrame"}, Json("x"), poster, 0},
    };
    for (const Case& c : cases) {
        const Json value = c.value.IsNull() ? kMinimal : Edited(kMinimal, c.key, c.value);
        EXPECT_EQ(c.field(Read(value)), c.expected) << c.label;
    }
}

TEST(MediaRecords, StillAndAnimatedPicturesFollowTheirFlags) {
    MediaItem still =
        Read(Edited(Edited(kMinimal, {"path"}, Json("/gone/PHOTO.JPG")), {"frameRate", "num"}, Json(0)));
    EXPECT_TRUE(still.stillImage);
    EXPECT_EQ(still.frameRate.num, 25);
    EXPECT_EQ(still.duration, 10'160'640'000);

    // A denominator whose product with the tick rate passes 64 bits still gives one frame's length.
    Json fine = Edited(Edited(kMinimal, {"stillImage"}, Json(true)), {"frameRate"},
                       ParseJson(R"({"num": 100000000, "den": 99999999})"));
    EXPECT_EQ(Read(fine).duration, 254'016'000'000 - 2540);

    const MediaItem animated =
        Read(Edited(Edited(kMinimal, {"stillImage"}, Json(true)), {"animatedImage"}, Json(true)));
    EXPECT_TRUE(animated.animatedImage);
    EXPECT_FALSE(animated.stillImage);
}

TEST(MediaRecords, AnalysisListsKeepOnlyUsableEntries) {
    Json value = Edited(kMinimal, {"beats"}, ParseJson(R"({"bpm": 120, "ticks": [0, 10, 10, 5, 20, -1]})"));
    value = Edited(value, {"sceneColors"},
                   ParseJson(R"({"runs": [[300, -4, 20, 100], [1, 2, 3, 0], [1, 2, 3]]})"));
    const std::string good = kvr::project::EncodeTrackedTargetSamples(TrackedSamples(3));
    Json targets{Json::Array{}};
    for (const auto& [name, samples, frames] :
         std::vector<std::tuple<std::string, std::string, int>>{{"bad text", "***", 3},
                                                                {"first", good, 5},
                                                                {"no frames", good, 0},
                                                                {"odd length", "AAAA", 3},
                                                                {"second", good, 2}}) {
        targets.Push(ParseJson("{\"name\": \"" + name + "\", \"samples\": \"" + samples +
                               "\", \"frameCount\": " + std::to_string(frames) + "}"));
    }
    targets.Push(Json(1));
    value = Edited(value, {"trackedTargets"}, targets);
    const MediaItem item = Read(value);
    EXPECT_EQ(item.beats.ticks, (std::vector<std::int64_t>{0, 10, 20}));
    ASSERT_EQ(item.sceneColors.runs.size(), 1u);
    EXPECT_EQ(item.sceneColors.runs[0], (kvr::project::SceneColorRun{255, 0, 20, 100}));
    ASSERT_EQ(item.trackedTargets.size(), 2u);
    EXPECT_EQ(item.trackedTargets[0].name, L"first");
    EXPECT_EQ(item.trackedTargets[0].frameCount, 3);
    EXPECT_EQ(item.trackedTargets[1].frameCount, 2);

    // A copy of the item shares the decoded samples rather than copying them.
    const MediaItem copy = item;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.trackedTargets[0].samples.get(), item.trackedTargets[0].samples.get());
}

TEST(MediaRecords, StabilizationReadsReadyFailedOrNotAtAll) {
    const std::string samples = kvr::project::EncodeStabilizationSamples(
        std::vector<kvr::project::StabilizationSample>(4, {1, 2, 0.5f, 1, 200}));
    const Json good =
        ParseJson(R"({"model": "homography", "frameCount": 10, "samples": ")" + samples + "\"}");
    struct Case {
        const char* label;
        Json stabilization;
        StabilizationState state;
        const wchar_t* message;
        bool kept;
    };
    const Case cases[] = {
        {"good", good, StabilizationState::Ready, L"", true},
        {"newer model", Edited(good, {"model"}, Json("perspective")), StabilizationState::Failed,
         L"Stabilized by a newer KVR. Analyzing it again on the timeline.", false},
        {"unreadable samples", Edited(good, {"samples"}, Json("%%")), StabilizationState::Failed,
         L"Its stabilization data could not be read. Analyzing it again on the timeline.", false},
        {"no frame count", Edited(good, {"frameCount"}, std::nullopt), StabilizationState::None, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MediaItem item = Read(Edited(kMinimal, {"stabilization"}, c.stabilization));
        EXPECT_EQ(item.stabilizationState, c.state);
        EXPECT_EQ(item.stabilizationMessage, c.message);
        EXPECT_EQ(item.stabilization.has_value(), c.kept);
    }
    const MediaItem item = Read(Edited(kMinimal, {"stabilization"}, good));
    EXPECT_EQ(item.stabilization->frameCount, 4);
    const MediaItem copy = item;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.stabilization->samples.get(), item.stabilization->samples.get());

    const Json legacy = Edited(kMinimal, {"stabilize"}, ParseJson(R"({"ticks": [0, 10160640000, 20321280000],
                                                                      "x": [0, 0.01, 0.02], "y": [0, 0, 0.01]})"));
    const MediaItem converted = Read(legacy);
    EXPECT_EQ(converted.stabilizationState, StabilizationState::Ready);
    ASSERT_TRUE(converted.stabilization.has_value());
    EXPECT_TRUE(converted.stabilize.ticks.empty());
    const Json written = MediaJson(converted, {});
    EXPECT_TRUE(written.Has("stabilization"));
    EXPECT_FALSE(written.Has("stabilize"));
}

TEST(MediaRecords, AnItemWrittenAndReadBackKeepsItsRecord) {
    kvr::testing::TempDir dir;
    const fs::path source = dir.path() / "media" / "clip.mov";
    const fs::path optimized = dir.path() / "cache" / "clip.optimized.mov";
    Touch(source);
    Touch(optimized);
    Project project;
    project.SetPath(dir.path() / "show.kvrproj");

    MediaItem item;
    item.id = 42;
    item.path = source;
    item.name = L"Interview";
    item.identityHigh = 0xFEDCBA9876543210ULL;
    item.identityLow = 3;
    item.fileSize = 1234;
    item.duration = 254'016'000'000;
    item.frameRate = {30000, 1001};
    item.width = 1920;
    item.height = 1080;
    item.codec = L"h264";
    item.codecProfile = 100;
    item.fontFamilies = {L"Inter"};
    item.color = {kvr::project::ColorMatrix::Bt709, kvr::project::ColorRange::Limited,
                  kvr::project::ColorTransfer::Bt1886, kvr::project::ColorPrimaries::Bt709, 10};
    item.colorOverride.range = kvr::project::ColorRange::Full;
    item.geometryKnown = true;
    item.pixelAspect = {4, 3};
    item.fieldOrder = kvr::project::MediaFieldOrder::UpperFirst;
    item.alphaMode = kvr::project::MediaAlphaMode::Premultiplied;
    item.rotationDegrees = 90;
    item.interpretation.rotation = kvr::project::MediaRotation::Clockwise270;
    item.interpretation.audioChannels = kvr::project::MediaAudioChannels::Left;
    item.interpretation.frameRate = {24, 1};
    item.metadata.title = L"Straße";
    item.metadata.keywords = {L"one, two"};
    item.posterFrame = 77;
    item.optimizedPath = optimized;
    item.optimizedState = MediaOptimizedState::Ready;
    item.extracted = true;
    item.originMediaId = 9;
    item.handleTicks = 50;
    item.beats = {{5, 9}, 128, 0.5, 1, true};
    item.sceneColors = {{{1, 2, 3, 40}}, 10, 0, true};
    kvr::project::MediaTrackedTarget target;
    target.version = 1;
    target.name = L"Face";
    target.frameCount = 2;
    target.identityHigh = item.identityHigh;
    target.samples =
        std::make_shared<const std::vector<kvr::project::TrackedTargetSample>>(TrackedSamples(2));
    item.trackedTargets.push_back(target);

    const Json json = MediaJson(item, project.data().path);
    EXPECT_EQ(json["relativePath"].AsString(""), "media/clip.mov");
    EXPECT_EQ(json["fileName"].AsString(""), "clip.mov");
    EXPECT_EQ(json["trackedTargets"][0]["identityHigh"].AsInt(0),
              static_cast<std::int64_t>(item.identityHigh));
    EXPECT_EQ(json["colorMatrix"].AsString(""), "bt709");

    MediaItem back;
    std::string message;
    ASSERT_TRUE(ReadMedia(json, &back, &project, &message)) << message;
    EXPECT_FALSE(back.offline);
    EXPECT_EQ(back.path, source);
    EXPECT_EQ(back.name, item.name);
    EXPECT_EQ(back.identityHigh, item.identityHigh);
    EXPECT_EQ(back.frameRate.num, 30000);
    EXPECT_EQ(back.codecProfile, 100);
    EXPECT_EQ(back.codecLevel, -99);
    EXPECT_EQ(back.fontFamilies, item.fontFamilies);
    EXPECT_EQ(back.color, item.color);
    EXPECT_EQ(back.colorOverride, item.colorOverride);
    EXPECT_EQ(back.pixelAspect.num, 4);
    EXPECT_EQ(back.fieldOrder, item.fieldOrder);
    EXPECT_EQ(back.alphaMode, item.alphaMode);
    EXPECT_EQ(back.interpretation.rotation, item.interpretation.rotation);
    EXPECT_EQ(back.interpretation.audioChannels, item.interpretation.audioChannels);
    EXPECT_EQ(back.interpretation.frameRate.num, 24);
    EXPECT_EQ(back.metadata.title, item.metadata.title);
    EXPECT_EQ(back.metadata.keywords, item.metadata.keywords);
    EXPECT_EQ(back.posterFrame, 77);
    EXPECT_EQ(back.optimizedState, MediaOptimizedState::Ready);
    EXPECT_TRUE(back.extracted);
    EXPECT_EQ(back.originMediaId, 9u);
    EXPECT_EQ(back.handleTicks, 50);
    EXPECT_EQ(back.beats, item.beats);
    EXPECT_EQ(back.sceneColors, item.sceneColors);
    ASSERT_EQ(back.trackedTargets.size(), 1u);
    EXPECT_EQ(back.trackedTargets[0].identityHigh, item.identityHigh);
    ASSERT_EQ(back.trackedTargets[0].samples->size(), 2u);
    EXPECT_EQ(back.trackedTargets[0].samples->front().y, 0.5f);
}

TEST(MediaRecords, TheDiskDecidesOfflineAndOptimizedState) {
    kvr::testing::TempDir dir;
    Project project;
    project.SetPath(dir.path() / "moved" / "show.kvrproj");
    const fs::path here = dir.path() / "moved" / "media" / "take.wav";
    Touch(here);
    struct Case {
        const char* label;
        Json value;
        bool offline;
        MediaOptimizedState state;
        std::string path;  // the path after loading, relative to the temporary folder
    };
    const Json ready = Edited(kMinimal, {"optimizedState"}, Json("ready"));
    const std::string gone = (dir.path() / "gone" / "take.wav").string();
    const Case cases[] = {
        {"offline true but present",
         Edited(Edited(ready, {"offline"}, Json(true)), {"path"}, Json(here.string())), false,
         MediaOptimizedState::Queued, "moved/media/take.wav"},
        {"offline false but gone",
         Edited(Edited(kMinimal, {"offline"}, Json(false)), {"path"}, Json(gone + ".x")), true,
         MediaOptimizedState::NotRequested, "gone/take.wav.x"},
        {"moved with the project", Edited(ready, {"path"}, Json(gone)), false, MediaOptimizedState::Queued,
         "moved/media/take.wav"},
        {"optimized copy present",
         Edited(Edited(ready, {"optimizedPath"}, Json(here.string())), {"path"}, Json(gone)), false,
         MediaOptimizedState::Ready, "moved/media/take.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MediaItem item = Read(c.value, &project);
        EXPECT_EQ(item.offline, c.offline);
        EXPECT_EQ(item.offlineReason, c.offline ? MediaOfflineReason::FileMissing : MediaOfflineReason::None);
        EXPECT_EQ(item.optimizedState, c.state);
        EXPECT_EQ(item.path, dir.path() / c.path);
    }
    const MediaItem moved = Read(Edited(kMinimal, {"path"}, Json(gone)), &project);
    EXPECT_EQ(moved.relativePath, fs::path("media/take.wav"));
    EXPECT_EQ(moved.fileName, L"take.wav");
}

TEST(MediaRecords, OptionalKeysAreWrittenOnlyWhenTheyHoldSomething) {
    MediaItem item;
    item.id = 3;
    item.color.bitDepth = 0;
    const Json json = MediaJson(item, {});
    for (const char* key : {"fileName", "relativePath", "bundledSoundId", "audioEdit", "codecProfile",
                            "codecLevel", "animatedImage", "animatedImageLoopCount", "fontFamilies", "beats",
                            "trackedTargets", "stabilization", "sceneColors", "stabilize"}) {
        EXPECT_FALSE(json.Has(key)) << key;
    }
    EXPECT_EQ(json["colorBitDepth"].AsInt(-1), 0);
    EXPECT_EQ(json["colorOverrideBitDepth"].AsInt(-1), 8);
    EXPECT_EQ(json["posterFrame"].AsInt(0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Read(json).posterFrame, std::numeric_limits<std::int64_t>::min());
}

}  // namespace
