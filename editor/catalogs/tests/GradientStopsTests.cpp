#include "editor/catalogs/GradientStops.h"

#include <gtest/gtest.h>

namespace {

TEST(GradientStopIds, ListColourStopsThenOpacityStopsInListOrder) {
    kvr::project::Gradient g = kvr::project::MakeFlatGradient(0.2, 0.4, 0.6);
    g.colorStops[0].id = 9;
    g.opacityStops[1].id = 9;
    EXPECT_EQ(kvr::project::GradientStopIds(g), (std::vector<std::uint64_t>{9, 2, 3, 9}));
    EXPECT_TRUE(kvr::project::GradientStopIds(kvr::project::Gradient{}).empty());
}

}  // namespace
