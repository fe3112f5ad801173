#include "editor/project/CaptionEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/project/MakeEffect.h"
#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::CaptionEffectSourceStatus;
using kvr::project::CaptionEffectValues;
using kvr::project::CaptionStyle;
using kvr::project::CaptionStylePreset;
using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Effect;
using kvr::project::EffectAnimationValue;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::EffectType;
using kvr::project::Sequence;
using kvr::project::TitleAnimation;
using kvr::project::TrackKind;
using kvr::project::TranscriptRules;
using kvr::project::testing::kSecond;

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

Effect NewCaptions(std::uint64_t id = 7) {
    return kvr::project::MakeEffect(EffectType::Captions, id);
}

EffectParam& Row(Effect& effect, const wchar_t* name) {
    EffectParam* row = effect.Find(name);
    EXPECT_NE(row, nullptr) << Narrow(name);
    return *row;
}

TEST(CaptionEffect, ANewEffectCarriesTheRowsInOrderWithBroadcastDefaults) {
    const auto N = EffectParamKind::Number;
    const auto C = EffectParamKind::Choice;
    struct Case {
        const wchar_t* name;
        EffectParamKind kind;
        double minimum;
        double maximum;
        double defaultValue;
        std::size_t options = 0;
    };
    const Case rows[] = {
        {L"Source Track", EffectParamKind::Reference, 0, 1, 0},
        {L"Font", EffectParamKind::Text, 0, 1, 0},
        {L"Font Media", EffectParamKind::Reference, 0, 1, 0},
        {L"Size", N, 0.1, 100, 4.2},
        {L"Opacity", N, 0, 100, 100},
        {L"Bold", N, 0, 1, 0},
        {L"Italic", N, 0, 1, 0},
        {L"Tracking", N, -1000, 1000, 0},
        {L"Line Height", N, 0.1, 10, 1.2},
        {L"Word Wrap", N, 0, 1, 1},
        {L"Alignment", C, 0, 3, 1, 4},
        {L"Vertical Alignment", C, 0, 2, 2, 3},
        {L"Padding Left", N, 0, 1000, 24},
        {L"Padding Top", N, 0, 1000, 12},
        {L"Padding Right", N, 0, 1000, 24},
        {L"Padding Bottom", N, 0, 1000, 12},
        {L"Fill/Red", N, 0, 1, 1},
        {L"Fill/Green", N, 0, 1, 1},
        {L"Fill/Blue", N, 0, 1, 1},
        {L"Fill/Alpha", N, 0, 1, 1},
        {L"Outline", N, 0, 1, 0},
        {L"Outline Width", N, 0, 1000, 4},
        {L"Outline Color/Red", N, 0, 1, 0},
        {L"Outline Color/Green", N, 0, 1, 0},
        {L"Outline Color/Blue", N, 0, 1, 0},
        {L"Outline Color/Alpha", N, 0, 1, 1},
        {L"Shadow", N, 0, 1, 0},
        {L"Shadow X", N, -2000, 2000, 0},
        {L"Shadow Y", N, -2000, 2000, 6},
        {L"Shadow Blur", N, 0, 1000, 8},
        {L"Shadow Opacity", N, 0, 100, 60},
        {L"Shadow Color/Red", N, 0, 1, 0},
        {L"Shadow Color/Green", N, 0, 1, 0},
        {L"Shadow Color/Blue", N, 0, 1, 0},
        {L"Shadow Color/Alpha", N, 0, 1, 1},
        {L"Background", N, 0, 1, 1},
        {L"Background Color/Red", N, 0, 1, 0},
        {L"Background Color/Green", N, 0, 1, 0},
        {L"Background Color/Blue", N, 0, 1, 0},
        {L"Background Color/Alpha", N, 0, 1, 192.0 / 255},
        {L"Corner Radius", N, 0, 1000, 4},
        {L"Background Fit", C, 0, 2, 0, 3},
        {L"Anchor", C, 0, 3, 0, 4},
        {L"Margin", N, 0, 50, 10},
        {L"Side Margin", N, -100, 50, -100},
        {L"Width", N, 0, 100, 0},
        {L"Height", N, 0, 100, 12},
        {L"Position X", N, -100, 200, 0},
        {L"Position Y", N, -100, 200, 0},
        {L"Highlight Active Word", N, 0, 1, 0},
        {L"Active Word Color/Red", N, 0, 1, 53.0 / 255},
        {L"Active Word Color/Green", N, 0, 1, 212.0 / 255},
        {L"Active Word Color/Blue", N, 0, 1, 1},
        {L"Active Word Color/Alpha", N, 0, 1, 1},
        {L"Previous Word Color/Red", N, 0, 1, 1},
        {L"Previous Word Color/Green", N, 0, 1, 1},
        {L"Previous Word Color/Blue", N, 0, 1, 1},
        {L"Previous Word Color/Alpha", N, 0, 1, 1},
        {L"Future Word Opacity", N, 0, 100, 100},
        {L"Active Word Scale", N, 1, 400, 100},
        {L"Highlight Attack", N, 0, 10000, 1000.0 / 12},
        {L"Display", C, 0, 2, 0, 3},
        {L"Rolling Words", N, 2, 8, 4},
        {L"Text Case", C, 0, 3, 0, 4},
        {L"Animation", EffectParamKind::Animation, 0, 1, 0},
        {L"Characters Per Line", N, 1, 1000, 42},
        {L"Lines", N, 1, 100, 2},
        {L"Minimum Cue Duration", N, 0, 60, 1},
        {L"Maximum Cue Duration", N, 0.01, 600, 7},
        {L"Minimum Cue Gap", N, 0, 60, 0.1},
        {L"Reading Speed", N, 1, 1000, 20},
    };
    const Effect effect = NewCaptions();
    ASSERT_EQ(effect.params.size(), std::size(rows));
    ASSERT_EQ(effect.params.size(), kvr::project::kCaptionEffectParamCount);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Case& c = rows[i];
        const EffectParam& p = effect.params[i];
        const std::string label = Narrow(c.name);
        EXPECT_EQ(p.name, c.name) << i;
        EXPECT_EQ(p.kind, c.kind) << label;
        EXPECT_EQ(p.minimum, c.minimum) << label;
        EXPECT_EQ(p.maximum, c.maximum) << label;
        EXPECT_NEAR(p.defaultValue, c.defaultValue, 1e-6) << label;
        EXPECT_EQ(p.value.constant, p.defaultValue) << label;
        EXPECT_TRUE(p.value.keys.empty()) << label;
        EXPECT_EQ(p.options.size(), c.options) << label;
        EXPECT_TRUE(p.unit.empty()) << label;
        EXPECT_FALSE(p.percent || p.degrees || p.toggle || p.extraFlag || p.extraValue != 0) << label;
        const double step = c.kind == N ? (c.maximum - c.minimum) / 500 : c.kind == C ? 0 : 0.01;
        EXPECT_EQ(p.step, step) << label;
    }
    EXPECT_EQ(effect.params[10].options[3], L"Justify");
    EXPECT_EQ(effect.params[42].options[0], L"Bottom Center");
    EXPECT_EQ(effect.params[42].options[2], L"Lower Left");
    EXPECT_EQ(effect.params[61].options[2], L"Rolling Words");
    EXPECT_EQ(effect.params[63].options[2], L"Title Case");
    EXPECT_EQ(effect.params[0].reference, 0u);
    EXPECT_EQ(effect.params[1].text, kvr::project::BroadcastCaptionStyle().look.fontFamily);
    ASSERT_TRUE(effect.params[64].animation);
    EXPECT_TRUE(*effect.params[64].animation.get() == kvr::project::BroadcastCaptionStyle().look.animation);

    const Sequence sequence = kvr::project::testing::MakeSequence(1);
    const auto resolved = kvr::project::ResolveCaptionEffectSource(sequence, effect, 0);
    EXPECT_EQ(resolved.status, CaptionEffectSourceStatus::NoSource);
    EXPECT_EQ(std::wstring(kvr::project::CaptionEffectSourceMessage(resolved.status)),
              L"Choose a Transcript track.");
}

TEST(CaptionEffect, RowsShowTheStyleWhileDefaultsStayBroadcast) {
    CaptionStyle style = kvr::project::MakeCaptionStyle(CaptionStylePreset::Newsroom);
    style.fontSizeFraction = 0.062;
    const auto rows = kvr::project::CaptionEffectParams(style, TranscriptRules{.charsPerLine = 30});
    EXPECT_NEAR(rows[3].value.constant, 6.2, 1e-12);
    EXPECT_NEAR(rows[3].defaultValue, 4.2, 1e-12);
    EXPECT_EQ(rows[65].value.constant, 30);
    EXPECT_EQ(rows[65].defaultValue, 42);
    EXPECT_EQ(rows[1].text, style.look.fontFamily);
    // The animation row holds its own shared copy.
    EXPECT_NE(rows[64].animation.get(), kvr::project::CaptionEffectParams(style, {})[64].animation.get());
}

// What the rows hold is what a style evaluates back to, minus the fields without a row.
CaptionStyle WithoutUnrowedFields(CaptionStyle style) {
    const kvr::project::TitleText plain;
    style.id = 0;
    style.name.clear();
    style.builtIn = false;
    style.look.text = plain.text;
    style.look.fontSize = plain.fontSize;
    style.look.boxX = plain.boxX;
    style.look.boxY = plain.boxY;
    style.look.boxWidth = plain.boxWidth;
    style.look.boxHeight = plain.boxHeight;
    style.look.multiline = plain.multiline;
    style.look.hugText = plain.hugText;
    kvr::project::SanitizeCaptionStyle(&style);
    return style;
}

Effect CaptionsShowing(const CaptionStyle& style, const TranscriptRules& rules) {
    Effect effect = NewCaptions();
    effect.params = kvr::project::CaptionEffectParams(style, rules);
    return effect;
}

TEST(CaptionEffect, EveryPresetEvaluatesBackToItsSanitizedStyleInAnyRowOrder) {
    const TranscriptRules rules{30, 3, 381'024'000'000, 1'270'080'000'000, 50'803'200'000, 15.5};
    std::mt19937 random(1234);
    for (int n = 0; n < kvr::project::kCaptionStylePresetCount; ++n) {
        const auto preset = static_cast<CaptionStylePreset>(n);
        const CaptionStyle style = kvr::project::MakeCaptionStyle(preset);
        Effect effect = CaptionsShowing(style, rules);
        const CaptionEffectValues values = kvr::project::EvaluateCaptionEffect(effect, 0);
        const std::string label = Narrow(style.name);

        CaptionStyle expected = WithoutUnrowedFields(style);
        // The fractions travel as percentages.
        const auto& got = values.style;
        EXPECT_DOUBLE_EQ(got.fontSizeFraction, expected.fontSizeFraction) << label;
        EXPECT_DOUBLE_EQ(got.placement.marginFraction, expected.placement.marginFraction) << label;
        EXPECT_DOUBLE_EQ(got.placement.heightFraction, expected.placement.heightFraction) << label;
        EXPECT_DOUBLE_EQ(got.highlight.comingOpacity, expected.highlight.comingOpacity) << label;
        EXPECT_DOUBLE_EQ(got.highlight.spokenScale, expected.highlight.spokenScale) << label;
        expected.fontSizeFraction = got.fontSizeFraction;
        expected.placement = got.placement;
        expected.highlight.comingOpacity = got.highlight.comingOpacity;
        expected.highlight.spokenScale = got.highlight.spokenScale;
        EXPECT_TRUE(got == expected) << label;
        EXPECT_TRUE(values.rules == rules) << label;

        std::shuffle(effect.params.begin(), effect.params.end(), random);
        EXPECT_TRUE(kvr::project::EvaluateCaptionEffect(effect, 0) == values) << label;
    }
}

TEST(CaptionEffect, ReadingClampsRoundsAndFallsBack) {
    struct Case {
        const char* label;
        void (*change)(Effect&);
        void (*check)(const CaptionEffectValues&);
    };
    constexpr double sNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double sInf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"a keyframed opacity of 150 clamps to 100",
         [](Effect& e) {
             auto& curve = Row(e, L"Opacity").value;
             curve.SetKey(0, 50, vy::Interpolation::Linear);
             curve.SetKey(2 * kSecond, 250, vy::Interpolation::Linear);
         },
         [](const CaptionEffectValues& v) { EXPECT_EQ(v.style.opacity, 100); }},
        {"NaN takes the default-constructed field",
         [](Effect& e) { Row(e, L"Background").value.constant = sNan; },
         [](const CaptionEffectValues& v) { EXPECT_FALSE(v.style.look.backgroundEnabled); }},
        {"infinity takes the fallback size", [](Effect& e) { Row(e, L"Size").value.constant = sInf; },
         [](const CaptionEffectValues& v) { EXPECT_EQ(v.style.fontSizeFraction, 0.042); }},
        {"an attack of 0 ms", [](Effect& e) { Row(e, L"Highlight Attack").value.constant = 0; },
         [](const CaptionEffectValues& v) { EXPECT_EQ(v.style.highlight.attack, 0); }},
        {"the default attack comes back in whole ticks", [](Effect&) {},
         [](const CaptionEffectValues& v) { EXPECT_EQ(v.style.highlight.attack, 21'168'000'000); }},
        {"a maximum duration below the minimum rises to it",
         [](Effect& e) {
             Row(e, L"Maximum Cue Duration").value.constant = 0.5;
             Row(e, L"Minimum Cue Duration").value.constant = 2;
         },
         [](const CaptionEffectValues& v) {
             EXPECT_EQ(v.rules.minDuration, 508'032'000'000);
             EXPECT_EQ(v.rules.maxDuration, 508'032'000'000);
         }},
        {"halves round away from zero",
         [](Effect& e) {
             Row(e, L"Rolling Words").value.constant = 2.5;
             Row(e, L"Alignment").value.constant = 1.5;
             Row(e, L"Lines").value.constant = 2.5;
         },
         [](const CaptionEffectValues& v) {
             EXPECT_EQ(v.style.runWords, 3);
             EXPECT_EQ(v.style.look.align, kvr::project::TextAlign::Right);
             EXPECT_EQ(v.rules.maxLines, 3);
         }},
        {"flags switch at one half",
         [](Effect& e) {
             Row(e, L"Bold").value.constant = 0.5;
             Row(e, L"Word Wrap").value.constant = 0.49;
         },
         [](const CaptionEffectValues& v) {
             EXPECT_TRUE(v.style.look.bold);
             EXPECT_FALSE(v.style.look.wordWrap);
         }},
        {"ranges from a file past every integer saturate",
         [](Effect& e) {
             EffectParam& chars = Row(e, L"Characters Per Line");
             chars.maximum = 1e300;
             chars.value.constant = 1e300;
             EffectParam& gap = Row(e, L"Minimum Cue Gap");
             gap.maximum = sInf;
             gap.value.constant = 1e300;
             EffectParam& red = Row(e, L"Fill/Red");
             red.maximum = 1e300;
             red.value.constant = 1e300;
         },
         [](const CaptionEffectValues& v) {
             EXPECT_EQ(v.rules.charsPerLine, std::numeric_limits<std::int32_t>::max());
             EXPECT_EQ(v.rules.minGap, std::numeric_limits<std::int64_t>::max());
             EXPECT_EQ(v.style.look.fill.r, std::numeric_limits<float>::max());
         }},
        {"the font, its media and the animation are found by name",
         [](Effect& e) {
             Row(e, L"Font").text = L"Inter";
             Row(e, L"Font Media").reference = 77;
             TitleAnimation animation;
             animation.enabled = true;
             animation.preset = kvr::project::TitleAnimationPreset::Marquee;
             Row(e, L"Animation").animation =
                 EffectAnimationValue(std::make_shared<const TitleAnimation>(animation));
             std::rotate(e.params.begin(), e.params.begin() + 1, e.params.end());
         },
         [](const CaptionEffectValues& v) {
             EXPECT_EQ(v.style.look.fontFamily, L"Inter");
             EXPECT_EQ(v.style.look.fontMediaId, 77u);
             // Sanitized: a marquee is switched off.
             EXPECT_FALSE(v.style.look.animation.enabled);
             EXPECT_EQ(v.style.look.animation.preset, kvr::project::TitleAnimationPreset::None);
         }},
        {"an empty animation keeps the default one", [](Effect& e) { Row(e, L"Animation").animation = {}; },
         [](const CaptionEffectValues& v) { EXPECT_TRUE(v.style.look.animation == TitleAnimation{}); }},
        {"no rows at all give the default-constructed style and rules", [](Effect& e) { e.params.clear(); },
         [](const CaptionEffectValues& v) {
             EXPECT_TRUE(v.style == CaptionStyle{});
             EXPECT_TRUE(v.rules == TranscriptRules{});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Effect effect = NewCaptions();
        c.change(effect);
        c.check(kvr::project::EvaluateCaptionEffect(effect, kSecond));
    }
}

TEST(CaptionEffect, ANewLookKeepsTheCurvesOfUnchangedRowsAndAlwaysTheSource) {
    Effect effect = NewCaptions();
    Row(effect, L"Source Track").reference = 31;
    Row(effect, L"Source Track").referenceScope = 5;
    Row(effect, L"Opacity").value.SetKey(0, 80, vy::Interpolation::Linear);
    Row(effect, L"Opacity").value.SetKey(kSecond, 90, vy::Interpolation::Linear);
    EffectParam stray = kvr::project::DefaultEffectParam(L"Stray");
    effect.params.push_back(stray);
    const Effect before = effect;

    CaptionStyle style = kvr::project::EvaluateCaptionEffect(effect, 0).style;
    style.look.fill.r = 0.25f;
    kvr::project::SetCaptionEffectAppearance(effect, style, TranscriptRules{});
    ASSERT_EQ(effect.params.size(), kvr::project::kCaptionEffectParamCount);
    for (std::size_t i = 0; i < effect.params.size(); ++i) {
        const EffectParam& row = effect.params[i];
        if (row.name == L"Fill/Red") {
            EXPECT_EQ(row.value.constant, 0.25);
            EXPECT_EQ(row.defaultValue, 1);
        } else {
            EXPECT_TRUE(row == before.params[i]) << Narrow(row.name);
        }
    }

    // A changed value becomes static; the source still stays.
    style.opacity = 50;
    kvr::project::SetCaptionEffectAppearance(effect, style, TranscriptRules{});
    EXPECT_TRUE(Row(effect, L"Opacity").value.keys.empty());
    EXPECT_EQ(Row(effect, L"Opacity").value.constant, 50);
    EXPECT_EQ(Row(effect, L"Source Track").reference, 31u);
    EXPECT_EQ(Row(effect, L"Source Track").referenceScope, 5u);

    Effect other = kvr::project::MakeEffect(EffectType::Timecode, 3);
    const Effect untouched = other;
    kvr::project::SetCaptionEffectAppearance(other, style, TranscriptRules{});
    EXPECT_TRUE(other == untouched);
}

// A sequence (id 5) with a video track 10 carrying the effect clip 100 at one second, and transcript
// tracks 20 (clips 200 and 201 with a gap, 202 disabled, 203 without words), 21 (no clips) and 22
// (disabled).
struct SourceFixture {
    Sequence sequence;
    Effect effect = NewCaptions(900);

    SourceFixture() {
        using kvr::project::testing::ClipAtFrames;
        using kvr::project::testing::MakeTrack;
        Clip holder = ClipAtFrames(100, 25, 500);
        holder.effects.push_back(effect);
        auto spoken = [](std::uint64_t id, std::int64_t first, bool enabled, bool words) {
            Clip clip = ClipAtFrames(id, first, 25, kvr::project::testing::kRate25, ClipKind::Transcript);
            clip.enabled = enabled;
            if (words) clip.transcript.words = {{0, kSecond / 2, L"hello"}};
            return clip;
        };
        auto disabled = MakeTrack(22, TrackKind::Transcript, {spoken(220, 0, true, true)});
        disabled.MutableData().enabled = false;
        sequence = kvr::project::testing::MakeSequence(
            5, {{MakeTrack(10, TrackKind::Video, {holder})},
                {},
                {MakeTrack(20, TrackKind::Transcript,
                           {spoken(200, 0, true, true), spoken(201, 50, true, true),
                            spoken(202, 100, false, true), spoken(203, 150, true, false)}),
                 MakeTrack(21, TrackKind::Transcript, {}), disabled}});
    }

    Effect Pointing(std::uint64_t track, std::uint64_t scope) const {
        Effect e = effect;
        e.params[0].reference = track;
        e.params[0].referenceScope = scope;
        return e;
    }
};

TEST(CaptionEffect, TheSourceResolvesToAStatusWithItsMessage) {
    using S = CaptionEffectSourceStatus;
    const SourceFixture f;
    const std::int64_t frame = kvr::project::testing::Frames(1);
    struct Case {
        const char* label;
        Effect effect;
        std::int64_t time;
        S status;
        std::uint64_t track;
        std::uint64_t clip;
        const wchar_t* message;
    };
    Effect timecode = f.Pointing(20, 0);
    timecode.type = EffectType::Timecode;
    const Case cases[] = {
        {"usable", f.Pointing(20, 5), 10 * frame, S::Usable, 20, 200,
         L"The captions follow this transcript track."},
        {"no source", f.effect, 0, S::NoSource, 0, 0, L"Choose a Transcript track."},
        {"another effect type", timecode, 0, S::NoSource, 0, 0, L"Choose a Transcript track."},
        {"a video track", f.Pointing(10, 0), 0, S::MissingTrack, 10, 0,
         L"Missing transcript track. Choose a replacement source."},
        {"a deleted track", f.Pointing(99, 0), 0, S::MissingTrack, 0, 0,
         L"Missing transcript track. Choose a replacement source."},
        {"another sequence's track", f.Pointing(20, 6), 0, S::OtherSequence, 0, 0,
         L"The transcript belongs to another sequence. Choose a source in this sequence."},
        {"a disabled track", f.Pointing(22, 0), 0, S::TrackDisabled, 22, 0,
         L"The source transcript track is disabled."},
        {"a track without clips", f.Pointing(21, 0), 0, S::NoWords, 21, 0,
         L"This transcript track has no words yet."},
        {"between two clips", f.Pointing(20, 0), 30 * frame, S::NoClipAtTime, 20, 0,
         L"No caption at the playhead."},
        {"on a disabled clip", f.Pointing(20, 0), 110 * frame, S::ClipDisabled, 20, 202,
         L"The source transcript clip is disabled."},
        {"on a clip without words", f.Pointing(20, 0), 160 * frame, S::NoWords, 20, 203,
         L"This transcript track has no words yet."},
    };
    for (const Case& c : cases) {
        const auto r = kvr::project::ResolveCaptionEffectSource(f.sequence, c.effect, c.time);
        EXPECT_EQ(r.status, c.status) << c.label;
        EXPECT_EQ(r.track ? (*r.track)->id : 0u, c.track) << c.label;
        EXPECT_EQ(r.clip ? r.clip->id : 0u, c.clip) << c.label;
        EXPECT_EQ(std::wstring(kvr::project::CaptionEffectSourceMessage(r.status)), c.message) << c.label;
    }
    EXPECT_EQ(std::wstring(kvr::project::CaptionEffectSourceMessage(S::ClipsOverlap)),
              L"Transcript clips overlap. Move or trim them before displaying captions.");
    EXPECT_EQ(std::wstring(kvr::project::CaptionEffectSourceMessage(static_cast<S>(9))),
              L"Choose a Transcript track.");
    EXPECT_EQ(kvr::project::CaptionEffectSourceTrack(f.Pointing(20, 0)), 20u);
    EXPECT_EQ(kvr::project::CaptionEffectSourceTrack(timecode), 0u);
}

TEST(CaptionEffect, ReadingRulesApplyOnlyToTheEffectsOwnSource) {
    SourceFixture f;
    Effect effect = f.Pointing(20, 0);
    // Characters per line run from 30 to 50 over the effect clip's first ten seconds.
    Row(effect, L"Characters Per Line").value.SetKey(0, 30, vy::Interpolation::Linear);
    Row(effect, L"Characters Per Line").value.SetKey(10 * kSecond, 50, vy::Interpolation::Linear);
    Effect scoped = effect;
    scoped.id = 901;
    scoped.params[0].referenceScope = 6;
    Effect timecode = effect;
    timecode.id = 902;
    timecode.type = EffectType::Timecode;
    Clip& holder = *f.sequence.FindClip(100);
    holder.effects = {effect, scoped, timecode};

    const std::int64_t time = holder.timelineStart + 5 * kSecond;
    struct Case {
        const char* label;
        std::uint64_t effectId;
        std::uint64_t trackId;
        std::optional<std::int32_t> chars;
    };
    const Case cases[] = {
        {"the source track", 900, 20, 40},
        {"another transcript track", 900, 21, std::nullopt},
        {"a video track", 900, 10, std::nullopt},
        {"a source of another sequence", 901, 20, std::nullopt},
        {"another effect type", 902, 20, std::nullopt},
        {"a missing effect", 999, 20, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto rules =
            kvr::project::CaptionTrackReadingRules(f.sequence, 100, c.effectId, c.trackId, time);
        ASSERT_EQ(rules.has_value(), c.chars.has_value()) << c.label;
        if (rules) {
            EXPECT_EQ(rules->charsPerLine, *c.chars) << c.label;
        }
    }
    const auto viaClip = kvr::project::CaptionEffectReadingRules(f.sequence, 100, 900, 201, time);
    ASSERT_TRUE(viaClip.has_value());
    EXPECT_EQ(viaClip->charsPerLine, 40);
    EXPECT_FALSE(kvr::project::CaptionEffectReadingRules(f.sequence, 100, 900, 220, time).has_value());
    EXPECT_FALSE(kvr::project::CaptionEffectReadingRules(f.sequence, 100, 900, 12345, time).has_value());
}

TEST(CaptionEffect, EveryPictureClipTakesCaptions) {
    const std::vector<ClipKind> refused{ClipKind::Audio, ClipKind::Adjustment, ClipKind::Transcript,
                                        ClipKind::Caption};
    for (std::uint32_t k = 0; k <= 11; ++k) {
        Clip clip;
        clip.kind = static_cast<ClipKind>(k);
        const bool expected = std::find(refused.begin(), refused.end(), clip.kind) == refused.end();
        EXPECT_EQ(kvr::project::ClipAcceptsCaptions(clip), expected) << k;
    }
}

TEST(CaptionEffect, AnimationValuesCompareByTheAnimationTheyHold) {
    TitleAnimation animation;
    animation.preset = kvr::project::TitleAnimationPreset::WordPop;
    const auto shared = std::make_shared<const TitleAnimation>(animation);
    const EffectAnimationValue a(shared);
    const EffectAnimationValue copy = a;
    const EffectAnimationValue equal(std::make_shared<const TitleAnimation>(animation));
    animation.preset = kvr::project::TitleAnimationPreset::Pop;
    const EffectAnimationValue other(std::make_shared<const TitleAnimation>(animation));
    EXPECT_TRUE(EffectAnimationValue{} == EffectAnimationValue{});
    EXPECT_FALSE(EffectAnimationValue{} == a);
    EXPECT_FALSE(a == EffectAnimationValue{});
    EXPECT_TRUE(a == copy);
    EXPECT_EQ(a.get(), copy.get());
    EXPECT_TRUE(a == equal);
    EXPECT_FALSE(a == other);
}

}  // namespace
