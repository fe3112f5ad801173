#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "editor/project/Clip.h"

namespace {

using kvr::project::Transition;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;

TEST(Transition, StartDependsOnTheAlignment) {
    struct Case {
        TransitionAlignment alignment;
        std::int64_t cut;
        std::int64_t duration;
        std::int64_t start;
    };
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Case cases[] = {
        {TransitionAlignment::StartAtCut, 100, 40, 100},
        {TransitionAlignment::EndAtCut, 100, 40, 60},
        {TransitionAlignment::Centered, 100, 41, 80},
        {TransitionAlignment::EndAtCut, kMin + 1, 40, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        Transition transition;
        transition.alignment = c.alignment;
        transition.cutPoint = c.cut;
        transition.duration = c.duration;
        EXPECT_EQ(transition.Start(), c.start);
    }
}

TEST(Transition, MakeTransitionStartsCentredOnNoClips) {
    const Transition transition = kvr::project::MakeTransition(TransitionType::ConstantPower, 9);
    EXPECT_EQ(transition.id, 9u);
    EXPECT_EQ(transition.type, TransitionType::ConstantPower);
    EXPECT_EQ(transition.alignment, TransitionAlignment::Centered);
    EXPECT_EQ(transition.cutPoint, 0);
    EXPECT_EQ(transition.duration, 0);
    EXPECT_EQ(transition.outgoingClipId, 0u);
    EXPECT_EQ(transition.incomingClipId, 0u);
    EXPECT_TRUE(transition.params.empty());
    EXPECT_EQ(transition.freezePhase, 0.5);
    EXPECT_TRUE(kvr::project::IsAudioCrossfade(TransitionType::ConstantGain));
    EXPECT_FALSE(kvr::project::IsAudioCrossfade(TransitionType::SmartTransition));
}

TEST(Transition, SmartSeedsAreFixedByPackageIdAndCut) {
    struct Case {
        std::string_view package;
        std::uint64_t id;
        std::int64_t cut;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {"dissolve", 1, 0, 0xDDF5B7CE35894CB9ull},        {"dissolve", 2, 0, 0xFBD5074AB16F2FEAull},
        {"wipe", 1, 254016000000, 0xE7F2B817D3540C9Cull}, {"", 0, 0, 0xA6BBC8DCBE30928Cull},
        {"shapeBand", 42, -5, 0x0FDF734D234ACD47ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        EXPECT_EQ(kvr::project::MakeSmartTransitionSeed(c.package, c.id, c.cut), c.seed);
    }
    EXPECT_EQ(kvr::project::FindSmartTransition("dissolve"), nullptr);
    EXPECT_EQ(kvr::project::FindSmartTransition(""), nullptr);
}

}  // namespace
