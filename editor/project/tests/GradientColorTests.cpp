#include "editor/project/Gradient.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using kvr::project::Gradient;
using kvr::project::GradientColorAt;
using kvr::project::GradientColorStop;
using kvr::project::GradientSpace;
using kvr::project::GradientStopInterpolation;

using Rgb = std::array<double, 3>;

GradientColorStop Stop(std::uint64_t id, double offset, Rgb rgb, double midpoint = 50,
                       GradientStopInterpolation interpolation = GradientStopInterpolation::Linear) {
    GradientColorStop stop;
    stop.id = id;
    stop.offset = vy::Curve{offset, {}};
    stop.red = vy::Curve{rgb[0], {}};
    stop.green = vy::Curve{rgb[1], {}};
    stop.blue = vy::Curve{rgb[2], {}};
    stop.midpoint = vy::Curve{midpoint, {}};
    stop.interpolation = interpolation;
    return stop;
}

Gradient Of(GradientSpace space, std::vector<GradientColorStop> stops) {
    Gradient gradient;
    gradient.space = space;
    gradient.colorStops = std::move(stops);
    return gradient;
}

TEST(GradientColorAt, MixesNeighbouringStopsInTheGradientsSpace) {
    const Rgb red{1, 0, 0}, blue{0, 0, 1}, black{0, 0, 0}, white{1, 1, 1};
    const auto smooth = GradientStopInterpolation::Smooth;
    const auto hold = GradientStopInterpolation::Hold;
    struct Case {
        const char* label;
        Gradient gradient;
        double t;
        Rgb expected;
    };
    const Case cases[] = {
        {"no stops is black", Of(GradientSpace::Srgb, {}), 0.5, black},
        {"one stop everywhere", Of(GradientSpace::Oklab, {Stop(1, 30, red)}), 0.9, red},
        {"a flat gradient", kvr::project::MakeFlatGradient(0.2, 0.4, 0.6), 0.5, {0.2, 0.4, 0.6}},
        {"halfway in sRGB",
         Of(GradientSpace::Srgb, {Stop(1, 0, red), Stop(2, 100, blue)}),
         0.5,
         {0.5, 0, 0.5}},
        {"the ends hold before the first stop",
         Of(GradientSpace::Srgb, {Stop(1, 20, red), Stop(2, 80, blue)}), 0.1, red},
        {"a held stop keeps its colour",
         Of(GradientSpace::Srgb, {Stop(1, 0, red, 50, hold), Stop(2, 100, blue)}), 0.99, red},
        {"the last stop shows at its offset",
         Of(GradientSpace::Srgb, {Stop(1, 0, red, 50, hold), Stop(2, 100, blue)}), 1.0, blue},
        {"a midpoint at 25 is halfway at a quarter",
         Of(GradientSpace::Srgb, {Stop(1, 0, black, 25), Stop(2, 100, white)}),
         0.25,
         {0.5, 0.5, 0.5}},
        {"smooth eases",
         Of(GradientSpace::Srgb, {Stop(1, 0, black, 50, smooth), Stop(2, 100, white)}),
         0.25,
         {0.15625, 0.15625, 0.15625}},
        {"two stops at one offset switch there: before",
         Of(GradientSpace::Srgb,
            {Stop(1, 0, black), Stop(2, 50, red), Stop(3, 50, blue), Stop(4, 100, blue)}),
         0.5, red},
        {"two stops at one offset switch there: after",
         Of(GradientSpace::Srgb,
            {Stop(1, 0, black), Stop(2, 50, red), Stop(3, 50, blue), Stop(4, 100, blue)}),
         0.51, blue},
        {"linear light",
         Of(GradientSpace::Linear, {Stop(1, 0, black), Stop(2, 100, white)}),
         0.5,
         {0.735356, 0.735356, 0.735356}},
        {"Oklab",
         Of(GradientSpace::Oklab, {Stop(1, 0, black), Stop(2, 100, white)}),
         0.5,
         {0.388572, 0.388572, 0.388572}},
    };
    for (const Case& c : cases) {
        const Rgb got = GradientColorAt(c.gradient, c.t, 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-5) << c.label << " " << i;
    }
}

}  // namespace
