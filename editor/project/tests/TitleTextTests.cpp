#include "editor/project/TitleText.h"

#include <gtest/gtest.h>

#include <utility>

#include "testing/ValueTesting.h"

namespace {

using kvr::project::TextAlign;
using kvr::project::TextVerticalAlign;
using kvr::project::TitleAnimation;
using kvr::project::TitleAnimationPreset;
using kvr::project::TitleAnimationUnit;
using kvr::project::TitleText;
using kvr::project::TitleUnitGroup;
using kvr::project::TitleUnitProgram;
using kvr::project::TitleUnitProgramBox;
using kvr::project::TitleUnitSegment;
using kvr::project::UnitMotion;
using kvr::testing::FieldChange;

const vy::Color kWhite{1, 1, 1, 1};
const vy::Color kBlack{0, 0, 0, 1};

TitleUnitGroup SampleGroup() {
    TitleUnitGroup group;
    group.spans = {{0, 5}, {7, 9}};
    group.unit = TitleAnimationUnit::Word;
    group.match = L"hello";
    group.treatment.colorEnabled = true;
    group.treatment.color = {1, 0, 0, 1};
    group.treatment.opacity = 0.5;
    group.treatment.scale = 1.25;
    TitleUnitSegment segment;
    segment.begin = 10;
    segment.end = 20;
    segment.marks = {12, 14};
    segment.motion.preset = TitleAnimationPreset::Pop;
    group.segments.push_back(segment);
    return group;
}

TEST(TitleText, DefaultTitleReadsTitleInUrbanistCentredWithADisabledAnimation) {
    const TitleText t;
    EXPECT_EQ(t.text, L"Title");
    EXPECT_EQ(t.fontFamily, L"Urbanist");
    EXPECT_EQ(t.fontMediaId, 0u);
    EXPECT_EQ(t.fontSize, 72);
    EXPECT_FALSE(t.bold);
    EXPECT_FALSE(t.italic);
    EXPECT_EQ(t.tracking, 0);
    EXPECT_EQ(t.lineHeight, 1.2);
    EXPECT_TRUE(t.multiline);
    EXPECT_TRUE(t.wordWrap);
    EXPECT_EQ(t.boxX, 0);
    EXPECT_EQ(t.boxY, 0);
    EXPECT_EQ(t.boxWidth, 0);
    EXPECT_EQ(t.boxHeight, 0);
    EXPECT_EQ(t.align, TextAlign::Center);
    EXPECT_EQ(t.verticalAlign, TextVerticalAlign::Middle);
    EXPECT_EQ(t.paddingLeft, 24);
    EXPECT_EQ(t.paddingTop, 12);
    EXPECT_EQ(t.paddingRight, 24);
    EXPECT_EQ(t.paddingBottom, 12);
    EXPECT_FALSE(t.hugText);
    EXPECT_EQ(t.fill, kWhite);
    EXPECT_FALSE(t.strokeEnabled);
    EXPECT_EQ(t.strokeWidth, 4);
    EXPECT_EQ(t.strokeColor, kBlack);
    EXPECT_FALSE(t.shadowEnabled);
    EXPECT_EQ(t.shadowOffsetX, 0);
    EXPECT_EQ(t.shadowOffsetY, 6);
    EXPECT_EQ(t.shadowBlur, 8);
    EXPECT_EQ(t.shadowOpacity, 60);
    EXPECT_EQ(t.shadowColor, kBlack);
    EXPECT_FALSE(t.backgroundEnabled);
    EXPECT_EQ(t.backgroundColor, (vy::Color{0, 0, 0, 192.0f / 255.0f}));
    EXPECT_EQ(t.backgroundRadius, 0);
    EXPECT_EQ(t.backgroundFit, 0u);

    const TitleAnimation& a = t.animation;
    EXPECT_FALSE(a.enabled);
    EXPECT_EQ(a.preset, TitleAnimationPreset::None);
    EXPECT_EQ(a.unit, TitleAnimationUnit::Character);
    EXPECT_EQ(a.entranceDuration, 0);
    EXPECT_EQ(a.begin, 0);
    EXPECT_EQ(a.end, 0);
    EXPECT_EQ(a.timing, 0u);
    EXPECT_TRUE(a.marks.empty());
    EXPECT_EQ(a.program.get(), nullptr);

    const UnitMotion& m = a.motion;
    EXPECT_EQ(m.preset, TitleAnimationPreset::None);
    EXPECT_EQ(m.ease, 0u);
    EXPECT_EQ(m.preState, 0u);
    EXPECT_EQ(m.order, 0u);
    EXPECT_EQ(m.seed, 0u);
    EXPECT_EQ(m.overlap, 0.55);
    EXPECT_EQ(m.syncOffset, 0);
    EXPECT_EQ(m.unitDuration, 0);
    EXPECT_EQ(m.offsetX, 0);
    EXPECT_EQ(m.offsetY, 0);
    EXPECT_EQ(m.scaleX, 1);
    EXPECT_EQ(m.scaleY, 1);
    EXPECT_EQ(m.rotation, 0);
    EXPECT_EQ(m.skewX, 0);
    EXPECT_EQ(m.skewY, 0);
    EXPECT_EQ(m.opacity, 1);
    EXPECT_EQ(m.colorMix, 0);
    EXPECT_EQ(m.color, kWhite);

    EXPECT_EQ(a.marquee.direction, 0u);
    EXPECT_EQ(a.marquee.cadence, 0u);
    EXPECT_EQ(a.marquee.alignment, 1u);
    EXPECT_EQ(a.marquee.speed, 0.2);
    EXPECT_EQ(a.marquee.pauseSeconds, 0);
    EXPECT_EQ(a.marquee.rotation, 0);
}

TEST(TitleText, ANewUnitGroupHasANeutralTreatmentAndItsSegmentsRunOnce) {
    const TitleUnitGroup group;
    EXPECT_FALSE(group.treatment.colorEnabled);
    EXPECT_EQ(group.treatment.color, kWhite);
    EXPECT_EQ(group.treatment.opacity, 1);
    EXPECT_EQ(group.treatment.scale, 1);
    const TitleUnitSegment segment;
    EXPECT_EQ(segment.repeat, 1u);
    EXPECT_EQ(segment.shape, 0u);
    EXPECT_EQ(segment.period, 0);
}

TEST(TitleText, EqualityComparesEveryField) {
    kvr::testing::ExpectEveryChangeBreaksEquality<TitleText>(
        TitleText{}, {
                         {"text", [](TitleText& t) { t.text = L"Other"; }},
                         {"fontFamily", [](TitleText& t) { t.fontFamily = L"Inter"; }},
                         {"fontMediaId", [](TitleText& t) { t.fontMediaId = 3; }},
                         {"fontSize", [](TitleText& t) { t.fontSize = 72.0000001; }},
                         {"bold", [](TitleText& t) { t.bold = true; }},
                         {"italic", [](TitleText& t) { t.italic = true; }},
                         {"tracking", [](TitleText& t) { t.tracking = 1; }},
                         {"lineHeight", [](TitleText& t) { t.lineHeight = 1.3; }},
                         {"multiline", [](TitleText& t) { t.multiline = false; }},
                         {"wordWrap", [](TitleText& t) { t.wordWrap = false; }},
                         {"boxX", [](TitleText& t) { t.boxX = 1; }},
                         {"boxY", [](TitleText& t) { t.boxY = 1; }},
                         {"boxWidth", [](TitleText& t) { t.boxWidth = 1; }},
                         {"boxHeight", [](TitleText& t) { t.boxHeight = 1; }},
                         {"align", [](TitleText& t) { t.align = TextAlign::Justify; }},
                         {"verticalAlign", [](TitleText& t) { t.verticalAlign = TextVerticalAlign::Bottom; }},
                         {"paddingLeft", [](TitleText& t) { t.paddingLeft = 1; }},
                         {"paddingTop", [](TitleText& t) { t.paddingTop = 1; }},
                         {"paddingRight", [](TitleText& t) { t.paddingRight = 1; }},
                         {"paddingBottom", [](TitleText& t) { t.paddingBottom = 1; }},
                         {"hugText", [](TitleText& t) { t.hugText = true; }},
                         {"fill", [](TitleText& t) { t.fill.g = 0.5f; }},
                         {"strokeEnabled", [](TitleText& t) { t.strokeEnabled = true; }},
                         {"strokeWidth", [](TitleText& t) { t.strokeWidth = 5; }},
                         {"strokeColor", [](TitleText& t) { t.strokeColor.a = 0.5f; }},
                         {"shadowEnabled", [](TitleText& t) { t.shadowEnabled = true; }},
                         {"shadowOffsetX", [](TitleText& t) { t.shadowOffsetX = 1; }},
                         {"shadowOffsetY", [](TitleText& t) { t.shadowOffsetY = 1; }},
                         {"shadowBlur", [](TitleText& t) { t.shadowBlur = 1; }},
                         {"shadowOpacity", [](TitleText& t) { t.shadowOpacity = 1; }},
                         {"shadowColor", [](TitleText& t) { t.shadowColor.r = 1; }},
                         {"backgroundEnabled", [](TitleText& t) { t.backgroundEnabled = true; }},
                         {"backgroundColor", [](TitleText& t) { t.backgroundColor.a = 1; }},
                         {"backgroundRadius", [](TitleText& t) { t.backgroundRadius = 2; }},
                         {"backgroundFit", [](TitleText& t) { t.backgroundFit = 2; }},
                         {"animation", [](TitleText& t) { t.animation.enabled = true; }},
                     });
}

TEST(TitleText, AnimationEqualityComparesEveryFieldOfMotionMarqueeAndProgram) {
    kvr::testing::ExpectEveryChangeBreaksEquality<TitleAnimation>(
        TitleAnimation{},
        {
            {"enabled", [](TitleAnimation& a) { a.enabled = true; }},
            {"preset", [](TitleAnimation& a) { a.preset = TitleAnimationPreset::NeonPulse; }},
            {"unit", [](TitleAnimation& a) { a.unit = TitleAnimationUnit::Line; }},
            {"entranceDuration", [](TitleAnimation& a) { a.entranceDuration = 1; }},
            {"begin", [](TitleAnimation& a) { a.begin = 1; }},
            {"end", [](TitleAnimation& a) { a.end = 1; }},
            {"timing", [](TitleAnimation& a) { a.timing = 1; }},
            {"marks", [](TitleAnimation& a) { a.marks.push_back(0); }},
            {"motion.preset", [](TitleAnimation& a) { a.motion.preset = TitleAnimationPreset::Pop; }},
            {"motion.ease", [](TitleAnimation& a) { a.motion.ease = 2; }},
            {"motion.preState", [](TitleAnimation& a) { a.motion.preState = 1; }},
            {"motion.order", [](TitleAnimation& a) { a.motion.order = 4; }},
            {"motion.seed", [](TitleAnimation& a) { a.motion.seed = 9; }},
            {"motion.overlap", [](TitleAnimation& a) { a.motion.overlap = 0.5; }},
            {"motion.syncOffset", [](TitleAnimation& a) { a.motion.syncOffset = 1; }},
            {"motion.unitDuration", [](TitleAnimation& a) { a.motion.unitDuration = 1; }},
            {"motion.offsetX", [](TitleAnimation& a) { a.motion.offsetX = 1; }},
            {"motion.offsetY", [](TitleAnimation& a) { a.motion.offsetY = 1; }},
            {"motion.scaleX", [](TitleAnimation& a) { a.motion.scaleX = 2; }},
            {"motion.scaleY", [](TitleAnimation& a) { a.motion.scaleY = 2; }},
            {"motion.rotation", [](TitleAnimation& a) { a.motion.rotation = 1; }},
            {"motion.skewX", [](TitleAnimation& a) { a.motion.skewX = 1; }},
            {"motion.skewY", [](TitleAnimation& a) { a.motion.skewY = 1; }},
            {"motion.opacity", [](TitleAnimation& a) { a.motion.opacity = 0.5; }},
            {"motion.colorMix", [](TitleAnimation& a) { a.motion.colorMix = 0.5; }},
            {"motion.color", [](TitleAnimation& a) { a.motion.color.b = 0; }},
            {"marquee.direction", [](TitleAnimation& a) { a.marquee.direction = 3; }},
            {"marquee.cadence", [](TitleAnimation& a) { a.marquee.cadence = 2; }},
            {"marquee.alignment", [](TitleAnimation& a) { a.marquee.alignment = 0; }},
            {"marquee.speed", [](TitleAnimation& a) { a.marquee.speed = 0.3; }},
            {"marquee.pauseSeconds", [](TitleAnimation& a) { a.marquee.pauseSeconds = 1; }},
            {"marquee.rotation", [](TitleAnimation& a) { a.marquee.rotation = 1; }},
            {"program", [](TitleAnimation& a) { a.program.Mutable().groups.push_back(SampleGroup()); }},
        });
}

TEST(TitleText, UnitGroupEqualityComparesSpansTextColourAndEachSegment) {
    kvr::testing::ExpectEveryChangeBreaksEquality<TitleUnitGroup>(
        SampleGroup(), {
                           {"spans", [](TitleUnitGroup& g) { g.spans[1].end = 10; }},
                           {"unit", [](TitleUnitGroup& g) { g.unit = TitleAnimationUnit::Line; }},
                           {"match", [](TitleUnitGroup& g) { g.match = L"world"; }},
                           {"colorEnabled", [](TitleUnitGroup& g) { g.treatment.colorEnabled = false; }},
                           {"color", [](TitleUnitGroup& g) { g.treatment.color.g = 1; }},
                           {"opacity", [](TitleUnitGroup& g) { g.treatment.opacity = 1; }},
                           {"scale", [](TitleUnitGroup& g) { g.treatment.scale = 1; }},
                           {"segments.size", [](TitleUnitGroup& g) { g.segments.emplace_back(); }},
                           {"segment.begin", [](TitleUnitGroup& g) { g.segments[0].begin = 11; }},
                           {"segment.end", [](TitleUnitGroup& g) { g.segments[0].end = 21; }},
                           {"segment.timing", [](TitleUnitGroup& g) { g.segments[0].timing = 1; }},
                           {"segment.marks", [](TitleUnitGroup& g) { g.segments[0].marks[1] = 15; }},
                           {"segment.shape", [](TitleUnitGroup& g) { g.segments[0].shape = 1; }},
                           {"segment.repeat", [](TitleUnitGroup& g) { g.segments[0].repeat = 3; }},
                           {"segment.period", [](TitleUnitGroup& g) { g.segments[0].period = 7; }},
                           {"segment.motion", [](TitleUnitGroup& g) { g.segments[0].motion.seed = 4; }},
                       });
}

TEST(TitleText, AnAbsentProgramEqualsAnEmptyOne) {
    TitleAnimation without;
    TitleAnimation withEmpty;
    withEmpty.program.Mutable();
    ASSERT_NE(withEmpty.program.get(), nullptr);
    EXPECT_TRUE(without == withEmpty);
    EXPECT_TRUE(withEmpty == without);

    TitleAnimation withGroup;
    withGroup.program.Mutable().groups.push_back(SampleGroup());
    EXPECT_FALSE(withGroup == without);
    EXPECT_FALSE(withEmpty == withGroup);
}

TEST(TitleText, CopyingATitleWithAProgramCopiesTheGroups) {
    TitleText first;
    first.animation.program.Mutable().groups.push_back(SampleGroup());

    TitleText copy = first;
    ASSERT_NE(copy.animation.program.get(), first.animation.program.get());
    copy.animation.program.Mutable().groups[0].match = L"changed";
    copy.animation.program.Mutable().groups[0].segments[0].marks.push_back(99);
    EXPECT_EQ(first.animation.program.get()->groups.at(0).match, L"hello");
    EXPECT_EQ(first.animation.program.get()->groups.at(0).segments[0].marks.size(), 2u);

    TitleText assigned;
    assigned = first;
    EXPECT_TRUE(assigned == first);
    assigned.animation.program.Mutable().groups[0].treatment.scale = 9;
    EXPECT_EQ(first.animation.program.get()->groups.at(0).treatment.scale, 1.25);
}

TEST(TitleText, AssigningAProgramToItselfKeepsIt) {
    TitleUnitProgram program;
    program.groups.push_back(SampleGroup());
    TitleUnitProgramBox box(program);
    const auto* before = box.get();
    TitleUnitProgramBox& alias = box;
    box = alias;
    EXPECT_EQ(box.get(), before);
    ASSERT_EQ(box.get()->groups.size(), 1u);
    EXPECT_TRUE(box.get()->groups.front() == SampleGroup());
}

TEST(TitleText, MovingATitleTakesItsTextAndProgram) {
    TitleText source;
    source.text = L"A long enough title to live on the heap rather than inline";
    source.animation.marks = {1, 2, 3};
    source.animation.program.Mutable().groups.push_back(SampleGroup());
    const auto* program = source.animation.program.get();

    TitleText target = std::move(source);
    EXPECT_EQ(target.animation.program.get(), program);
    EXPECT_EQ(target.animation.marks.size(), 3u);
    EXPECT_TRUE(source.text.empty());
    EXPECT_TRUE(source.animation.marks.empty());
    EXPECT_EQ(source.animation.program.get(), nullptr);
}

}  // namespace
