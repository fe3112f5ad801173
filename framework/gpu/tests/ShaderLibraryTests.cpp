#include <gtest/gtest.h>

#include <filesystem>

#include "framework/gpu/ShaderLibrary.h"
#include "testing/TempDir.h"

namespace vy::gpu::vk {
namespace {

constexpr const char* kKernels = R"(
layout(std430, binding = 0) buffer Out { uint words[]; };
void fill() { words[gl_GlobalInvocationID.x] = VALUE; }
void twice() { words[gl_GlobalInvocationID.x] *= 2u; }
)";

TEST(ShaderLibrary, ErrorsSurfaceWhenTheLibraryIsCompiledWithTheCompilersText) {
    std::string error;
    auto library = ShaderLibrary::Compile("void good() {}\nvoid bad() { undefinedThing = 1; }\n",
                                          ShaderStage::Compute, {}, {}, &error);
    EXPECT_FALSE(library);
    EXPECT_NE(error.find("Vulkan could not compile the shader library: "), std::string::npos) << error;
    EXPECT_NE(error.find("library:2"), std::string::npos) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
}

TEST(ShaderLibrary, EntriesAreFoundByTheirDeclaration) {
    std::string error;
    auto library = ShaderLibrary::Compile(kKernels, ShaderStage::Compute, {{"VALUE", "7u"}}, {}, &error);
    ASSERT_TRUE(library) << error;
    EXPECT_TRUE(library->HasFunction("fill"));
    EXPECT_TRUE(library->HasFunction("twice"));
    EXPECT_FALSE(library->HasFunction("fil"));
    EXPECT_FALSE(library->HasFunction(""));
    EXPECT_TRUE(library->EntrySpirv("missing", &error).empty());
    EXPECT_EQ(error, "The shader library has no function named missing.");
    const auto fill = library->EntrySpirv("fill", &error);
    const auto twice = library->EntrySpirv("twice", &error);
    ASSERT_FALSE(fill.empty());
    EXPECT_EQ(fill[0], 0x07230203u);
    EXPECT_NE(fill, twice);
}

TEST(ShaderLibrary, CompiledEntriesAreReusedFromTheCacheFolder) {
    kvr::testing::TempDir folder;
    ShaderLibrary::ClearMemoryCacheForTesting();
    std::string error;
    // Defines are part of the key: the two values give two entries.
    auto seven =
        ShaderLibrary::Compile(kKernels, ShaderStage::Compute, {{"VALUE", "7u"}}, folder.path(), &error);
    auto eight =
        ShaderLibrary::Compile(kKernels, ShaderStage::Compute, {{"VALUE", "8u"}}, folder.path(), &error);
    ASSERT_TRUE(seven && eight) << error;
    const uint64_t before = ShaderLibrary::CompileCountForTesting();
    const auto first = seven->EntrySpirv("fill", &error);
    const auto other = eight->EntrySpirv("fill", &error);
    EXPECT_EQ(ShaderLibrary::CompileCountForTesting(), before + 2);
    EXPECT_NE(first, other);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        files += entry.path().extension() == ".spv" ? 1 : 0;
    }
    EXPECT_EQ(files, 2);

    ShaderLibrary::ClearMemoryCacheForTesting();
    auto again =
        ShaderLibrary::Compile(kKernels, ShaderStage::Compute, {{"VALUE", "7u"}}, folder.path(), &error);
    EXPECT_EQ(again->EntrySpirv("fill", &error), first);
    EXPECT_EQ(ShaderLibrary::CompileCountForTesting(), before + 2);

    // A damaged cache file is compiled again rather than handed to the driver.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        kvr::testing::WriteFileBytes(entry.path(), "not spir-v at all");
    }
    ShaderLibrary::ClearMemoryCacheForTesting();
    EXPECT_EQ(again->EntrySpirv("fill", &error), first);
    EXPECT_EQ(ShaderLibrary::CompileCountForTesting(), before + 3);
}

}  // namespace
}  // namespace vy::gpu::vk
