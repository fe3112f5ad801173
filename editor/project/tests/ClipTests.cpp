#include "editor/project/Clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using kvr::project::BlendMode;
using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Effect;
using kvr::project::EffectParam;
using kvr::project::GraphicParameterOverride;
using kvr::project::Mask;
using kvr::project::MaskContour;
using kvr::project::MaskPoint;

EffectParam Param(const wchar_t* name, double value) {
    EffectParam p;
    p.name = name;
    p.value = vy::Curve{value, {}};
    return p;
}

Clip RichClip() {
    Clip clip;
    clip.id = 10;
    clip.name = L"Interview, take three, with a name long enough for the heap";
    for (uint64_t id : {1, 2}) {
        Effect e;
        e.id = id;
        e.params = {Param(L"Amount", 1.0 * id)};
        clip.effects.push_back(e);
    }
    for (uint64_t id : {20, 30, 40}) {
        Mask m;
        m.id = id;
        MaskContour c;
        c.id = id + 1;
        MaskPoint p;
        p.id = id + 2;
        p.x = vy::Curve{0.5, {}};
        c.points = {p};
        m.contours = {c};
        clip.masks.push_back(m);
    }
    GraphicParameterOverride o;
    o.parameterId = "headline";
    o.value.text = L"Breaking";
    clip.graphic.overrides = {o};
    clip.backdrop.params = {Param(L"Speed", 2)};
    clip.particle.params = {Param(L"Particles", 220)};
    return clip;
}

TEST(Clip, DefaultClipIsAnEnabledVideoClipAtFullOpacity) {
    const Clip c;
    EXPECT_EQ(c.id, 0u);
    EXPECT_EQ(c.kind, ClipKind::Video);
    EXPECT_EQ(c.sourceId, 0u);
    EXPECT_EQ(c.streamIndex, 0);
    EXPECT_EQ(c.nestedSourceDuration, 0);
    EXPECT_TRUE(c.title == kvr::project::TitleText{});
    EXPECT_EQ(c.title.text, L"Title");
    EXPECT_EQ(c.title.fontFamily, L"Urbanist");
    EXPECT_EQ(c.title.fontSize, 72);
    EXPECT_TRUE(c.transcript == kvr::project::Transcript{});
    EXPECT_EQ(c.graphic.definitionId, 0u);
    EXPECT_TRUE(c.graphic.overrides.empty());
    EXPECT_EQ(c.graphic.syncOffset, 0);
    EXPECT_EQ(c.backdrop.type, kvr::project::EffectType::BackdropDrift);
    EXPECT_TRUE(c.backdrop.params.empty());
    EXPECT_TRUE(c.particle.params.empty());
    EXPECT_EQ(c.transcriptClip, 0u);
    EXPECT_EQ(c.style, 0u);
    EXPECT_EQ(c.blankColor, (vy::Color{0, 0, 0, 1}));
    EXPECT_EQ(c.rate, (vy::Rational{1, 1}));
    EXPECT_TRUE(c.preservePitch);
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.opacity, (vy::Curve{100, {}}));
    EXPECT_EQ(c.motion.scale, (vy::Curve{100, {}}));
    EXPECT_EQ(c.motion.scaleWidth, (vy::Curve{100, {}}));
    EXPECT_EQ(c.blendMode, BlendMode::Normal);
    EXPECT_TRUE(c.effects.empty());
    EXPECT_TRUE(c.masks.empty());
    EXPECT_TRUE(c.name.empty());
    EXPECT_TRUE(c.graphicCueId.empty());

    struct Flag {
        const char* field;
        bool value;
    };
    for (const Flag& f : {Flag{"reverse", c.reverse},
                          {"pingPong", c.pingPong},
                          {"freezeFrame", c.freezeFrame},
                          {"nestedAudioOnTrack", c.nestedAudioOnTrack},
                          {"graphicAudioOnTrack", c.graphicAudioOnTrack},
                          {"showBeats", c.showBeats}}) {
        SCOPED_TRACE(f.field);
        EXPECT_FALSE(f.value);
    }
    struct Number {
        const char* field;
        int64_t value;
    };
    for (const Number& n : {Number{"sourceIn", c.sourceIn},
                            {"sourceOut", c.sourceOut},
                            {"timelineStart", c.timelineStart},
                            {"timelineDuration", c.timelineDuration},
                            {"cycleStart", c.cycleStart},
                            {"cycleDuration", c.cycleDuration},
                            {"playCount", c.playCount},
                            {"freezeSourceTick", c.freezeSourceTick},
                            {"linkGroupId", static_cast<int64_t>(c.linkGroupId)},
                            {"groupId", static_cast<int64_t>(c.groupId)},
                            {"graphicHostId", static_cast<int64_t>(c.graphicHostId)},
                            {"labelColor", c.labelColor},
                            {"alphaMaskId", static_cast<int64_t>(c.alphaMaskId)},
                            {"fadeIn", c.fadeIn},
                            {"fadeOut", c.fadeOut},
                            {"fadeInOffset", c.fadeInOffset},
                            {"fadeOutBeyond", c.fadeOutBeyond}}) {
        SCOPED_TRACE(n.field);
        EXPECT_EQ(n.value, 0);
    }
}

TEST(Clip, BlendModesHaveTheirNamesAndUnknownValuesReadNormal) {
    const char* const names[] = {"Normal",     "Multiply",    "Screen",     "Overlay",    "Darken",
                                 "Lighten",    "Color Dodge", "Color Burn", "Hard Light", "Soft Light",
                                 "Difference", "Exclusion",   "Add",        "Subtract"};
    for (uint32_t v = 0; v < std::size(names); ++v) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(kvr::project::BlendModeName(static_cast<BlendMode>(v)), names[v]);
    }
    for (uint32_t v : {14u, 15u, 255u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(kvr::project::BlendModeName(static_cast<BlendMode>(v)), "Normal");
    }
}

TEST(Clip, CopiesAreIndependentOfTheClipTheyCameFrom) {
    const Clip first = RichClip();
    Clip copy = first;
    copy.effects[1].params[0].value.constant = 99;
    copy.masks[2].contours[0].points[0].x.constant = 0.1;
    copy.graphic.overrides[0].value.text = L"Changed";
    copy.backdrop.params[0].name = L"Other";
    copy.effects.pop_back();

    EXPECT_EQ(first.effects.size(), 2u);
    EXPECT_EQ(first.effects[1].params[0].value.constant, 2);
    EXPECT_EQ(first.masks[2].contours[0].points[0].x.constant, 0.5);
    EXPECT_EQ(first.graphic.overrides[0].value.text, L"Breaking");
    EXPECT_EQ(first.backdrop.params[0].name, L"Speed");

    Clip assigned;
    assigned = first;
    Clip& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.masks.size(), 3u);
    EXPECT_EQ(assigned.name, first.name);
}

TEST(Clip, MovingAClipEmptiesTheSourceVectorsAndName) {
    Clip source = RichClip();
    Clip target = std::move(source);
    EXPECT_TRUE(source.effects.empty());
    EXPECT_TRUE(source.masks.empty());
    EXPECT_TRUE(source.graphic.overrides.empty());
    EXPECT_TRUE(source.name.empty());
    EXPECT_EQ(target.effects.size(), 2u);
    EXPECT_EQ(target.masks.size(), 3u);

    Clip assigned;
    assigned = std::move(target);
    EXPECT_TRUE(target.effects.empty());
    EXPECT_TRUE(target.name.empty());
    EXPECT_EQ(assigned.graphic.overrides.size(), 1u);
}

TEST(Transition, CopiesAreDeepAndMovesTakeTheParameters) {
    kvr::project::Transition first;
    first.id = 4;
    first.type = kvr::project::TransitionType::SmartTransition;
    first.params = {Param(L"Softness", 0.5)};
    first.package = "a-package-id-long-enough-to-be-stored-on-the-heap";
    EXPECT_EQ(first.alignment, kvr::project::TransitionAlignment::Centered);

    kvr::project::Transition copy = first;
    copy.params[0].value.constant = 1;
    EXPECT_EQ(first.params[0].value.constant, 0.5);

    kvr::project::Transition moved = std::move(copy);
    EXPECT_TRUE(copy.params.empty());
    EXPECT_TRUE(copy.package.empty());
    EXPECT_EQ(moved.package, first.package);
}

TEST(Clip, EveryKindButSoundAdjustmentTranscriptAndCaptionAcceptsCaptions) {
    for (std::uint32_t k = 0; k <= static_cast<std::uint32_t>(ClipKind::Caption); ++k) {
        Clip clip;
        clip.kind = static_cast<ClipKind>(k);
        const bool refuses = clip.kind == ClipKind::Audio || clip.kind == ClipKind::Adjustment ||
                             clip.kind == ClipKind::Transcript || clip.kind == ClipKind::Caption;
        EXPECT_EQ(kvr::project::ClipAcceptsCaptions(clip), !refuses) << k;
    }
}

}  // namespace
