#include <gtest/gtest.h>

#include <string>

#include "editor/project/LottieImport.h"
#include "framework/core/TimeBase.h"
#include "testing/TempDir.h"

namespace {

using kvr::project::ProbeLottieBytes;
constexpr std::int64_t kSecond = vy::kTicksPerSecond;

std::string Composition(const std::string& members) {
    return "{" + members + R"(,"layers":[]})";
}

TEST(LottieProbe, CompositionsGiveCanvasExactRateAndDuration) {
    struct Case {
        const char* label;
        std::string json;
        std::int32_t width;
        vy::Rational rate;
        std::int64_t duration;
        std::wstring name;
    };
    const Case cases[] = {
        {"whole rate",
         Composition(R"("w":1920,"h":1080,"fr":30,"ip":0,"op":90,"nm":"Intro")"),
         1920,
         {30, 1},
         3 * kSecond,
         L"Intro"},
        {"fractional rate",
         Composition(R"("w":16384,"h":2,"fr":29.97,"op":2997)"),
         16384,
         {2997, 100},
         100 * kSecond,
         L"Lottie"},
        {"half a frame a second",
         Composition(R"("w":1,"h":1,"fr":0.5,"ip":1,"op":2,"nm":"")"),
         1,
         {1, 2},
         2 * kSecond,
         L"Lottie"},
        {"under a tick",
         Composition(R"("w":1,"h":1,"fr":1000,"ip":0,"op":1e-12)"),
         1,
         {1000, 1},
         1,
         L"Lottie"},
        {"byte-order mark",
         "\xEF\xBB\xBF" + Composition(R"("w":2,"h":2,"fr":25,"op":25)"),
         2,
         {25, 1},
         kSecond,
         L"Lottie"},
    };
    for (const Case& c : cases) {
        const auto probe = ProbeLottieBytes(c.json, L"");
        EXPECT_EQ(probe.error, "") << c.label;
        EXPECT_EQ(probe.width, c.width) << c.label;
        EXPECT_EQ(probe.frameRate.num, c.rate.num) << c.label;
        EXPECT_EQ(probe.frameRate.den, c.rate.den) << c.label;
        EXPECT_EQ(probe.duration, c.duration) << c.label;
        EXPECT_EQ(probe.name, c.name) << c.label;
    }
    EXPECT_EQ(ProbeLottieBytes(Composition(R"("w":2,"h":2,"fr":25,"op":25,"nm":"Inner")"), L"Given").name,
              L"Given");
}

TEST(LottieProbe, RefusalsCarryTheirSentencesAndKeepTheDefaults) {
    const std::string limits =
        "This Lottie's canvas, frame rate, or duration is invalid or exceeds supported limits.";
    struct Case {
        const char* label;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "The Lottie file is empty."},
        {"archive", std::string("PK\x03\x04", 4) + "rest",
         "This build cannot read dotLottie archives yet. Export the animation as Lottie JSON and import "
         "that."},
        {"not an object", "[1]", "KVR could not parse this Lottie JSON."},
        {"w text", Composition(R"("w":"1","h":1,"fr":1,"op":1)"),
         "The Lottie composition's w value must be numeric."},
        {"fr missing", Composition(R"("w":1,"h":1,"op":1)"),
         "The Lottie composition's fr value must be numeric."},
        {"ip text", Composition(R"("w":1,"h":1,"fr":1,"ip":"0","op":1)"),
         "The Lottie composition's ip value must be numeric."},
        {"op missing", Composition(R"("w":1,"h":1,"fr":1)"),
         "The Lottie composition's op value must be numeric."},
        {"layers", R"({"w":1,"h":1,"fr":1,"op":1,"layers":{}})",
         "The Lottie composition's layers member must be an array."},
        {"zero rate", Composition(R"("w":1,"h":1,"fr":0,"op":1)"), limits},
        {"negative rate", Composition(R"("w":1,"h":1,"fr":-30,"op":1)"), limits},
        {"tiny rate", Composition(R"("w":1,"h":1,"fr":1e-300,"op":1)"), limits},
        {"empty range", Composition(R"("w":1,"h":1,"fr":30,"ip":5,"op":5)"), limits},
        {"fractional width", Composition(R"("w":1920.5,"h":1,"fr":30,"op":5)"), limits},
        {"wide", Composition(R"("w":16385,"h":1,"fr":30,"op":5)"), limits},
        {"unrepresentable rate", Composition(R"("w":1,"h":1,"fr":3.0000000001234567,"op":5)"),
         "The Lottie frame rate cannot be represented within supported precision."},
    };
    for (const Case& c : cases) {
        const auto probe = ProbeLottieBytes(c.bytes, L"");
        EXPECT_EQ(probe.error, c.error) << c.label;
        EXPECT_EQ(probe.width, 0) << c.label;
        EXPECT_EQ(probe.frameRate.num, 30) << c.label;
        EXPECT_EQ(probe.duration, 0) << c.label;
    }
    EXPECT_NE(ProbeLottieBytes("{", L"").error, "");
}

TEST(LottieProbe, FilesAreNamedByTheirStem) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "Opening.json",
                                 Composition(R"("w":4,"h":3,"fr":24,"op":48,"nm":"Inner")"));
    const auto probe = kvr::project::ProbeLottieFile(dir / "Opening.json");
    EXPECT_EQ(probe.error, "");
    EXPECT_EQ(probe.name, L"Opening");
    EXPECT_EQ(probe.duration, 2 * kSecond);
    EXPECT_EQ(kvr::project::ProbeLottieFile(dir / "missing.json").error,
              "The Lottie file was not found or is not a regular file.");
}

}  // namespace
