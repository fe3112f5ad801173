#include "framework/base/UiText.h"

#include <gtest/gtest.h>

namespace {

TEST(UiText, FormatReplacesIndexedPlaceholdersAndKeepsOthers) {
    EXPECT_EQ(vy::FormatUiText(L"{1} then {0}", {L"a", L"b"}), L"b then a");
    EXPECT_EQ(vy::FormatUiText(L"{2} {x} {", {L"a"}), L"{2} {x} {");
}

TEST(UiText, UntranslatedTextComesBackUnchanged) { EXPECT_EQ(vy::TranslateUiText(L"Save"), L"Save"); }

}  // namespace
