#include "editor/media/SvgAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/media/SvgProbe.h"
#include "framework/core/TimeBase.h"
#include "testing/TempDir.h"

namespace {

using kvr::media::SvgAnimation;
constexpr std::int64_t kSecond = vy::kTicksPerSecond;

// A 200x10 picture whose rect at x 0 has the width the animation gives it.
std::string Bar(const std::string& animation, const std::string& base = "width=\"5\"") {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="10"><rect height="10" fill="#000" )" +
           base + ">" + animation + "</rect></svg>";
}

// The painted width of the bar at a time: opaque columns of the middle row.
int WidthAt(SvgAnimation& animation, std::int64_t ticks) {
    const kvr::media::SvgRaster raster = animation.FrameAt(ticks);
    EXPECT_TRUE(raster.pixels) << raster.error;
    if (!raster.pixels) return -1;
    int width = 0;
    for (int x = 0; x < raster.width; ++x)
        width += (*raster.pixels)[static_cast<std::size_t>(5 * raster.stride + x * 4 + 3)] > 127;
    return width;
}

TEST(SvgAnimation, TracksPlayTheirValuesOverTime) {
    struct Sample {
        double seconds;
        int width;
    };
    struct Case {
        const char* label;
        std::string animation;
        std::int64_t duration;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        {"from to",
         R"(<animate attributeName="width" from="0" to="100" dur="2s"/>)",
         2 * kSecond,
         {{0, 0}, {1, 50}, {1.5, 75}, {2, 5}}},
        {"frozen",
         R"(<animate attributeName="width" from="0" to="100" dur="2s" fill="freeze"/>)",
         2 * kSecond,
         {{2, 100}, {9, 100}}},
        {"units kept",
         R"(<animate attributeName="width" values="10px;20px" dur="1s"/>)",
         kSecond,
         {{0.5, 15}}},
        {"by",
         R"(<animate attributeName="width" from="10" by="30" dur="1s" fill="freeze"/>)",
         kSecond,
         {{2, 40}}},
        {"repeat indefinitely plays once",
         R"(<animate attributeName="width" from="0" to="100" dur="1s" repeatCount="indefinite"/>)",
         kSecond,
         {{0.25, 25}}},
        {"fractional repeat freezes mid-way",
         R"(<animate attributeName="width" from="0" to="100" dur="1s" repeatCount="2.5" fill="freeze"/>)",
         5 * kSecond / 2,
         {{1.25, 25}, {3, 50}}},
        {"repeat duration alone",
         R"(<animate attributeName="width" from="0" to="100" dur="1s" repeatDur="3s"/>)",
         3 * kSecond,
         {{2.5, 50}}},
        {"end cuts short",
         R"(<animate attributeName="width" from="0" to="100" dur="4s" end="1s" fill="freeze"/>)",
         kSecond,
         {{3, 25}}},
        {"negative begin",
         R"(<animate attributeName="width" from="0" to="100" dur="2s" begin="-1s"/>)",
         kSecond,
         {{0, 50}}},
        {"late begin keeps the base",
         R"(<animate attributeName="width" from="0" to="100" dur="1s" begin="1s"/>)",
         2 * kSecond,
         {{0.5, 5}, {1.5, 50}}},
        {"discrete",
         R"(<animate attributeName="width" values="10;20;30" dur="3s" calcMode="discrete"/>)",
         3 * kSecond,
         {{0.5, 10}, {1.5, 20}, {2.5, 30}}},
        {"key times",
         R"(<animate attributeName="width" values="0;100;200" keyTimes="0;0.25;1" dur="1s"/>)",
         kSecond,
         {{0.125, 50}, {0.625, 150}}},
        {"paced",
         R"(<animate attributeName="width" values="0;30;40" calcMode="paced" dur="4s"/>)",
         4 * kSecond,
         {{3, 30}}},
        {"linear spline",
         R"(<animate attributeName="width" values="0;100" calcMode="spline" keySplines="0 0 1 1" dur="1s"/>)",
         kSecond,
         {{0.5, 50}}},
        {"easing spline",
         R"(<animate attributeName="width" values="0;100" calcMode="spline" keySplines="1,0 , 1 +1" dur="1s"/>)",
         kSecond,
         {{0.5, 11}}},
        {"set",
         R"(<set attributeName="width" to="60" begin="1s" dur="1s"/>)",
         2 * kSecond,
         {{0.5, 5}, {1.5, 60}}},
        {"absent base is removed again",
         R"(<set attributeName="width" to="60" dur="1s"/>)",
         kSecond,
         {{0.5, 60}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SvgAnimation animation;
        const std::string base = std::string(c.label) == "absent base is removed again" ? "" : "width=\"5\"";
        ASSERT_TRUE(animation.OpenBytes(Bar(c.animation, base), 0, 0))
            << c.label << ": " << animation.LastError();
        EXPECT_EQ(animation.Duration(), c.duration) << c.label;
        for (const Sample& s : c.samples)
            EXPECT_EQ(WidthAt(animation, std::llround(s.seconds * kSecond)), s.width)
                << c.label << " at " << s.seconds;
    }
}

TEST(SvgAnimation, ClockValuesAndTheirErrors) {
    struct Case {
        const char* dur;
        std::int64_t ticks;  // 0: refused
    };
    const Case cases[] = {
        {"01:30", 90 * kSecond},
        {"0:01:30.5", 181 * kSecond / 2},
        {"1.5min", 90 * kSecond},
        {"250ms", kSecond / 4},
        {"2 s", 2 * kSecond},
        {"0.001h", 18 * kSecond / 5},
        {" 3 ", 3 * kSecond},
        {"1:30", 0},
        {"00:60", 0},
        {"1:00:00:00", 0},
        {"s", 0},
        {"min", 0},
        {"indefinite", 0},
        {"0s", 0},
        {"-1s", 0},
    };
    for (const Case& c : cases) {
        SvgAnimation animation;
        const bool opened = animation.OpenBytes(
            Bar(std::string(R"(<animate attributeName="width" from="0" to="1" dur=")") + c.dur + "\"/>"), 0,
            0);
        EXPECT_EQ(opened, c.ticks != 0) << c.dur << ": " << animation.LastError();
        EXPECT_EQ(animation.Duration(), c.ticks) << c.dur;
        if (!opened) {
            EXPECT_EQ(animation.LastError(), "This SVG animation requires a finite positive duration.")
                << c.dur;
        }
    }
}

TEST(SvgAnimation, AnythingOutsideTheSubsetFailsTheOpenWithItsReason) {
    const std::string ok = R"(<animate attributeName="width" from="0" to="1" dur="1s"/>)";
    struct Case {
        std::string svg;
        const char* error;
    };
    const Case cases[] = {
        {Bar(R"(<animate attributeName="fill" from="0" to="1" dur="1s"/>)"),
         "SVG animation of this attribute is not implemented: fill"},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" additive="sum"/>)"),
         "SVG animation attribute is not implemented: additive"},
        {Bar(R"(<animate attributeName="width" attributeType="CSS" from="0" to="1" dur="1s"/>)"),
         "SVG CSS animation targets are not implemented."},
        {Bar(ok + ok), "Composed SVG animations of the same attribute are not implemented."},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" begin="click"/>)"),
         "This SVG animation begin time is not implemented."},
        {Bar(R"(<set attributeName="width" to="1"/>)"),
         "This SVG animation requires a finite positive duration."},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" repeatCount="2px"/>)"),
         "This SVG animation repeat count is not implemented."},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" repeatDur="0s"/>)"),
         "Invalid SVG repeat duration."},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" begin="2s" end="1s"/>)"),
         "This SVG animation end time is not implemented."},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" fill="hold"/>)"),
         "Invalid SVG animation fill mode."},
        {Bar(R"(<animate attributeName="width" from="0" to="1" dur="1s" calcMode="cubic"/>)"),
         "This SVG calculation mode is not implemented."},
        {Bar(R"(<set attributeName="width" to="wide" dur="1s"/>)"), "Invalid SVG set value."},
        {Bar(R"(<animate attributeName="width" values="10px;20" dur="1s"/>)"),
         "Invalid or mixed-unit SVG animation values."},
        {Bar(R"(<animate attributeName="width" values="10;20;" dur="1s"/>)"),
         "Invalid or mixed-unit SVG animation values."},
        {Bar(R"(<animate attributeName="width" from="a" to="1" dur="1s"/>)"),
         "Invalid SVG animation from value."},
        {Bar(R"(<animate attributeName="width" from="0" to="1%" dur="1s"/>)"),
         "Invalid SVG animation to value."},
        {Bar(R"(<animate attributeName="width" from="0" by="b" dur="1s"/>)"),
         "Invalid SVG animation by value."},
        {Bar(R"(<animate attributeName="width" from="1e308" by="1e308" dur="1s"/>)"),
         "SVG animation value exceeds the numeric limit."},
        {Bar(R"(<animate attributeName="width" from="0" dur="1s"/>)"),
         "The SVG animation has no target value."},
        {Bar(R"(<animate attributeName="width" to="5" dur="1s"/>)"),
         "SVG underlying-value animation is not implemented."},
        {Bar(R"(<animate attributeName="width" values="0;1;2" keyTimes="0;0.6;0.5" dur="1s"/>)"),
         "Invalid SVG animation key times."},
        {Bar(R"(<animate attributeName="width" values="0;1" keyTimes="0;0.5" dur="1s"/>)"),
         "Invalid SVG animation key times."},
        {Bar(R"(<animate attributeName="width" values="0;1" calcMode="spline" keySplines="0 0 1" dur="1s"/>)"),
         "Invalid SVG animation key splines."},
        {Bar(R"(<animate attributeName="width" values="0;1" calcMode="spline" keySplines="0 0 1 2" dur="1s"/>)"),
         "Invalid SVG animation key splines."},
        {Bar(ok + R"(<animateTransform attributeName="transform" type="rotate" from="0" to="90" dur="1s"/>)"),
         "This SVG animation element is not implemented: animateTransform"},
        {Bar(ok, R"x(width="5" onclick="go()")x"),
         "SVG CSS and scripted animation evaluation is not implemented."},
        {Bar("<style>@keyframes a {}</style>" + ok),
         "SVG CSS and scripted animation evaluation is not implemented."},
        {Bar(""), "The SVG contains no supported animation tracks."},
        {"<svg", "The SVG XML is invalid at byte 3: Error parsing start element tag"},
    };
    for (const Case& c : cases) {
        SvgAnimation animation;
        EXPECT_FALSE(animation.OpenBytes(c.svg, 0, 0)) << c.error;
        EXPECT_EQ(animation.LastError(), c.error);
        EXPECT_EQ(animation.Duration(), 0);
        EXPECT_EQ(animation.FrameAt(0).error, c.error);
    }
    // A refused animation still draws as a still picture.
    EXPECT_TRUE(kvr::media::RasterizeSvgBytes(Bar(ok, R"x(width="5" onclick="go()")x"), 0, 0).pixels);
}

TEST(SvgAnimation, AcceptedEdgesOfTheSubset) {
    const std::string cases[] = {
        R"(<animate attributeName="width" values="0;1;2" keyTimes="0;0.5;1" dur="1s"/>)",
        R"(<animate attributeName="width" values="0;1" keyTimes="0;0.5" calcMode="discrete" dur="1s"/>)",
        R"(<animate attributeName="width" from="0" to="1" dur="1s"/><animate attributeName="height" from="0" to="1" dur="1s"/>)",
        R"(<animate xmlns:x="urn:x" id="a" attributeName="width" attributeType="auto" from="+1" to="2" dur="1s"/>)",
    };
    for (const std::string& c : cases) {
        SvgAnimation animation;
        EXPECT_TRUE(animation.OpenBytes(Bar(c), 0, 0)) << c << ": " << animation.LastError();
    }
}

TEST(SvgAnimation, RasterSizeIsLimitedAndReopeningStartsFresh) {
    const std::string svg = Bar(R"(<animate attributeName="width" from="0" to="100" dur="1s"/>)");
    SvgAnimation animation;
    EXPECT_FALSE(animation.OpenBytes(svg, 9000, 10));
    EXPECT_EQ(animation.LastError(), "The SVG animation raster dimensions exceed the supported limit.");
    ASSERT_TRUE(animation.OpenBytes(svg, 8192, 1));
    EXPECT_EQ(animation.LastError(), "");
    EXPECT_EQ(animation.FrameAt(0).width, 8192);
    EXPECT_TRUE(animation.FrameAt(0).features.empty());

    SvgAnimation empty;
    EXPECT_EQ(empty.FrameAt(0).error, "The SVG animation is not open.");
    EXPECT_FALSE(empty.Open("/nonexistent/a.svg", 0, 0));
    EXPECT_EQ(empty.LastError(), "The SVG file is empty.");
}

TEST(SvgAnimation, DecodingStepsOverTheFrameGrid) {
    SvgAnimation animation;
    ASSERT_TRUE(
        animation.OpenBytes(Bar(R"(<animate attributeName="width" from="0" to="100" dur="0.1s"/>)"), 0, 0));
    kvr::project::MediaItem item;
    item.frameRate = {25, 1};
    item.width = 400;
    const std::int64_t step = kSecond / 25;
    std::int64_t position = step + 5;
    std::vector<std::int64_t> starts;
    while (auto frame = animation.DecodeNext(item, &position)) {
        starts.push_back(frame->pts);
        EXPECT_EQ(frame->displayWidth, 400);
        EXPECT_EQ(frame->width, 200);
        EXPECT_EQ(frame->duration, std::min(step, kSecond / 10 - frame->pts));
    }
    EXPECT_EQ(starts, (std::vector<std::int64_t>{step, 2 * step}));
    EXPECT_EQ(position, kSecond / 10);
    EXPECT_FALSE(animation.DecodeNext(item, nullptr));

    // Animations shorter than 1/30 s still give one frame.
    ASSERT_TRUE(
        animation.OpenBytes(Bar(R"(<animate attributeName="width" from="0" to="100" dur="10ms"/>)"), 0, 0));
    position = -4;
    const auto only = animation.DecodeNext(item, &position);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->pts, 0);
    EXPECT_EQ(only->duration, kSecond / 30);
    EXPECT_FALSE(animation.DecodeNext(item, &position));
}

TEST(SvgProbe, ReportsSizeDurationAndWhatIsNotDrawn) {
    struct Case {
        const char* label;
        std::string svg;
        std::int64_t duration;
        std::vector<std::string> features;
        const char* animationError;
    };
    const Case cases[] = {
        {"still", Bar("<text>a</text>"), 0, {"text"}, ""},
        {"playable",
         Bar(R"(<animate attributeName="width" from="0" to="1" dur="2s"/>)"),
         2 * kSecond,
         {},
         ""},
        {"short", Bar(R"(<animate attributeName="width" from="0" to="1" dur="1ms"/>)"), kSecond / 30, {}, ""},
        {"unplayable",
         Bar(R"(<animateTransform attributeName="transform" dur="2s"/>)"),
         0,
         {"SVG animation (SMIL)"},
         "This SVG animation element is not implemented: animateTransform"},
        {"css stays listed", Bar("<style>a{animation:x 1s}</style>"), 0, {"SVG animation (CSS)"}, ""},
    };
    for (const Case& c : cases) {
        const auto probe = kvr::media::ProbeSvgBytes(c.svg);
        EXPECT_EQ(probe.error, "") << c.label;
        EXPECT_EQ(probe.width, 200) << c.label;
        EXPECT_EQ(probe.height, 10) << c.label;
        EXPECT_EQ(probe.duration, c.duration) << c.label;
        EXPECT_EQ(probe.features, c.features) << c.label;
        EXPECT_EQ(probe.animationError, c.animationError) << c.label;
    }
    EXPECT_EQ(kvr::media::ProbeSvgBytes("<html/>").error, "The document root is not an SVG element.");
    EXPECT_EQ(kvr::media::ProbeSvgBytes("<html/>").width, 0);
}

TEST(SvgProbe, FilesThatCannotBeReadSayWhy) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "empty.svg", "");
    kvr::testing::WriteFileBytes(dir / "huge.svg", std::string(kvr::media::kMaxSvgBytes + 1, ' '));
    kvr::testing::WriteFileBytes(dir / "ok.svg", Bar(""));
    struct Case {
        std::filesystem::path path;
        const char* error;
    };
    const Case cases[] = {
        {"", "The SVG file was not found or is not a regular file."},
        {dir.path(), "The SVG file was not found or is not a regular file."},
        {dir / "huge.svg", "This SVG is larger than 16 MB. Export a simpler file and import that."},
        {dir / "empty.svg", "The SVG file is empty or could not be read."},
        {dir / "ok.svg", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kvr::media::ProbeSvgFile(c.path).error, c.error) << c.path;
}

}  // namespace
