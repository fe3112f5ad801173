#include "editor/media/SvgRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "framework/core/TimeBase.h"
#include "testing/TempDir.h"

namespace {

using kvr::media::InspectSvgXml;
using kvr::media::RasterizeSvgBytes;
using kvr::media::SvgRaster;
using Features = std::vector<std::string>;

const std::string kSvgOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)";

std::string Svg(const std::string& body) {
    return kSvgOpen + body + "</svg>";
}

const std::uint8_t* Pixel(const SvgRaster& raster, int x, int y) {
    return raster.pixels->data() + static_cast<std::size_t>(y) * raster.stride +
           static_cast<std::size_t>(x) * 4;
}

TEST(SvgInspection, ChecksTheDocumentAndListsWhatIsNotDrawn) {
    struct Case {
        const char* label;
        std::string text;
        bool ok;
        std::string error;
        Features features;
    };
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < 127; ++i) {
            open += "<g>";
            close += "</g>";
        }
        return open + close;
    }();
    const auto attributes = [](int count) {
        std::string text = "<rect";
        for (int i = 1; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
        return text + " x=\"0\"/>";
    };
    const Case cases[] = {
        {"plain", Svg("<rect width='10' height='10'/>"), true, "", {}},
        {"features in order, once each",
         Svg("<text>a</text><tspan/><filter/><image/><use/><foreignObject/><animate/><script/><text/>"),
         true,
         "",
         {"text", "filters", "embedded images", "symbol reuse", "HTML foreign objects",
          "SVG animation (SMIL)", "SVG scripts"}},
        {"event attribute", Svg("<rect onclick='x()'/><rect on='1'/>"), true, "", {"SVG scripts"}},
        {"keyframes in style", Svg("<style>@keyframes spin { }</style>"), true, "", {"SVG animation (CSS)"}},
        {"animation property",
         Svg("<rect style='fill:red; animation-name : spin'/>"),
         true,
         "",
         {"SVG animation (CSS)"}},
        {"keyframes only quoted or commented",
         Svg("<style>a { content: '@keyframes' } /* @keyframes */</style>"),
         true,
         "",
         {}},
        {"unterminated comment hides what follows", Svg("<style>/* a @keyframes x {}</style>"), true, "", {}},
        {"descriptive elements and their content",
         Svg("<metadata><script/></metadata><title>t</title><desc/>"),
         true,
         "",
         {}},
        {"invalid XML", "<svg><rect></svg>", false, "The SVG XML is invalid at byte ", {}},
        {"no element", "  ", false, "The SVG XML is invalid at byte 2: No document element found", {}},
        {"two roots", Svg("") + "<svg/>", false, "The SVG XML contains more than one document root.", {}},
        {"not svg", "<html/>", false, "The document root is not an SVG element.", {}},
        {"svg in another namespace",
         "<svg xmlns='urn:other'/>",
         false,
         "The document root is not an SVG element.",
         {}},
        {"128 levels", Svg(deep), true, "", {}},
        {"129 levels",
         Svg("<g>" + deep + "</g>"),
         false,
         "The SVG exceeds the element or nesting limit.",
         {}},
        {"256 attributes", Svg(attributes(256)), true, "", {}},
        {"257 attributes", Svg(attributes(257)), false, "An SVG element exceeds the attribute limit.", {}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        Features features;
        std::string error;
        EXPECT_EQ(InspectSvgXml(text, &features, &error), c.ok) << c.label;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.label << ": " << error;
        EXPECT_EQ(features, c.features) << c.label;
    }
}

TEST(SvgInspection, TooManyElementsAreRefused) {
    std::string many;
    for (int i = 0; i < 20'000; ++i) many += "<g/>";
    std::string text = Svg(many);
    std::string error;
    EXPECT_FALSE(InspectSvgXml(text, nullptr, &error));
    EXPECT_EQ(error, "The SVG exceeds the element or nesting limit.");
}

TEST(SvgInspection, PrefixedAndForeignMarkupIsRewrittenIntoPlainSvg) {
    struct Case {
        const char* label;
        std::string text;
        std::string rewritten;  // empty: left as it was
    };
    const Case cases[] = {
        {"svg prefix",
         R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="4" height="4"><svg:rect width="4" height="4"/></svg:svg>)",
         R"(<svg xmlns:svg="http://www.w3.org/2000/svg" width="4" height="4" xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4" xmlns="http://www.w3.org/2000/svg"/></svg>)"},
        {"undeclared prefix in a lenient document", R"(<svg width="4"><dc:title>x</dc:title><rect/></svg>)",
         R"(<svg width="4"><rect/></svg>)"},
        {"foreign namespace and descriptive elements",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:i="urn:ink"><i:layer><rect/></i:layer><title>t</title><circle/></svg>)",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:i="urn:ink"><circle/></svg>)"},
        {"nothing to change", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string error;
        ASSERT_TRUE(InspectSvgXml(text, nullptr, &error)) << c.label << ": " << error;
        EXPECT_EQ(text, c.rewritten.empty() ? c.text : c.rewritten) << c.label;
    }
    const std::string body = R"(width="4" height="4"><rect width="4" height="4" fill="#00ff00"/>)";
    const SvgRaster prefixed = RasterizeSvgBytes(
        R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="4" height="4"><svg:rect width="4" height="4" fill="#00ff00"/></svg:svg>)",
        0, 0);
    const SvgRaster plain =
        RasterizeSvgBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" )" + body + "</svg>", 0, 0);
    ASSERT_TRUE(prefixed.pixels && plain.pixels) << prefixed.error;
    EXPECT_EQ(*prefixed.pixels, *plain.pixels);
    EXPECT_EQ(Pixel(plain, 2, 2)[1], 255);
}

TEST(SvgInspection, CssAnimationIsFoundOnlyInDeclarationsAndAtRules) {
    struct Case {
        const char* css;
        bool animated;
    };
    const Case cases[] = {
        {"@keyframes a {}", true},
        {"@-WEBKIT-KEYFRAMES a {}", true},
        {"a { animation : x }", true},
        {"a{-webkit-animation-delay:1s}", true},
        {"a { animation-name: x }", true},
        {"a { animations: x }", false},
        {"keyframes {}", false},
        {"a { content: \"\\\"@keyframes\" }", false},
        {"'unterminated @keyframes", false},
        {"a { transition: animation }", false},
    };
    for (const Case& c : cases) EXPECT_EQ(kvr::media::CssHasAnimation(c.css), c.animated) << c.css;
}

TEST(SvgParse, SizeLimitsAndUnusableDocumentsGiveTheirSentences) {
    std::string exact = Svg("<rect width='1' height='1'/><!--");
    exact += std::string(kvr::media::kMaxSvgBytes - exact.size() - 9, 'x') + "-->";
    exact += "</svg>";
    ASSERT_EQ(exact.size(), kvr::media::kMaxSvgBytes);
    EXPECT_TRUE(kvr::media::ParseSvg(exact).image);
    struct Case {
        const char* label;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "The SVG file is empty."},
        {"one byte too many", exact + " ", "This SVG is larger than 16 MB."},
        {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)",
         "This SVG does not declare finite, representable dimensions in width, height, or viewBox."},
        {"invalid", "<svg", "The SVG XML is invalid at byte 3: Error parsing start element tag"},
    };
    for (const Case& c : cases) {
        const auto parsed = kvr::media::ParseSvg(c.text);
        EXPECT_FALSE(parsed.image) << c.label;
        EXPECT_EQ(parsed.error, c.error) << c.label;
    }
}

TEST(SvgRaster, ScalesByWidthFromTheTopLeftIntoPremultipliedBgra) {
    const SvgRaster raster = RasterizeSvgBytes(
        Svg(R"(<rect width="100" height="50" fill="#ff0000" fill-opacity="0.505"/><text>a</text>)"), 200,
        200);
    ASSERT_TRUE(raster.pixels) << raster.error;
    EXPECT_EQ(raster.width, 200);
    EXPECT_EQ(raster.height, 200);
    EXPECT_EQ(raster.stride, 800);
    EXPECT_EQ(raster.features, Features{"text"});
    const std::uint8_t* inside = Pixel(raster, 150, 80);
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2], inside[3]}),
              (std::vector<int>{0, 0, 128, 128}));
    EXPECT_EQ(Pixel(raster, 150, 99)[3], 128);
    EXPECT_EQ(Pixel(raster, 150, 100)[3], 0);
    EXPECT_EQ(Pixel(raster, 10, 199)[3], 0);

    const SvgRaster natural = RasterizeSvgBytes(Svg(""), 0, -1);
    EXPECT_EQ(natural.width, 100);
    EXPECT_EQ(natural.height, 50);
    const SvgRaster capped = RasterizeSvgBytes(Svg(""), 9000, 1);
    EXPECT_EQ(capped.width, 8192);

    const SvgRaster failed = RasterizeSvgBytes("<svg", 10, 10);
    EXPECT_FALSE(failed.pixels);
    EXPECT_EQ(failed.width, 0);
    EXPECT_FALSE(failed.error.empty());
}

TEST(SvgRaster, BandsFollowThePictureSizeAndDrawTheSamePicture) {
    const int expectedBands = std::min<int>(std::max(1u, std::thread::hardware_concurrency()), 8);
    EXPECT_EQ(kvr::media::SvgRasterBandCount(1024, 512), expectedBands);
    EXPECT_EQ(kvr::media::SvgRasterBandCount(1023, 512), 1);
    const std::string picture =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
        R"(<circle cx="32" cy="32" r="29" fill="#3080ff" stroke="#000" stroke-width="3"/>)"
        R"(<path d="M0 0 L64 40 L10 64 Z" fill="#ff8000" fill-opacity="0.6"/></svg>)";
    const SvgRaster banded = RasterizeSvgBytes(picture, 1024, 1024);
    kvr::media::SetSvgRasterThreadsEnabledForTesting(false);
    EXPECT_EQ(kvr::media::SvgRasterBandCount(1024, 512), 1);
    const SvgRaster single = RasterizeSvgBytes(picture, 1024, 1024);
    kvr::media::SetSvgRasterThreadsEnabledForTesting(true);
    ASSERT_TRUE(banded.pixels && single.pixels);
    EXPECT_EQ(*banded.pixels, *single.pixels);
}

TEST(SvgRaster, FilesAreReadWholeWithoutTheirByteOrderMark) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "a.svg", "\xEF\xBB\xBF" + Svg(""));
    kvr::testing::WriteFileBytes(dir / "empty.svg", "");
    EXPECT_EQ(kvr::media::ReadSvgFile(dir / "a.svg"), Svg(""));
    EXPECT_EQ(kvr::media::ReadSvgFile(dir / "empty.svg"), "");
    EXPECT_EQ(kvr::media::ReadSvgFile(dir.path()), "");
    EXPECT_EQ(kvr::media::RasterizeSvgFile(dir / "a.svg", 0, 0).width, 100);
    EXPECT_EQ(kvr::media::RasterizeSvgFile(dir / "missing.svg", 0, 0).error,
              "The SVG file could not be read.");
}

TEST(SvgRaster, FramesShareThePicture) {
    const SvgRaster raster = RasterizeSvgBytes(Svg(""), 20, 10);
    kvr::project::MediaItem item;
    const auto frame = kvr::media::MakeSvgVideoFrame(raster, item);
    EXPECT_EQ(frame.pixels, raster.pixels);
    EXPECT_EQ(frame.duration, vy::kTicksPerSecond / 25);
    EXPECT_EQ(frame.displayWidth, 20);
    EXPECT_EQ(frame.rowBytes, 80u);
    EXPECT_EQ(frame.format, kvr::media::VideoSurfaceFormat::Rgb32);
    EXPECT_EQ(frame.color.matrix, kvr::project::ColorMatrix::Rgb);
    EXPECT_EQ(frame.color.range, kvr::project::ColorRange::Full);
    item.frameRate = {30000, 1001};
    item.width = 1920;
    item.height = 1080;
    const auto sized = kvr::media::MakeSvgVideoFrame(raster, item);
    EXPECT_EQ(sized.duration, 8'475'667'200);
    EXPECT_EQ(sized.displayHeight, 1080);
    EXPECT_EQ(sized.width, 20);
}

TEST(SvgNumbers, PrefixesAreReadInTheCLocale) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        const char* rest;
    };
    const Case cases[] = {
        {"5", true, 5, ""},
        {"5.", true, 5, ""},
        {"5.25px", true, 5.25, "px"},
        {".5", true, 0.5, ""},
        {"-1e3x", true, -1000, "x"},
        {"2e", true, 2, "e"},
        {"2E-1", true, 0.2, ""},
        {".", false, 0, "."},
        {"+1", false, 0, "+1"},
        {"1e999", false, 0, "1e999"},
        {"1e-999", false, 0, "1e-999"},
        {"0e-999", true, 0, ""},
    };
    for (const Case& c : cases) {
        std::string_view text = c.text;
        double value = 0;
        EXPECT_EQ(kvr::media::ReadSvgNumberPrefix(text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

}  // namespace
