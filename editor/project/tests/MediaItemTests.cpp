#include "editor/project/MediaItem.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "testing/ValueTesting.h"

namespace {

using kvr::project::ColorInfo;
using kvr::project::MediaAudioChannels;
using kvr::project::MediaItem;
using kvr::project::MediaStabilize;
using kvr::project::MediaTrackedTarget;
using kvr::project::TrackedTargetSample;

constexpr int64_t kFrame25 = 10'160'640'000;  // one frame at 25 fps

MediaTrackedTarget SampleTarget() {
    MediaTrackedTarget t;
    t.version = 2;
    t.id = 9;
    t.name = L"Ball";
    t.frameRate = {30000, 1001};
    t.frameCount = 3;
    t.seedWidth = 0.1;
    t.samples = std::make_shared<const std::vector<TrackedTargetSample>>(
        std::vector<TrackedTargetSample>{{0.5f, 0.5f, 1, 0}, {0.6f, 0.5f, 1, 0}});
    return t;
}

TEST(MediaItem, DefaultItemHasUnreportedProfileNoPosterAndProgressiveStraightPictures) {
    const MediaItem m;
    EXPECT_EQ(m.id, 0u);
    EXPECT_EQ(m.codecProfile, -99);
    EXPECT_EQ(m.codecLevel, -99);
    EXPECT_EQ(m.animatedImageLoopCount, -1);
    EXPECT_EQ(m.frameRate, (vy::Rational{0, 1}));
    EXPECT_EQ(m.pixelAspect, (vy::Rational{1, 1}));
    EXPECT_EQ(m.fieldOrder, kvr::project::MediaFieldOrder::Progressive);
    EXPECT_EQ(m.alphaMode, kvr::project::MediaAlphaMode::Straight);
    EXPECT_EQ(m.posterFrame, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(m.optimizedState, kvr::project::MediaOptimizedState::NotRequested);
    EXPECT_TRUE(m.color == ColorInfo{});
    EXPECT_EQ(m.color.bitDepth, 8);
    EXPECT_EQ(m.colorOverride.bitDepth, 8);
    EXPECT_EQ(m.interpretation.frameRate, (vy::Rational{0, 1}));
    EXPECT_EQ(m.interpretation.pixelAspect, (vy::Rational{0, 1}));
    EXPECT_EQ(m.interpretation.fieldOrder, kvr::project::MediaFieldOrder::Source);
    EXPECT_EQ(m.interpretation.alpha, kvr::project::MediaAlphaMode::Source);
    EXPECT_EQ(m.interpretation.rotation, kvr::project::MediaRotation::Source);
    EXPECT_EQ(m.interpretation.audioChannels, MediaAudioChannels::Source);
    EXPECT_EQ(m.interpretation.audioStreamIndex, -1);
    EXPECT_FALSE(m.offline);
    EXPECT_FALSE(m.stabilization.has_value());
    EXPECT_FALSE(m.beats.present);
    EXPECT_EQ(m.stabilize.present, 0);
    EXPECT_TRUE(m.trackedTargets.empty());
    EXPECT_TRUE(m.path.empty());
}

TEST(MediaItem, ColorInfoEqualityComparesAllFiveFields) {
    kvr::testing::ExpectEveryChangeBreaksEquality<ColorInfo>(
        ColorInfo{},
        {
            {"matrix", [](ColorInfo& c) { c.matrix = kvr::project::ColorMatrix::Bt709; }},
            {"range", [](ColorInfo& c) { c.range = kvr::project::ColorRange::Full; }},
            {"transfer", [](ColorInfo& c) { c.transfer = kvr::project::ColorTransfer::Pq; }},
            {"primaries", [](ColorInfo& c) { c.primaries = kvr::project::ColorPrimaries::Dcip3; }},
            {"bitDepth", [](ColorInfo& c) { c.bitDepth = 10; }},
        });
}

TEST(MediaItem, ColourTokensNameEachValueAndFallBackToAuto) {
    struct Case {
        int value;
        std::string matrix, range, transfer, primaries;
    };
    const Case cases[] = {
        {0, "auto", "auto", "auto", "auto"},      {1, "rgb", "limited", "srgb", "bt601"},
        {2, "bt601", "full", "bt1886", "bt709"},  {3, "bt709", "auto", "gamma22", "bt2020"},
        {4, "bt2020", "auto", "linear", "dcip3"}, {5, "auto", "auto", "pq", "auto"},
        {6, "auto", "auto", "hlg", "auto"},       {7, "auto", "auto", "auto", "auto"},
        {255, "auto", "auto", "auto", "auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto v = static_cast<uint8_t>(c.value);
        EXPECT_EQ(kvr::project::ColorMatrixToken(static_cast<kvr::project::ColorMatrix>(v)), c.matrix);
        EXPECT_EQ(kvr::project::ColorRangeToken(static_cast<kvr::project::ColorRange>(v)), c.range);
        EXPECT_EQ(kvr::project::ColorTransferToken(static_cast<kvr::project::ColorTransfer>(v)), c.transfer);
        EXPECT_EQ(kvr::project::ColorPrimariesToken(static_cast<kvr::project::ColorPrimaries>(v)),
                  c.primaries);
    }
}

TEST(MediaItem, EffectiveAudioChannelCountFollowsTheInterpretation) {
    struct Case {
        int interpretation;
        int32_t probed;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 6, 6}, {0, 80, 64}, {0, -3, 0}, {0, 64, 64}, {1, 6, 1},
        {2, 6, 2}, {3, 6, 1},   {4, 6, 1},  {5, 6, 0},   {200, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interpretation) + " over " + std::to_string(c.probed));
        MediaItem m;
        m.channelCount = c.probed;
        m.interpretation.audioChannels = static_cast<MediaAudioChannels>(c.interpretation);
        EXPECT_EQ(m.EffectiveAudioChannelCount(), c.expected);
    }
}

TEST(MediaItem, StreamLabelsAreNumberedOnlyAmongSeveralStreams) {
    EXPECT_EQ(kvr::project::MediaStreamLabel(false, 1, 2), L"Audio 2");
    EXPECT_EQ(kvr::project::MediaStreamLabel(true, 0, 1), L"Video");
    EXPECT_EQ(kvr::project::MediaStreamLabel(true, 0, 0), L"Video");
    EXPECT_EQ(kvr::project::MediaStreamLabel(true, 11, 12), L"Video 12");
    EXPECT_EQ(kvr::project::MediaStreamLabel(false, std::numeric_limits<int32_t>::max(), 3),
              L"Audio 2147483648");
}

TEST(MediaItem, TrackedTargetsCompareRatesAsNumbersAndSamplesByIdentity) {
    const MediaTrackedTarget base = SampleTarget();
    MediaTrackedTarget sameRate = base;
    sameRate.frameRate = {60000, 2002};
    EXPECT_TRUE(sameRate == base);

    MediaTrackedTarget reanalysed = base;
    reanalysed.samples = std::make_shared<const std::vector<TrackedTargetSample>>(*base.samples);
    EXPECT_FALSE(reanalysed == base);

    kvr::testing::ExpectEveryChangeBreaksEquality<MediaTrackedTarget>(
        base, {
                  {"version", [](MediaTrackedTarget& t) { t.version = 3; }},
                  {"id", [](MediaTrackedTarget& t) { t.id = 10; }},
                  {"name", [](MediaTrackedTarget& t) { t.name = L"Bat"; }},
                  {"streamIndex", [](MediaTrackedTarget& t) { t.streamIndex = 1; }},
                  {"frameRate",
                   [](MediaTrackedTarget& t) {
                       t.frameRate = {30, 1};
                   }},
                  {"rangeStart", [](MediaTrackedTarget& t) { t.rangeStart = 1; }},
                  {"frameCount", [](MediaTrackedTarget& t) { t.frameCount = 4; }},
                  {"seedTime", [](MediaTrackedTarget& t) { t.seedTime = 1; }},
                  {"seedX", [](MediaTrackedTarget& t) { t.seedX = 0.1; }},
                  {"seedY", [](MediaTrackedTarget& t) { t.seedY = 0.1; }},
                  {"seedWidth", [](MediaTrackedTarget& t) { t.seedWidth = 0.2; }},
                  {"seedHeight", [](MediaTrackedTarget& t) { t.seedHeight = 0.2; }},
                  {"analyzedWidth", [](MediaTrackedTarget& t) { t.analyzedWidth = 640; }},
                  {"analyzedHeight", [](MediaTrackedTarget& t) { t.analyzedHeight = 360; }},
                  {"samples", [](MediaTrackedTarget& t) { t.samples.reset(); }},
                  {"identityHigh", [](MediaTrackedTarget& t) { t.identityHigh = 1; }},
                  {"identityLow", [](MediaTrackedTarget& t) { t.identityLow = 1; }},
              });
}

TEST(MediaItem, CopiesShareSampleListsAndDeepCopyEverythingElse) {
    MediaItem first;
    first.name = L"Clip 001, a name long enough to sit on the heap";
    first.metadata.keywords = {L"beach"};
    first.beats.ticks = {1, 2, 3};
    first.stabilize.ticks = {0, kFrame25};
    first.trackedTargets = {SampleTarget()};
    kvr::project::MediaStabilization stabilization;
    stabilization.samples = std::make_shared<const std::vector<kvr::project::StabilizationSample>>(4);
    first.stabilization = stabilization;

    MediaItem copy = first;
    EXPECT_TRUE(copy.trackedTargets == first.trackedTargets);
    EXPECT_EQ(copy.trackedTargets[0].samples.get(), first.trackedTargets[0].samples.get());
    EXPECT_EQ(copy.stabilization->samples.get(), first.stabilization->samples.get());

    copy.metadata.keywords.push_back(L"sunset");
    copy.beats.ticks[0] = 7;
    copy.stabilize.ticks.push_back(2 * kFrame25);
    copy.trackedTargets[0].name = L"Other";
    EXPECT_EQ(first.metadata.keywords.size(), 1u);
    EXPECT_EQ(first.beats.ticks[0], 1);
    EXPECT_EQ(first.stabilize.ticks.size(), 2u);
    EXPECT_EQ(first.trackedTargets[0].name, L"Ball");

    MediaItem moved = std::move(copy);
    EXPECT_TRUE(copy.name.empty());
    EXPECT_TRUE(copy.trackedTargets.empty());
    EXPECT_TRUE(copy.beats.ticks.empty());
    EXPECT_EQ(moved.trackedTargets.size(), 1u);
}

MediaStabilize Legacy(std::vector<int64_t> ticks, std::vector<float> x, std::vector<float> y) {
    MediaStabilize legacy;
    legacy.ticks = std::move(ticks);
    legacy.x = std::move(x);
    legacy.y = std::move(y);
    legacy.streamIndex = 1;
    legacy.present = 1;
    return legacy;
}

TEST(MediaItem, LegacyStabilizeOffsetsBecomeTranslationSamples) {
    MediaItem item;
    item.width = 1280;
    item.height = 720;
    item.identityHigh = 11;
    item.identityLow = 12;
    // Three samples one 25 fps frame apart, starting two frames in.
    const auto legacy = Legacy({2 * kFrame25, 3 * kFrame25, 4 * kFrame25}, {0, 0.5f, 0.25f}, {0, -0.25f, 0});

    const auto result = kvr::project::MediaStabilizationFromLegacy(item, legacy);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->version, 1u);
    EXPECT_EQ(result->mode, static_cast<uint32_t>(kvr::project::StabilizationModel::Translation));
    EXPECT_EQ(result->streamIndex, 1);
    EXPECT_EQ(result->frameRate, (vy::Rational{25, 1}));
    EXPECT_EQ(result->analyzedWidth, 1280);
    EXPECT_EQ(result->analyzedHeight, 720);
    EXPECT_EQ(result->identityHigh, 11u);
    EXPECT_EQ(result->identityLow, 12u);
    ASSERT_NE(result->samples, nullptr);
    // Two leading still samples, one more still sample, then the two differences.
    ASSERT_EQ(result->samples->size(), 5u);
    EXPECT_EQ(result->frameCount, 5);
    for (const auto& s : *result->samples) {
        EXPECT_EQ(s.confidence, 255);
        EXPECT_EQ(s.rotation, 0);
        EXPECT_EQ(s.scale, 0);
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*result->samples)[i].dx, 0);
        EXPECT_EQ((*result->samples)[i].dy, 0);
    }
    EXPECT_FLOAT_EQ((*result->samples)[3].dx, 640);
    EXPECT_FLOAT_EQ((*result->samples)[3].dy, -180);
    EXPECT_FLOAT_EQ((*result->samples)[4].dx, -320);
    EXPECT_FLOAT_EQ((*result->samples)[4].dy, 180);
}

TEST(MediaItem, LegacyConversionUsesAFullHdFrameWhenTheSizeIsUnknown) {
    const auto result =
        kvr::project::MediaStabilizationFromLegacy(MediaItem{}, Legacy({0, kFrame25}, {0, 1}, {0, 1}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->analyzedWidth, 1920);
    EXPECT_EQ(result->analyzedHeight, 1080);
    ASSERT_EQ(result->samples->size(), 2u);
    EXPECT_FLOAT_EQ((*result->samples)[1].dx, 1920);
    EXPECT_FLOAT_EQ((*result->samples)[1].dy, 1080);
}

TEST(MediaItem, LegacyConversionRefusesInconsistentOffsets) {
    struct Case {
        std::string name;
        MediaStabilize legacy;
    };
    MediaStabilize absent = Legacy({0, kFrame25}, {0, 0}, {0, 0});
    absent.present = 0;
    const Case cases[] = {
        {"absent", absent},
        {"one sample", Legacy({0}, {0}, {0})},
        {"short x", Legacy({0, kFrame25}, {0}, {0, 0})},
        {"short y", Legacy({0, kFrame25}, {0, 0}, {0})},
        {"not increasing", Legacy({kFrame25, kFrame25}, {0, 0}, {0, 0})},
        {"backwards", Legacy({kFrame25, 0}, {0, 0}, {0, 0})},
        {"step below a tick", Legacy({0, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kvr::project::MediaStabilizationFromLegacy(MediaItem{}, c.legacy).has_value());
    }
}

TEST(MediaItem, LegacyConversionBoundsAnUnwieldyRateDenominator) {
    // A step of 254,016,000,001 ticks reduces to a denominator far above what the conversions allow.
    const int64_t step = vy::kTicksPerSecond + 1;
    const auto result =
        kvr::project::MediaStabilizationFromLegacy(MediaItem{}, Legacy({0, step}, {0, 0}, {0, 0}));
    ASSERT_TRUE(result.has_value());
    EXPECT_LE(result->frameRate.den, 36'310'201);
    EXPECT_GE(result->frameRate.num, 1);
}

TEST(MediaItem, LegacyConversionSurvivesTimesAtTheEndsOfTheTickRange) {
    const auto result = kvr::project::MediaStabilizationFromLegacy(
        MediaItem{},
        Legacy({std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}, {0, 0}, {0, 0}));
    ASSERT_TRUE(result.has_value());
    EXPECT_GE(result->frameRate.num, 1);
    EXPECT_LE(result->frameRate.den, 36'310'201);
    EXPECT_EQ(result->frameCount, 2);
}

TEST(MediaItem, InterpretationsCompareRatesAsRatiosAndTheRestExactly) {
    using kvr::project::MediaInterpretation;
    struct Case {
        const char* name;
        void (*change)(MediaInterpretation&);
        bool equal;
    };
    const Case cases[] = {
        {"60/2 equals 30/1",
         [](MediaInterpretation& i) {
             i.frameRate = {60, 2};
         },
         true},
        {"huge terms compare without overflow",
         [](MediaInterpretation& i) {
             i.frameRate = {std::numeric_limits<int64_t>::max(), 1};
         },
         false},
        {"another pixel aspect",
         [](MediaInterpretation& i) {
             i.pixelAspect = {4, 3};
         },
         false},
        {"another rotation", [](MediaInterpretation& i) { i.rotation = kvr::project::MediaRotation::None; },
         false},
        {"another audio stream", [](MediaInterpretation& i) { i.audioStreamIndex = 2; }, false},
    };
    MediaInterpretation base;
    base.frameRate = {30, 1};
    for (const Case& c : cases) {
        MediaInterpretation other = base;
        c.change(other);
        EXPECT_EQ(base == other, c.equal) << c.name;
    }
}

}  // namespace
