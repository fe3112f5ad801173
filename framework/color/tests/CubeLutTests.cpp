#include <gtest/gtest.h>

#include <limits>

#include "framework/color/CubeLut.h"

namespace vy::color {
namespace {

CubeLut Identity(int kind, int n) {
    CubeLut lut;
    lut.kind = kind;
    lut.size = n;
    const size_t count = kind == 0 ? static_cast<size_t>(n) : static_cast<size_t>(n * n * n);
    lut.entries.assign(count, {0.5f, 0.5f, 0.5f});
    return lut;
}

TEST(CubeLut, ValidityFollowsSizeDomainCountAndFiniteness) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        CubeLut lut;
        bool valid;
    };
    std::vector<Case> cases;
    cases.push_back({"cube of 2", Identity(1, 2), true});
    cases.push_back({"cube of 65", Identity(1, 65), true});
    cases.push_back({"curve of 33", Identity(0, 33), true});
    cases.push_back({"any nonzero kind is a cube", Identity(7, 3), true});
    cases.push_back({"size 1", Identity(1, 1), false});
    cases.push_back({"size 66", Identity(0, 66), false});
    {
        CubeLut lut = Identity(0, 4);
        lut.entries.pop_back();
        cases.push_back({"curve missing an entry", lut, false});
    }
    {
        CubeLut lut = Identity(1, 3);
        lut.entries.resize(3);
        cases.push_back({"cube with a curve's count", lut, false});
    }
    {
        CubeLut lut = Identity(1, 3);
        lut.domainMin[1] = 1.0f;
        cases.push_back({"empty green domain", lut, false});
    }
    {
        CubeLut lut = Identity(1, 3);
        lut.domainMax[2] = inf;
        cases.push_back({"infinite domain", lut, false});
    }
    {
        CubeLut lut = Identity(0, 3);
        lut.entries[2][1] = nan;
        cases.push_back({"entry not a number", lut, false});
    }
    for (const Case& c : cases) EXPECT_EQ(c.lut.IsValid(), c.valid) << c.label;
}

}  // namespace
}  // namespace vy::color
