#include "editor/gfx/CompositorSource.h"

#include <gtest/gtest.h>

#include "framework/look/LookChain.h"

namespace kvr::gfx {
namespace {

TEST(CompositorSource, ReplaceAllNeverRescansWhatItInserted) {
    struct Case {
        const char* label;
        std::string text, needle, replacement, expected;
    };
    const Case cases[] = {
        {"every occurrence", "a.xxx b.xxx", ".xxx", "!", "a! b!"},
        {"replacement holds the needle", "aa", "a", "aa", "aaaa"},
        {"adjacent occurrences", "ababab", "ab", "x", "xxx"},
        {"empty needle leaves the text", "abc", "", "z", "abc"},
        {"no occurrence", "abc", "d", "z", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.needle, c.replacement), c.expected) << c.label;
}

TEST(CompositorSource, TheLookChainGreySwizzlesBecomeConstructors) {
    const std::string chain = PrepareLookChainSource("x = Luma(graded).xxx + Luma(graded).xxx;",
                                                     " y = dot(max(graded, 0.0), weights).xxx;");
    EXPECT_EQ(chain,
              "x = float3(Luma(graded)) + float3(Luma(graded)); y = float3(dot(max(graded, 0.0), weights));");
}

TEST(CompositorSource, TheProgramJoinsItsPiecesInOrder) {
    const std::string source = AssembleCompositorSource();
    const std::string prepared =
        PrepareLookChainSource(vy::look::detail::kLookChainHlslPart0, vy::look::detail::kLookChainHlslPart1);
    const size_t pieces[] = {source.find(kCompositorMainSource),
                             source.find(kCompositorBridgeSource),
                             source.find(kCelFieldsHlsl),
                             source.find(kCozyFieldsHlsl),
                             source.find(kPixelFieldsHlsl),
                             source.find(kLookChainOpening),
                             source.find(prepared),
                             source.find(kCompositorEffectsSource),
                             source.find(kPostFxHlsl),
                             source.find(kCompositorKernelsSource)};
    for (size_t i = 0; i < std::size(pieces); ++i) {
        ASSERT_NE(pieces[i], std::string::npos) << "piece " << i;
        if (i > 0) {
            EXPECT_LT(pieces[i - 1], pieces[i]) << "piece " << i;
        }
    }
    EXPECT_EQ(source.find("Luma(graded).xxx"), std::string::npos);
    EXPECT_NE(source.find("float3(Luma(graded))"), std::string::npos);
}

}  // namespace
}  // namespace kvr::gfx
