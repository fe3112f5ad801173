#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/project/CaptionStyle.h"
#include "editor/project/TitleLayout.h"
#include "editor/project/tests/ProjectTesting.h"

namespace {

using namespace kvr::project;
using P = CaptionStylePreset;

P Preset(int value) {
    return static_cast<P>(value);
}

vy::Color Hex(std::uint32_t rgb) {
    return {static_cast<float>(rgb >> 16) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

TEST(CaptionStylePresets, EveryReadyMadeStyleIsBuiltInWithIdZeroAndItsName) {
    std::set<std::wstring> names;
    for (int i = 0; i < kCaptionStylePresetCount; ++i) {
        const CaptionStyle style = MakeCaptionStyle(Preset(i));
        EXPECT_TRUE(style.builtIn) << i;
        EXPECT_EQ(style.id, 0u) << i;
        EXPECT_EQ(style.name, CaptionStylePresetName(Preset(i))) << i;
        EXPECT_FALSE(std::wstring(CaptionStylePresetSummary(Preset(i))).empty()) << i;
        names.insert(style.name);
    }
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(MakeCaptionStyle(Preset(21)), MakeCaptionStyle(P::Broadcast));
    EXPECT_EQ(MakeCaptionStyle(Preset(-1)).name, L"Broadcast");
    EXPECT_EQ(std::wstring(CaptionStylePresetName(Preset(21))), L"Broadcast");
    EXPECT_EQ(std::wstring(CaptionStylePresetSummary(Preset(21))), L"");
    EXPECT_EQ(std::wstring(CaptionStylePresetName(P::WarmVoice)), L"Warm Voice");
    EXPECT_EQ(std::wstring(CaptionStylePresetSummary(P::Newsroom)),
              L"Left aligned on one square plate, in the lower third.");
}

TEST(CaptionStylePresets, BroadcastIsTheSubtitleLayoutWithTheDefaultCaptionFields) {
    const CaptionStyle broadcast = MakeCaptionStyle(P::Broadcast);
    CaptionStyle expected;
    expected.builtIn = true;
    expected.name = L"Broadcast";
    expected.look = MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"");
    EXPECT_EQ(broadcast, expected);
}

TEST(CaptionStylePresets, DerivedStylesInheritTheirParentsChanges) {
    const CaptionStyle running = MakeCaptionStyle(P::RunningLine);
    EXPECT_EQ(running.runWords, 3);
    EXPECT_EQ(running.window, CaptionWindow::Run);
    EXPECT_EQ(running.textCase, CaptionTextCase::Uppercase);
    EXPECT_EQ(running.highlight.spokenFill, Hex(0x7EE8E2));
    EXPECT_TRUE(running.look.strokeEnabled);
    EXPECT_EQ(running.look.strokeWidth, 5);
    EXPECT_TRUE(running.look.animation.enabled);
    EXPECT_EQ(running.look.animation.preset, TitleAnimationPreset::FadeUnits);
    EXPECT_EQ(running.look.animation.motion.unitDuration, 20'321'280'000);

    const CaptionStyle step = MakeCaptionStyle(P::WordStep);
    EXPECT_TRUE(step.look.bold);
    EXPECT_EQ(step.window, CaptionWindow::Word);
    EXPECT_EQ(step.look.animation.preset, TitleAnimationPreset::WordPop);
    EXPECT_EQ(step.look.animation.motion.unitDuration, 30'481'920'000);
    EXPECT_EQ(step.placement.marginFraction, 0.36);
    EXPECT_FALSE(step.look.backgroundEnabled);
    EXPECT_EQ(step.highlight.spokenFill, Hex(0xFFE66D));

    const CaptionStyle studio = MakeCaptionStyle(P::Studio);
    EXPECT_EQ(studio.look.align, TextAlign::Left);
    EXPECT_EQ(studio.placement.anchor, CaptionAnchor::LowerThird);
    EXPECT_EQ(studio.look.backgroundColor.a, 0xEB / 255.0f);

    const CaptionStyle ink = MakeCaptionStyle(P::InkLabel);
    EXPECT_EQ(ink.look.animation.preset, TitleAnimationPreset::None);
    EXPECT_EQ(ink.look.animation.motion.ease, static_cast<std::uint32_t>(TitleUnitEase::OutCubic));
    EXPECT_EQ(ink.look.animation.motion.offsetY, 0.012);
    EXPECT_EQ(ink.look.backgroundColor, Hex(0xF6EFD8));
}

TEST(CaptionStylePresets, ExactlyNineStylesNeedNoBurnIn) {
    const std::set<P> plain = {P::Broadcast, P::OpenCaption, P::Newsroom, P::BoldSocial, P::Minimal,
                               P::Clear,     P::Editorial,   P::Signal,   P::Studio};
    for (int i = 0; i < kCaptionStylePresetCount; ++i) {
        EXPECT_EQ(CaptionStyleNeedsBurnIn(MakeCaptionStyle(Preset(i))), plain.count(Preset(i)) == 0)
            << CaptionStylePresetName(Preset(i));
    }
}

TEST(CaptionStylePresets, SequencesUseTheirNamedStyleOrTheSharedBroadcast) {
    Project project;
    CaptionStyle own = MakeCaptionStyle(P::Newsroom);
    const std::uint64_t id = project.AddCaptionStyle(own)->id;
    Sequence sequence = kvr::project::testing::MakeSequence(1);
    struct Case {
        const char* label;
        std::uint64_t styleId;
        bool shared;
    };
    for (const Case& c : {Case{"no style", 0, true}, Case{"a missing style", id + 50, true},
                          Case{"a project style", id, false}}) {
        sequence.MutableData().captionStyle = c.styleId;
        const CaptionStyle& style = CaptionStyleFor(project, sequence);
        EXPECT_EQ(&style == &BroadcastCaptionStyle(), c.shared) << c.label;
        if (!c.shared) {
            EXPECT_EQ(&style, project.FindCaptionStyle(id)) << c.label;
        }
    }
}

TEST(CaptionStylePresets, TheSharedBroadcastStyleIsBuiltOnceAcrossThreads) {
    constexpr int kThreads = 8;
    std::vector<const CaptionStyle*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &BroadcastCaptionStyle(); });
    for (auto& t : threads) t.join();
    for (const CaptionStyle* style : seen) EXPECT_EQ(style, seen[0]);
    EXPECT_EQ(*seen[0], MakeCaptionStyle(P::Broadcast));
}

TEST(CaptionStylePresets, CueOverridesReplaceOrAdjustTheStyle) {
    CaptionStyle base = MakeCaptionStyle(P::BoldSocial);
    base.id = 42;
    base.name = L"Mine";
    base.builtIn = false;
    struct Case {
        const char* label;
        TranscriptCueStyleOverride override;
        std::wstring name;
        bool bold;
        bool italic;
        TextAlign align;
        std::uint64_t id;
    };
    const Case cases[] = {
        {"inherit, bold off, right",
         {0, 0, {true, false}, {}, 3},
         L"Mine",
         false,
         false,
         TextAlign::Right,
         42},
        {"bold social preset", {0, 4, {}, {}, 0}, L"Bold Social", true, false, TextAlign::Center, 0},
        {"minimal, italic, left", {0, 5, {}, {true, true}, 1}, L"Minimal", false, true, TextAlign::Left, 0},
        {"broadcast preset", {0, 1, {}, {}, 2}, L"Broadcast", false, false, TextAlign::Center, 0},
        {"unknown preset keeps the style", {0, 9, {}, {}, 7}, L"Mine", true, false, TextAlign::Center, 42},
    };
    for (const Case& c : cases) {
        const CaptionStyle style = CaptionStyleForCue(base, &c.override);
        EXPECT_EQ(style.name, c.name) << c.label;
        EXPECT_EQ(style.look.bold, c.bold) << c.label;
        EXPECT_EQ(style.look.italic, c.italic) << c.label;
        EXPECT_EQ(style.look.align, c.align) << c.label;
        EXPECT_EQ(style.id, c.id) << c.label;
        EXPECT_EQ(style.builtIn, c.id == 0) << c.label;
    }
    EXPECT_EQ(CaptionStyleForCue(base, nullptr), base);
}

TEST(CaptionStylePresets, NamesTokensAndRunLengthsReadBack) {
    EXPECT_EQ(std::wstring(CaptionAnchorDisplayName(CaptionAnchor::LowerThird)), L"Lower Third");
    EXPECT_EQ(std::wstring(CaptionAnchorDisplayName(static_cast<CaptionAnchor>(9))), L"Bottom");
    EXPECT_EQ(std::wstring(CaptionWindowDisplayName(CaptionWindow::Run)), L"Run");
    EXPECT_EQ(std::wstring(CaptionWindowDisplayName(static_cast<CaptionWindow>(-1))), L"Line");
    EXPECT_EQ(std::wstring(CaptionTextCaseDisplayName(CaptionTextCase::TitleCase)), L"Title Case");
    EXPECT_EQ(std::wstring(CaptionTextCaseDisplayName(static_cast<CaptionTextCase>(4))), L"As Written");

    struct WindowCase {
        std::string token;
        bool ok;
        CaptionWindow value;
    };
    for (const WindowCase& c : {WindowCase{"", true, CaptionWindow::Line},
                                {"line", true, CaptionWindow::Line},
                                {"word", true, CaptionWindow::Word},
                                {"run", true, CaptionWindow::Run},
                                {"Word", false, CaptionWindow::Run},
                                {"runs", false, CaptionWindow::Run}}) {
        CaptionWindow value = CaptionWindow::Run;
        EXPECT_EQ(ReadCaptionWindowToken(c.token, &value), c.ok) << c.token;
        EXPECT_EQ(value, c.value) << c.token;
        EXPECT_EQ(ReadCaptionWindowToken(c.token, nullptr), c.ok) << c.token;
    }
    struct CaseCase {
        std::string token;
        bool ok;
        CaptionTextCase value;
    };
    for (const CaseCase& c : {CaseCase{"", true, CaptionTextCase::AsWritten},
                              {"uppercase", true, CaptionTextCase::Uppercase},
                              {"titleCase", true, CaptionTextCase::TitleCase},
                              {"lowercase", true, CaptionTextCase::Lowercase},
                              {"Uppercase", false, CaptionTextCase::Lowercase}}) {
        CaptionTextCase value = CaptionTextCase::Lowercase;
        EXPECT_EQ(ReadCaptionTextCaseToken(c.token, &value), c.ok) << c.token;
        EXPECT_EQ(value, c.value) << c.token;
    }
    struct RunCase {
        int in;
        int out;
    };
    for (const RunCase c : {RunCase{-5, 2}, {1, 2}, {2, 2}, {5, 5}, {8, 8}, {100, 8}}) {
        EXPECT_EQ(NormalizeCaptionRunWords(c.in), c.out) << c.in;
    }
}

TEST(CaptionStylePresets, SanitizingClampsRunsAndDropsTheMarquee) {
    CaptionStyle style = MakeCaptionStyle(P::Broadcast);
    style.runWords = 40;
    style.look.animation.enabled = true;
    style.look.animation.preset = TitleAnimationPreset::Marquee;
    SanitizeCaptionStyle(&style);
    EXPECT_EQ(style.runWords, 8);
    EXPECT_EQ(style.look.animation.preset, TitleAnimationPreset::None);
    EXPECT_FALSE(style.look.animation.enabled);
    CaptionStyle pop = MakeCaptionStyle(P::SpokenPop);
    const CaptionStyle before = pop;
    SanitizeCaptionStyle(&pop);
    EXPECT_EQ(pop, before);
    SanitizeCaptionStyle(nullptr);
}

TEST(CaptionStylePresets, PlacementsPutTheBoxOnTheFrame) {
    EXPECT_EQ(CaptionUsableArea(1920, 1080, 0.1, -1), (CaptionRect{192, 108, 1536, 864}));
    EXPECT_EQ(CaptionUsableArea(1920, 1080, 0.1, 0.05), (CaptionRect{96, 108, 1728, 864}));

    const TitleText broadcast = CaptionTitleFor(MakeCaptionStyle(P::Broadcast), L"Hello", 1920, 1080);
    EXPECT_EQ(broadcast.text, L"Hello");
    EXPECT_DOUBLE_EQ(broadcast.boxX, 192);
    EXPECT_DOUBLE_EQ(broadcast.boxY, 842.4);
    EXPECT_DOUBLE_EQ(broadcast.boxWidth, 1536);
    EXPECT_DOUBLE_EQ(broadcast.boxHeight, 129.6);
    EXPECT_DOUBLE_EQ(broadcast.fontSize, 45.36);
    EXPECT_EQ(broadcast.verticalAlign, TextVerticalAlign::Bottom);
    EXPECT_TRUE(broadcast.multiline && broadcast.wordWrap && !broadcast.hugText);

    struct Case {
        const char* label;
        CaptionPlacement placement;
        double w;
        double h;
        double x;
        double y;
        double width;
        double height;
        TextVerticalAlign align;
    };
    const Case cases[] = {
        {"custom",
         {CaptionAnchor::Custom, 0.1, -1, 0, 0.12, 0.25, 0.5},
         1000,
         500,
         250,
         250,
         800,
         60,
         TextVerticalAlign::Top},
        {"top with a side margin and width",
         {CaptionAnchor::Top, 0.1, 0.2, 0.5, 0.1, 0, 0},
         1000,
         500,
         200,
         50,
         500,
         50,
         TextVerticalAlign::Top},
        {"lower third",
         {CaptionAnchor::LowerThird, 0.1, -1, 0, 0.12, 0, 0},
         1000,
         500,
         100,
         390,
         800,
         60,
         TextVerticalAlign::Middle},
        {"bottom without height",
         {CaptionAnchor::Bottom, 0.1, -1, 0, 0, 0, 0},
         1000,
         500,
         100,
         450,
         800,
         0,
         TextVerticalAlign::Bottom},
        {"unknown anchor sits at the bottom",
         {static_cast<CaptionAnchor>(7), 0.1, -1, 0, 0, 0, 0},
         1000,
         500,
         100,
         450,
         800,
         0,
         TextVerticalAlign::Bottom},
    };
    for (const Case& c : cases) {
        TitleText title;
        const TitleText untouched = title;
        ApplyCaptionPlacement(c.placement, c.w, c.h, &title);
        EXPECT_DOUBLE_EQ(title.boxX, c.x) << c.label;
        EXPECT_DOUBLE_EQ(title.boxY, c.y) << c.label;
        EXPECT_DOUBLE_EQ(title.boxWidth, c.width) << c.label;
        EXPECT_DOUBLE_EQ(title.boxHeight, c.height) << c.label;
        EXPECT_EQ(title.verticalAlign, c.align) << c.label;
        title.boxX = title.boxY = title.boxWidth = title.boxHeight = 0;
        title.verticalAlign = untouched.verticalAlign;
        EXPECT_EQ(title, untouched) << c.label;
    }
    ApplyCaptionPlacement({}, 100, 100, nullptr);
}

TEST(CaptionStylePresets, EffectTitlesKeepTheLooksWordWrap) {
    CaptionStyle style = MakeCaptionStyle(P::Minimal);
    style.look.wordWrap = false;
    style.look.hugText = true;
    EXPECT_TRUE(CaptionTitleFor(style, L"x", 1280, 720).wordWrap);
    const TitleText effect = CaptionEffectTitleFor(style, L"x", 1280, 720);
    EXPECT_FALSE(effect.wordWrap);
    EXPECT_FALSE(effect.hugText);
    EXPECT_DOUBLE_EQ(effect.fontSize, 0.034 * 720);

    TitleText plain = CaptionTitleFor(L"text", 1920, 1080);
    TitleText expected = MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"text");
    expected.hugText = false;
    expected.multiline = expected.wordWrap = true;
    EXPECT_EQ(plain, expected);
}

}  // namespace
