#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "editor/project/SampleFields.h"
#include "framework/platform/Base64.h"

namespace kvr::project {
namespace {

std::vector<unsigned char> Bytes(const std::string& text) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(vy::platform::DecodeBase64(text, bytes));
    return bytes;
}

std::string Wrap(const std::vector<unsigned char>& bytes) {
    return vy::platform::EncodeBase64(bytes.data(), bytes.size());
}

TEST(SampleFieldsTest, TrackedSamplesStoreFixedPointLittleEndianAndClamp) {
    const std::vector<TrackedTargetSample> samples{{0.5f, 2.5f, 1, 1}};
    const std::string text = EncodeTrackedTargetSamples(samples);
    EXPECT_EQ(Bytes(text), (std::vector<unsigned char>{0x00, 0x20, 0xFF, 0x7F, 0x01, 0x01}));
    std::vector<TrackedTargetSample> back;
    ASSERT_TRUE(DecodeTrackedTargetSamples(text, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FLOAT_EQ(back[0].x, 0.5f);
    EXPECT_FLOAT_EQ(back[0].y, 32767.0f / 16384.0f);
    EXPECT_EQ(back[0].found, 1);
}

TEST(SampleFieldsTest, StabilizationSamplesRoundTripAndStoreNanAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<StabilizationSample> samples{{-0.0078f, 1.5f, 0.25f, -0.5f, 255},
                                                   {nan, nan, nan, nan, 0}};
    std::vector<StabilizationSample> back;
    ASSERT_TRUE(DecodeStabilizationSamples(EncodeStabilizationSamples(samples), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].dx, 0.0f);
    EXPECT_FLOAT_EQ(back[0].dy, 1.5f);
    EXPECT_FLOAT_EQ(back[0].rotation, 0.25f);
    EXPECT_FLOAT_EQ(back[0].scale, -0.5f);
    EXPECT_EQ(back[0].confidence, 255);
    EXPECT_EQ(back[1].dx, 0.0f);
    EXPECT_EQ(back[1].scale, 0.0f);
}

TEST(SampleFieldsTest, SampleDecodingRefusesPartialRecordsAndBadText) {
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"seven bytes", Wrap(std::vector<unsigned char>(7, 1))},
        {"not base64", "@@@@"},
        {"unpadded", "AAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<TrackedTargetSample> tracked{{}};
        EXPECT_FALSE(DecodeTrackedTargetSamples(c.text, tracked));
        EXPECT_TRUE(tracked.empty());
    }
    std::vector<StabilizationSample> none{{}};
    EXPECT_TRUE(DecodeStabilizationSamples("", none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(EncodeStabilizationSamples({}), "");
}

TEST(SampleFieldsTest, MaskScoresRunLengthEncodeWithLeb128Lengths) {
    const std::vector<unsigned char> zeros(300, 0);
    const std::string text = EncodeMaskScores(zeros);
    EXPECT_EQ(text, "AKwC");
    EXPECT_EQ(Bytes(text), (std::vector<unsigned char>{0x00, 0xAC, 0x02}));
    std::vector<unsigned char> back;
    EXPECT_TRUE(DecodeMaskScores(text, 300, back));
    EXPECT_EQ(back, zeros);

    const std::vector<unsigned char> mixed{1, 1, 2, 3, 3, 3};
    EXPECT_TRUE(DecodeMaskScores(EncodeMaskScores(mixed), mixed.size(), back));
    EXPECT_EQ(back, mixed);
    EXPECT_EQ(EncodeMaskScores({}), "");
}

TEST(SampleFieldsTest, MaskScoreDecodingRefusesBadStreamsAndLeavesNothing) {
    const std::vector<unsigned char> tooLongLength{0x00, 0x81, 0x80, 0x80, 0x80, 0x80,
                                                   0x80, 0x80, 0x80, 0x80, 0x01};
    struct Case {
        const char* label;
        std::string text;
        std::size_t expected;
    };
    const Case cases[] = {
        {"one short", "AKwC", 299},
        {"one over", "AKwC", 301},
        {"zero-length run", Wrap({0x05, 0x00}), 0},
        {"value byte at the end", Wrap({0x05, 0x01, 0x07}), 1},
        {"ends inside a length", Wrap({0x05, 0x81}), 1},
        {"length with a ninth continuation", Wrap(tooLongLength), 1},
        {"empty text with pixels expected", "", 1},
        {"more than a valid mask holds", Wrap({0x00, 0x81, 0x80, 0x40}), kMaxMaskScoreBytes + 1},
        {"not base64", "!!!!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<unsigned char> out{9};
        EXPECT_FALSE(DecodeMaskScores(c.text, c.expected, out));
        EXPECT_TRUE(out.empty());
    }
    std::vector<unsigned char> out;
    EXPECT_TRUE(DecodeMaskScores("", 0, out));
}

TEST(SampleFieldsTest, ModelSlugsAreWholeAndCaseSensitive) {
    EXPECT_STREQ(StabilizationModelSlug(StabilizationModel::Translation), "translation");
    EXPECT_STREQ(StabilizationModelSlug(static_cast<StabilizationModel>(7)), "similarity");
    StabilizationModel model = StabilizationModel::Translation;
    EXPECT_TRUE(StabilizationModelFromSlug("homography", &model));
    EXPECT_EQ(model, StabilizationModel::Homography);
    EXPECT_FALSE(StabilizationModelFromSlug("Similarity", &model));
    EXPECT_FALSE(StabilizationModelFromSlug("similarity", nullptr));
    EXPECT_EQ(model, StabilizationModel::Homography);
}

}  // namespace
}  // namespace kvr::project
