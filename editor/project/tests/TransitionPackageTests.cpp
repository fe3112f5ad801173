#include "editor/project/TransitionPackage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "editor/project/LegacyTransition.h"
#include "testing/ThreadSync.h"

namespace {

using kvr::project::FindRenderTransitionPackage;
using kvr::project::FindSmartTransition;
using kvr::project::MakeSmartTransitionSeed;
using kvr::project::PlacedTransitionName;
using kvr::project::SmartTransitionCatalog;
using kvr::project::SmartTransitionParams;
using kvr::project::TransitionCatalog;
using kvr::project::TransitionPackage;
using kvr::project::TransitionType;

TEST(SmartTransitionPackages, LookupMatchesIdsExactly) {
    const TransitionPackage* dissolve = FindSmartTransition("dissolve");
    ASSERT_NE(dissolve, nullptr);
    EXPECT_EQ(dissolve, &SmartTransitionCatalog().front());
    EXPECT_EQ(FindSmartTransition("plasticBurn"), &SmartTransitionCatalog().back());
    for (const char* id : {"", "Dissolve", "dissolve ", "dissolv", "builtinKinetic"}) {
        EXPECT_EQ(FindSmartTransition(id), nullptr) << '"' << id << '"';
    }
}

TEST(SmartTransitionPackages, ParametersAreIndependentCopiesOfThePackages) {
    EXPECT_TRUE(SmartTransitionParams("noSuchPackage").empty());
    EXPECT_TRUE(SmartTransitionParams("").empty());
    std::vector<kvr::project::EffectParam> wipe = SmartTransitionParams("wipe");
    ASSERT_EQ(wipe.size(), 6u);
    EXPECT_EQ(wipe.front().name, L"Intensity");
    wipe.front().value.constant = 5;
    EXPECT_EQ(FindSmartTransition("wipe")->params.front().value.constant, 100);
}

TEST(SmartTransitionPackages, PlacedNamesComeFromThePackageOnlyForSmartTransitions) {
    struct Case {
        TransitionType type;
        const char* package;
        const wchar_t* name;
    } cases[] = {
        {TransitionType::SmartTransition, "colorBridge", L"Sampled Color Fade"},
        {TransitionType::SmartTransition, "", L"Smart Transition"},
        {TransitionType::SmartTransition, "gone", L"Smart Transition"},
        {TransitionType::CrossDissolve, "wipe", L"Dissolve"},
        {TransitionType::KineticGlide, "", L"Glide"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlacedTransitionName(c.type, c.package), c.name) << c.package;
    }
}

TEST(SmartTransitionPackages, SeedsDependOnlyOnPackageTransitionAndCut) {
    EXPECT_EQ(kvr::project::detail::Fnv1a64("dissolve"), 0x5307325D52246C2AULL);
    EXPECT_EQ(kvr::project::detail::Fnv1a64(""), 0xCBF29CE484222325ULL);
    struct Case {
        const char* package;
        std::uint64_t transitionId;
        std::int64_t cutPoint;
        std::uint64_t seed;
    } cases[] = {
        {"dissolve", 1, 0, 0xDDF5B7CE35894CB9ULL},        {"dissolve", 2, 0, 0xFBD5074AB16F2FEAULL},
        {"wipe", 1, 254016000000, 0xE7F2B817D3540C9CULL}, {"", 0, 0, 0xA6BBC8DCBE30928CULL},
        {"shapeBand", 42, -5, 0x0FDF734D234ACD47ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package) + " " + std::to_string(c.transitionId));
        EXPECT_EQ(MakeSmartTransitionSeed(c.package, c.transitionId, c.cutPoint), c.seed);
        EXPECT_EQ(MakeSmartTransitionSeed(c.package, c.transitionId, c.cutPoint), c.seed);
    }
}

// Each test runs in its own process, so this is the first use of every catalogue: the threads race it.
TEST(SmartTransitionPackages, CataloguesBuiltOnFirstUseFromManyThreadsAreOneObjectEach) {
    constexpr int kThreads = 8;
    struct Seen {
        const void* packages = nullptr;
        const void* types = nullptr;
        const void* kinetic = nullptr;
        const void* spatial = nullptr;
        const void* found = nullptr;
    };
    std::vector<Seen> seen(kThreads);
    kvr::testing::Gate start;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.Wait();
            Seen& mine = seen[static_cast<std::size_t>(i)];
            // Threads start at different catalogues so the first builds overlap.
            if (i % 2 == 0) mine.kinetic = FindRenderTransitionPackage("builtinKinetic");
            mine.types = &TransitionCatalog();
            mine.found = FindSmartTransition("timeSkip");
            mine.packages = &SmartTransitionCatalog();
            mine.spatial = FindRenderTransitionPackage("builtinSpatial");
            if (i % 2 != 0) mine.kinetic = FindRenderTransitionPackage("builtinKinetic");
        });
    }
    start.Open();
    for (std::thread& thread : threads) thread.join();
    for (const Seen& s : seen) {
        EXPECT_EQ(s.packages, &SmartTransitionCatalog());
        EXPECT_EQ(s.types, &TransitionCatalog());
        EXPECT_EQ(s.kinetic, FindRenderTransitionPackage("builtinKinetic"));
        EXPECT_EQ(s.spatial, FindRenderTransitionPackage("builtinSpatial"));
        EXPECT_EQ(s.found, &SmartTransitionCatalog()[43]);
    }
    EXPECT_NE(seen[0].kinetic, nullptr);
    EXPECT_NE(seen[0].spatial, nullptr);
    EXPECT_EQ(SmartTransitionCatalog().size(), 74u);
}

}  // namespace
