#include "editor/project/EffectType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kvr::project::EffectType;

EffectType Type(std::uint32_t n) {
    return static_cast<EffectType>(n);
}

std::vector<std::uint32_t> AllTypes() {
    std::vector<std::uint32_t> all;
    for (std::uint32_t n = 0; n < kvr::project::kEffectTypeCount; ++n) all.push_back(n);
    return all;
}

TEST(EffectTypeTable, NamesAreUniqueButForTheTwoKaleidoscopes) {
    std::set<std::wstring_view> names;
    std::vector<std::uint32_t> repeated;
    for (std::uint32_t n : AllTypes()) {
        const std::wstring_view name = kvr::project::EffectName(Type(n));
        EXPECT_FALSE(name.empty()) << n;
        if (!names.insert(name).second) repeated.push_back(n);
    }
    EXPECT_EQ(repeated, std::vector<std::uint32_t>{117});
    EXPECT_EQ(kvr::project::EffectName(Type(64)), L"Kaleidoscope");
    EXPECT_EQ(kvr::project::EffectName(Type(117)), L"Kaleidoscope");
    EXPECT_EQ(kvr::project::EffectName(EffectType::ColorBalance), L"Color Adjust");
    EXPECT_EQ(kvr::project::EffectName(EffectType::Bloom), L"Bloom");
}

TEST(EffectTypeTable, NumbersPastTheTableReadAsAnUnnamedTransform) {
    for (std::uint32_t n : {177u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(kvr::project::EffectName(Type(n)), L"Effect") << n;
        EXPECT_STREQ(kvr::project::EffectTypeKey(Type(n)), "transform") << n;
        EXPECT_EQ(kvr::project::EffectCategory(Type(n)), L"") << n;
        EXPECT_EQ(kvr::project::EffectUsageHint(Type(n)), L"") << n;
        EXPECT_EQ(kvr::project::ProgramUnitOf(Type(n)), kvr::project::EffectProgramUnit::VideoPixels) << n;
        EXPECT_EQ(kvr::project::DomainOf(Type(n)), kvr::project::EffectDomain::Video) << n;
        EXPECT_EQ(kvr::project::BackdropEffectIndex(Type(n)), -1) << n;
        EXPECT_FALSE(kvr::project::EffectHasMix(Type(n))) << n;
    }
}

struct Family {
    const char* label;
    std::function<bool(EffectType)> is;
    std::function<int(EffectType)> index;
    // The family's members and their indices as the type numbers give them.
    std::function<int(std::uint32_t)> expected;
};

int Offset(std::uint32_t n, std::uint32_t first, std::uint32_t last, int base) {
    return n >= first && n <= last ? static_cast<int>(n - first) + base : -1;
}

TEST(EffectTypeTable, FamilyTestsAndIndicesFollowTheTypeNumbers) {
    using namespace kvr::project;
    const Family families[] = {
        {"tape", IsTapeEffect, TapeEffectIndex, [](auto n) { return Offset(n, 13, 17, 0); }},
        {"creative", IsCreativeEffect, CreativeEffectIndex, [](auto n) { return Offset(n, 19, 30, 0); }},
        {"overlay", IsOverlayEffect, OverlayEffectIndex,
         [](auto n) { return std::max(Offset(n, 31, 38, 0), Offset(n, 84, 85, 8)); }},
        {"lens", IsLensEffect, LensEffectIndex, [](auto n) { return Offset(n, 79, 83, 0); }},
        {"backdrop", IsBackdropEffect, BackdropEffectIndex,
         [](auto n) {
             return std::max({Offset(n, 46, 69, 0), Offset(n, 72, 77, 24), Offset(n, 86, 92, 30),
                              Offset(n, 126, 171, 37)});
         }},
        {"post fx", IsPostFxEffect, PostFxEffectIndex, [](auto n) { return Offset(n, 93, 122, 0); }},
    };
    for (const Family& f : families) {
        int members = 0;
        for (std::uint32_t n : AllTypes()) {
            EXPECT_EQ(f.index(Type(n)), f.expected(n)) << f.label << " " << n;
            EXPECT_EQ(f.is(Type(n)), f.expected(n) >= 0) << f.label << " " << n;
            members += f.is(Type(n)) ? 1 : 0;
        }
        EXPECT_GT(members, 0) << f.label;
    }
    EXPECT_EQ(BackdropEffectIndex(Type(171)), 82);
    for (std::uint32_t n : AllTypes()) {
        EXPECT_EQ(IsBackdropOverlay(Type(n)), n >= 72 && n <= 77) << n;
        EXPECT_EQ(EffectHonorsPreviewView(Type(n)), n == 4 || n == 5 || n == 70) << n;
    }
    EXPECT_EQ(EffectCategory(EffectType::SwirlBokeh), L"Lens");
    EXPECT_FALSE(IsLensEffect(EffectType::SwirlBokeh));
    EXPECT_EQ(EffectCategory(EffectType::ChromaticZoom), L"Post FX");
    EXPECT_FALSE(IsPostFxEffect(EffectType::ChromaticZoom));
}

TEST(EffectTypeTable, MixBelongsToTheListedTypes) {
    std::set<std::uint32_t> expected = {1, 2, 3, 4, 5, 7, 9, 70, 124, 172, 173, 174, 175, 176};
    for (std::uint32_t n = 13; n <= 17; ++n) expected.insert(n);
    for (std::uint32_t n = 19; n <= 30; ++n) expected.insert(n);
    for (std::uint32_t n = 79; n <= 83; ++n) expected.insert(n);
    for (std::uint32_t n = 93; n <= 122; ++n) expected.insert(n);
    for (std::uint32_t n : AllTypes())
        EXPECT_EQ(kvr::project::EffectHasMix(Type(n)), expected.count(n) == 1) << n;
}

TEST(EffectTypeTable, DomainsAndProgramUnitsPlaceEachType) {
    using kvr::project::EffectProgramUnit;
    const std::set<std::uint32_t> audio = {42, 43, 44, 45, 71};
    for (std::uint32_t n : AllTypes()) {
        EffectProgramUnit unit = EffectProgramUnit::VideoPixels;
        if (n == 10 || n == 11) unit = EffectProgramUnit::FrameSelection;
        if (n == 9) unit = EffectProgramUnit::TemporalBlend;
        if (n == 41 || n == 78 || n == 123) unit = EffectProgramUnit::Placement;
        if (audio.count(n)) unit = EffectProgramUnit::Audio;
        EXPECT_EQ(kvr::project::ProgramUnitOf(Type(n)), unit) << n;
        EXPECT_EQ(kvr::project::DomainOf(Type(n)),
                  audio.count(n) ? kvr::project::EffectDomain::Audio : kvr::project::EffectDomain::Video)
            << n;
    }
    const std::pair<EffectProgramUnit, const char*> keys[] = {
        {EffectProgramUnit::FrameSelection, "frame_selection"},
        {EffectProgramUnit::TemporalBlend, "temporal_blend"},
        {EffectProgramUnit::VideoPixels, "video_pixels"},
        {EffectProgramUnit::Placement, "placement"},
        {EffectProgramUnit::Audio, "audio"},
    };
    for (const auto& [unit, key] : keys) EXPECT_EQ(kvr::project::EffectProgramUnitKey(unit), key);
}

TEST(EffectTypeTable, CategoriesAreTheBrowserHeadingsAndTwoStartFolded) {
    const std::set<std::wstring> expected = {L"Geometry", L"Detail",   L"Color",    L"Keying",      L"Time",
                                             L"Analog",   L"Stylize",  L"Overlay",  L"Generate",    L"Levels",
                                             L"Filters",  L"Dynamics", L"Backdrop", L"Restoration", L"Lens",
                                             L"Post FX",  L"Framing"};
    std::set<std::wstring> seen;
    for (std::uint32_t n : AllTypes()) seen.emplace(kvr::project::EffectCategory(Type(n)));
    EXPECT_EQ(seen, expected);
    for (const std::wstring& category : expected) {
        EXPECT_EQ(kvr::project::IsCategoryCollapsedByDefault(category),
                  category == L"Backdrop" || category == L"Stylize")
            << std::string(category.begin(), category.end());
    }
    EXPECT_FALSE(kvr::project::IsCategoryCollapsedByDefault(L"backdrop"));
    EXPECT_EQ(kvr::project::EffectCategory(EffectType::Aperture), L"Framing");
    EXPECT_EQ(kvr::project::EffectCategory(EffectType::AnalogFinish), L"Color");
    EXPECT_EQ(kvr::project::EffectCategory(EffectType::Denoise), L"Restoration");
}

TEST(EffectTypeTable, UsageHintsCoverTheNineNamedTypesAndEveryPostFx) {
    std::set<std::uint32_t> hinted;
    for (std::uint32_t n : AllTypes()) {
        if (!kvr::project::EffectUsageHint(Type(n)).empty()) hinted.insert(n);
    }
    std::set<std::uint32_t> expected = {6, 41, 78, 125, 172, 173, 174, 175, 176};
    for (std::uint32_t n = 93; n <= 122; ++n) expected.insert(n);
    EXPECT_EQ(hinted, expected);
    EXPECT_EQ(kvr::project::EffectUsageHint(EffectType::Captions),
              L"Draws a Transcript track on this clip. Use a transparent Blank clip for captions on their "
              L"own video "
              L"layer.");
    EXPECT_EQ(kvr::project::EffectUsageHint(EffectType::SwirlBokeh),
              L"Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. Size "
              L"starts at "
              L"rest, so the picture does not change until it is turned up.");
    EXPECT_EQ(kvr::project::EffectUsageHint(EffectType::ColorIsolation),
              L"Keeps a chosen hue while reducing saturation in other colors.");
}

}  // namespace
