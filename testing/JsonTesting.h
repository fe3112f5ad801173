#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "framework/platform/Json.h"

namespace kvr::testing {

// Document text written into a test; a typo in it fails the test rather than reading as null.
inline vy::platform::Json ParseJson(std::string_view text) {
    vy::platform::Json value;
    EXPECT_TRUE(vy::platform::Json::Parse(text, &value)) << text;
    return value;
}

}  // namespace kvr::testing
