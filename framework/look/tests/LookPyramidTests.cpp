#include "framework/look/LookPyramid.h"

#include <gtest/gtest.h>

namespace {

struct Knobs {
    float lens = 0, diffusion = 0, clarity = 0, soften = 0, halation = 0, halationAmount = 0, bloom = 0,
          streaks = 0, streakAmount = 0, focus = 0, focusAmount = 0;
};

bool Needs(const Knobs& k) {
    return vy::look::LookNeedsPyramid(k.lens, k.diffusion, k.clarity, k.soften, k.halation, k.halationAmount,
                                      k.bloom, k.streaks, k.streakAmount, k.focus, k.focusAmount);
}

TEST(LookNeedsPyramid, AnswersForEachSectionOnlyWhenItIsOnAndHasSomethingToBlur) {
    struct Case {
        const char* label;
        Knobs knobs;
        bool expected;
    };
    const Case cases[] = {
        {"nothing set", {}, false},
        {"negative clarity with the lens on", {.lens = 1, .clarity = -20}, true},
        {"diffusion with the lens off", {.diffusion = 40}, false},
        {"diffusion with the lens on", {.lens = 1, .diffusion = 40}, true},
        {"lens on at exactly one half", {.lens = 0.5f, .soften = 10}, false},
        {"lens on with nothing to blur", {.lens = 1}, false},
        {"halation with an amount", {.halation = 1, .halationAmount = 5}, true},
        {"halation with bloom", {.halation = 1, .bloom = 5}, true},
        {"halation amount while halation is off", {.halationAmount = 5}, false},
        {"streaks with an amount", {.streaks = 1, .streakAmount = 1}, true},
        {"streaks without an amount", {.streaks = 1}, false},
        {"focus with an amount", {.focus = 1, .focusAmount = 30}, true},
        {"focus amount while focus is off", {.focusAmount = 30}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Needs(c.knobs), c.expected) << c.label;
}

}  // namespace
