#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform/Json.h"

namespace kvr::testing {

// Document text written into a test; a typo in it fails the test rather than reading as null.
inline vy::platform::Json ParseJson(std::string_view text) {
    vy::platform::Json value;
    EXPECT_TRUE(vy::platform::Json::Parse(text, &value)) << text;
    return value;
}

// A JSON file committed beside the tests; a file that does not read fails the test.
inline vy::platform::Json ReadJsonFile(const std::filesystem::path& path) {
    vy::platform::Json value;
    std::string message;
    EXPECT_TRUE(vy::platform::Json::ReadFile(path, &value, &message)) << path << ": " << message;
    return value;
}

// The object with the member at a path of keys replaced, or removed when the value is empty; objects on
// the way are made when missing.
inline vy::platform::Json Edited(const vy::platform::Json& object, const std::vector<std::string>& path,
                                 const std::optional<vy::platform::Json>& value, std::size_t depth = 0) {
    vy::platform::Json::Object members = object.IsObject() ? object.AsObject() : vy::platform::Json::Object{};
    const std::string& key = path.at(depth);
    if (depth + 1 < path.size()) {
        members[key] = Edited(object[key], path, value, depth + 1);
    } else if (value) {
        members[key] = *value;
    } else {
        members.erase(key);
    }
    return vy::platform::Json(std::move(members));
}

// The sentence a record reader refuses the value with, or the empty text when it reads. A refusal must
// leave the reader's output as it was, which is checked for types that compare.
template <typename T, typename Reader>
std::string RefusalOf(Reader read, const vy::platform::Json& value, const T& seed = T{}) {
    T out = seed;
    std::string message;
    if (read(value, &out, &message)) {
        EXPECT_TRUE(message.empty()) << message;
        return {};
    }
    EXPECT_FALSE(message.empty());
    if constexpr (std::equality_comparable<T>) {
        EXPECT_TRUE(out == seed) << "a refused read changed its output";
    }
    return message;
}

}  // namespace kvr::testing
