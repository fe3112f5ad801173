#include "editor/project/TitleUnitProgram.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvr::project::EvaluateTitleUnitFrames;
using kvr::project::EvaluateTitleUnitProgram;
using kvr::project::ResolveTitleUnitGroupSpans;
using kvr::project::TitleAnimation;
using kvr::project::TitleAnimationPreset;
using kvr::project::TitleAnimationUnit;
using kvr::project::TitleProgramUnit;
using kvr::project::TitleUnitGroup;
using kvr::project::TitleUnitProgram;
using kvr::project::TitleUnitSegment;
using kvr::project::TitleUnitSpan;

const vy::Color kWhite{1, 1, 1, 1};
const vy::Color kRed{1, 0, 0, 1};
const vy::Color kBlue{0, 0, 1, 1};

TitleUnitGroup Spans(std::vector<TitleUnitSpan> spans) {
    TitleUnitGroup g;
    g.spans = std::move(spans);
    return g;
}

TitleUnitGroup Match(std::wstring word) {
    TitleUnitGroup g;
    g.match = std::move(word);
    return g;
}

TitleUnitGroup Units(TitleAnimationUnit unit) {
    TitleUnitGroup g;
    g.unit = unit;
    return g;
}

TitleUnitGroup Faded(TitleUnitGroup g, double opacity) {
    g.treatment.opacity = opacity;
    return g;
}

TitleUnitGroup Tinted(TitleUnitGroup g, vy::Color color, double opacity) {
    g.treatment.colorEnabled = true;
    g.treatment.color = color;
    g.treatment.opacity = opacity;
    return g;
}

// Reveal by Unit draws the progress as opacity, which makes timing visible.
TitleUnitSegment Reveal(std::int64_t begin, std::int64_t end, std::int64_t period, std::uint32_t repeat,
                        double overlap = 0, std::uint32_t shape = 0) {
    TitleUnitSegment s;
    s.begin = begin;
    s.end = end;
    s.period = period;
    s.repeat = repeat;
    s.shape = shape;
    s.motion.preset = TitleAnimationPreset::FadeUnits;
    s.motion.overlap = overlap;
    return s;
}

TitleUnitGroup With(TitleUnitGroup g, TitleUnitSegment segment) {
    g.segments.push_back(std::move(segment));
    return g;
}

struct Piece {
    std::uint64_t begin, end;
    double opacity = 1;
    double scale = 1;
    double colorMix = 0;
    vy::Color color = kWhite;
};

TEST(TitleUnitProgram, ProgramsActOnTheMatchedPartsOfTheText) {
    struct Case {
        const char* label;
        std::wstring text;
        std::vector<TitleUnitGroup> groups;
        std::int64_t time;
        std::vector<Piece> expected;
    };
    TitleUnitGroup scaled = Spans({{1, 2}});
    scaled.treatment.scale = 2;
    TitleUnitGroup neutralLater = With(Spans({{0, 2}}), Reveal(500, 0, 100, 1));
    neutralLater.segments[0].motion.preState = 1;
    TitleUnitGroup inactive = Match(L"two");
    const Case cases[] = {
        {"spans past the end count only inside the text",
         L"abcdef",
         {Faded(Spans({{4, 10}, {8, 12}}), 0.5)},
         0,
         {{0, 4}, {4, 6, 0.5}}},
        {"a capitalised match finds the word in any case but not a longer word",
         L"hello world helloworld Hello",
         {Faded(Match(L"HELLO"), 0.5)},
         0,
         {{0, 5, 0.5}, {5, 23}, {23, 28, 0.5}}},
        {"a match is trimmed", L"say hi", {Faded(Match(L" HI\n"), 0.5)}, 0, {{0, 4}, {4, 6, 0.5}}},
        {"a match of spaces finds nothing", L"a   b", {Faded(Match(L"   "), 0.5)}, 0, {}},
        {"a match with a space inside never equals a word",
         L"hello world",
         {Faded(Match(L"hello world"), 0.5)},
         0,
         {}},
        {"a match longer than the text finds nothing", L"hi", {Faded(Match(L"hello"), 0.5)}, 0, {}},
        {"two halvings of the middle word give a quarter",
         L"one two three",
         {Faded(Match(L"two"), 0.5), Faded(Match(L"two"), 0.5)},
         0,
         {{0, 4}, {4, 7, 0.25}, {7, 13}}},
        {"overlapping groups split the text and the later tint lies over",
         L"abcdef",
         {Tinted(Spans({{0, 4}}), kRed, 0.5), Tinted(Spans({{2, 6}}), kBlue, 0.8)},
         0,
         {{0, 2, 0.5, 1, 1, kRed}, {2, 4, 0.4, 1, 1, kBlue}, {4, 6, 0.8, 1, 1, kBlue}}},
        {"a treatment scales both axes", L"abc", {scaled}, 0, {{0, 1}, {1, 2, 1, 2}, {2, 3}}},
        {"a group without action is passed over", L"one two", {inactive}, 0, {}},
        {"each unit of a kind takes its own interval",
         L"ab cd",
         {With(Units(TitleAnimationUnit::Word), Reveal(0, 100, 0, 1, 0.5))},
         25,
         {{0, 3, 0.5}, {3, 5, 0}}},
        {"repeat 3 runs a second time",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(0, 1000, 100, 3))},
         250,
         {{0, 2, 0.5}}},
        {"repeat 3 ends after three periods",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(0, 1000, 100, 3))},
         350,
         {}},
        {"repeat 0 runs until the segment ends",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(0, 1000, 100, 0))},
         950,
         {{0, 2, 0.5}}},
        {"repeat 0 stops at the segment end",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(0, 1000, 100, 0))},
         1000,
         {}},
        {"a segment window cuts the repeats",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(0, 200, 100, 5))},
         250,
         {}},
        {"an entrance shows the start state before the segment",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(500, 0, 100, 1))},
         100,
         {{0, 2, 0}}},
        {"a neutral pre-state leaves the text alone before the segment", L"ab", {neutralLater}, 100, {}},
        {"a cycle does nothing before the unit's interval",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(500, 0, 100, 1, 0, 1))},
         100,
         {}},
        {"a cycle reaches its start state at half a period",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(500, 0, 100, 1, 0, 1))},
         550,
         {{0, 2, 0}}},
        {"all pieces neutral give nothing: a cycle starts neutral",
         L"ab",
         {With(Spans({{0, 2}}), Reveal(500, 0, 100, 1, 0, 1))},
         500,
         {}},
        {"a finished segment leaves the treatment",
         L"ab",
         {With(Faded(Spans({{0, 1}}), 0.5), Reveal(0, 100, 0, 1))},
         150,
         {{0, 1, 0.5}, {1, 2}}},
        {"empty text", L"", {Faded(Match(L"a"), 0.5)}, 0, {}},
        {"no groups", L"abc", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleUnitProgram program;
        program.groups = c.groups;
        const std::vector<TitleProgramUnit> units =
            EvaluateTitleUnitFrames(c.text, program, {0, 1000}, c.time);
        ASSERT_EQ(units.size(), c.expected.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(i);
            const Piece& e = c.expected[i];
            EXPECT_EQ(units[i].begin, e.begin);
            EXPECT_EQ(units[i].end, e.end);
            EXPECT_NEAR(units[i].frame.opacity, e.opacity, 1e-12);
            EXPECT_EQ(units[i].frame.scaleX, e.scale);
            EXPECT_EQ(units[i].frame.scaleY, e.scale);
            EXPECT_EQ(units[i].frame.colorMix, e.colorMix);
            EXPECT_EQ(units[i].frame.color, e.color);
            EXPECT_EQ(units[i].frame.offsetX, 0);
            EXPECT_EQ(units[i].frame.rotation, 0);
        }
    }
}

TEST(TitleUnitProgram, GroupSpansComeFromSpansMatchOrUnitsInThatOrder) {
    struct Case {
        const char* label;
        std::wstring text;
        TitleUnitGroup group;
        std::vector<TitleUnitSpan> expected;
    };
    TitleUnitGroup both = Spans({{3, 5}, {0, 4}, {2, 2}});
    both.match = L"ab";
    const Case cases[] = {
        {"spans keep their order and overlaps, and win over a match", L"ab cd", both, {{3, 5}, {0, 4}}},
        {"no spans and no match give the units",
         L"ab\ncd",
         Units(TitleAnimationUnit::Line),
         {{0, 3}, {3, 5}}},
        {"a match repeats, and punctuation keeps a word apart", L"Go go, go", Match(L"go"), {{0, 2}, {7, 9}}},
        {"empty text", L"", Units(TitleAnimationUnit::Character), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ResolveTitleUnitGroupSpans(c.text, c.group), c.expected);
    }
}

TEST(TitleUnitProgram, AProgramActsWhenAGroupChangesSomething) {
    struct Case {
        const char* label;
        std::function<void(TitleUnitGroup&)> change;
        bool acts;
    };
    const Case cases[] = {
        {"nothing", [](TitleUnitGroup&) {}, false},
        {"tint", [](TitleUnitGroup& g) { g.treatment.colorEnabled = true; }, true},
        {"opacity", [](TitleUnitGroup& g) { g.treatment.opacity = 0.9; }, true},
        {"scale", [](TitleUnitGroup& g) { g.treatment.scale = 1.1; }, true},
        {"segment", [](TitleUnitGroup& g) { g.segments.emplace_back(); }, true},
        {"colour alone", [](TitleUnitGroup& g) { g.treatment.color = kRed; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleUnitGroup group = Match(L"x");
        c.change(group);
        TitleUnitProgram program;
        program.groups = {TitleUnitGroup{}, group};
        EXPECT_EQ(kvr::project::TitleUnitProgramActs(program), c.acts);
        TitleAnimation a;
        a.program.Mutable() = program;
        EXPECT_FALSE(kvr::project::TitleAnimationHasUnitProgram(a)) << "disabled";
        a.enabled = true;
        EXPECT_EQ(kvr::project::TitleAnimationHasUnitProgram(a), c.acts);
    }
    TitleAnimation none;
    none.enabled = true;
    EXPECT_FALSE(kvr::project::TitleAnimationHasUnitProgram(none));
}

TEST(TitleUnitProgram, ATitleRunsItsProgramInItsAnimationWindow) {
    TitleAnimation a;
    a.enabled = true;
    a.begin = 1000;
    a.end = 2000;
    a.program.Mutable().groups.push_back(With(Spans({{0, 2}}), Reveal(0, 0, 0, 1)));
    const auto units = EvaluateTitleUnitProgram(L"ab", a, 1500, 5000);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].begin, 0u);
    EXPECT_EQ(units[0].end, 2u);
    EXPECT_EQ(units[0].frame.opacity, 0.5);
    EXPECT_TRUE(EvaluateTitleUnitProgram(L"ab", a, 2000, 5000).empty());
    a.enabled = false;
    EXPECT_TRUE(EvaluateTitleUnitProgram(L"ab", a, 1500, 5000).empty());
}

}  // namespace
