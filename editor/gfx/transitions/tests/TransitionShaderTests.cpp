#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "editor/gfx/transitions/TransitionShaders.h"
#include "editor/project/TransitionPackage.h"
#include "framework/gpu/ShaderLibrary.h"
#include "testing/TempDir.h"

namespace kvr::gfx::shaders {
namespace {

using vy::gpu::vk::ShaderLibrary;
using vy::gpu::vk::ShaderStage;

TEST(TransitionShaders, ThePreludeAndEachSourceCompileToValidSpirv) {
    struct Case {
        const char* label;
        std::string text;
        ShaderStage stage;
        const char* entry;
    };
    std::vector<Case> cases = {
        {"prelude alone", kTransitionPrelude, ShaderStage::Vertex, "VSTransition"},
        {"prelude + test fixture", std::string(kTransitionPrelude) + kTransitionTestFixture,
         ShaderStage::Fragment, "PSTransition"},
    };
    std::set<const char*> seen;
    for (const TransitionShaderRow& row : kTransitionMetalShaders) {
        if (!seen.insert(row.source).second) continue;
        cases.push_back({row.packageId, std::string(kTransitionPrelude) + row.source, ShaderStage::Fragment,
                         "PSTransition"});
    }
    kvr::testing::TempDir folder;
    for (const Case& c : cases) {
        std::vector<vy::gpu::vk::ShaderDefine> defines;
        if (c.stage == ShaderStage::Vertex) defines.push_back({kTransitionVertexDefine, "1"});
        std::string error;
        auto library = ShaderLibrary::Compile(c.text, c.stage, defines, {}, &error);
        ASSERT_TRUE(library) << c.label << ": " << error;
        const std::vector<uint32_t> spirv = library->EntrySpirv(c.entry, &error);
        ASSERT_FALSE(spirv.empty()) << c.label << ": " << error;
        const auto path = folder / (std::string(c.entry) + std::to_string(&c - cases.data()) + ".spv");
        kvr::testing::WriteFileBytes(path, {reinterpret_cast<const char*>(spirv.data()), spirv.size() * 4});
        const std::string command = "spirv-val --target-env vulkan1.3 '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << c.label;
    }
    // The helpers type-check in the fragment stage on their own too.
    std::string error;
    EXPECT_TRUE(ShaderLibrary::Compile(kTransitionPrelude, ShaderStage::Fragment, {}, {}, &error)) << error;
}

TEST(TransitionShaders, EachSourceDeclaresItsEntryAndAsksForTheEndpointFirst) {
    // The first name called in the body, statements such as `if (` left aside.
    const auto firstCall = [](const std::string& body) {
        std::string name;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const unsigned char ch = static_cast<unsigned char>(body[i]);
            if (std::isalnum(ch) || ch == '_') {
                name += body[i];
                continue;
            }
            std::size_t next = i;
            while (next < body.size() && body[next] == ' ') ++next;
            if (!name.empty() && next < body.size() && body[next] == '(' && name != "if" && name != "for" &&
                name != "while") {
                return name;
            }
            name.clear();
        }
        return name;
    };
    std::vector<std::string> sources = {kTransitionTestFixture};
    for (const TransitionShaderRow& row : kTransitionMetalShaders) sources.emplace_back(row.source);
    for (const std::string& source : sources) {
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(source.front(), '\n');
        const std::size_t entry = source.find("void PSTransition() {");
        ASSERT_NE(entry, std::string::npos) << source;
        EXPECT_EQ(firstCall(source.substr(entry + 21)), "TransitionEndpoint") << source;
    }
}

TEST(TransitionShaders, TheTableHoldsEveryRenderablePackageOnce) {
    std::set<std::string> expected = {"builtinKinetic", "builtinSpatial"};
    for (const auto& package : project::SmartTransitionCatalog()) expected.insert(package.id);
    std::set<std::string> ids;
    std::set<const char*> sources;
    for (const TransitionShaderRow& row : kTransitionMetalShaders) {
        EXPECT_TRUE(ids.insert(row.packageId).second) << row.packageId;
        EXPECT_EQ(row.reserved, 0u) << row.packageId;
        EXPECT_NE(row.source, nullptr) << row.packageId;
        sources.insert(row.source);
    }
    EXPECT_EQ(ids, expected);
    // Material packages share three sources; every other package has its own.
    EXPECT_EQ(sources.size(), 67u);
    EXPECT_EQ(FindTransitionShader("silverBurn")->source, FindTransitionShader("glassSlide")->source);
    EXPECT_EQ(FindTransitionShader("plasticBurn")->source, FindTransitionShader("paperBurn")->source);
    EXPECT_EQ(FindTransitionShader("projectorAdvance")->source, FindTransitionShader("dvSplice")->source);
    EXPECT_EQ(FindTransitionShader("sliceCascade")->source, kTransitionMetalSliceCascade);
    EXPECT_EQ(FindTransitionShader("catchCut")->source, kTransitionMetalCatchCut);
    EXPECT_EQ(std::string(kTransitionMetalShaders[0].packageId), "glassSlide");
    EXPECT_EQ(FindTransitionShader("dissolve"), &kTransitionMetalShaders[14]);
    EXPECT_EQ(FindTransitionShader("Dissolve"), nullptr);
    EXPECT_EQ(FindTransitionShader(""), nullptr);
}

}  // namespace
}  // namespace kvr::gfx::shaders
