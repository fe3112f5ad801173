#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kvr::testing {

// One change to a record, named so a failure shows which field the comparison missed.
template <typename T>
struct FieldChange {
    std::string field;
    std::function<void(T&)> change;
};

// Each change, made on a copy of base, must make the copy unequal to base; and a plain copy must
// stay equal. Catches an equality operator that forgets a member.
template <typename T>
void ExpectEveryChangeBreaksEquality(const T& base, const std::vector<FieldChange<T>>& changes) {
    const T copy = base;
    EXPECT_TRUE(copy == base) << "a plain copy compares unequal";
    for (const auto& c : changes) {
        SCOPED_TRACE(c.field);
        T changed = base;
        c.change(changed);
        EXPECT_FALSE(changed == base);
        EXPECT_FALSE(base == changed);
    }
}

}  // namespace kvr::testing
