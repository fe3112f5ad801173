#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/gfx/transitions/TransitionShaderConstants.h"
#include "editor/gfx/transitions/TransitionShaders.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"
#include "testing/GpuContext.h"
#include "testing/TransitionReference.h"

namespace kvr::gfx {
namespace {

using kvr::testing::Rgba;
using namespace vy::gpu::vk;

constexpr int kWidth = 7;
constexpr int kHeight = 5;

using Picture = std::vector<Rgba>;

Picture MakePicture(float seed) {
    return kvr::testing::TransitionTestPicture(kWidth, kHeight, seed);
}

class TransitionShaderGpuTest : public kvr::testing::GpuTest {
protected:
    // Draws prelude + source over a kWidth x kHeight RGBA16F target and reads it back.
    Picture Draw(const char* source, const TransitionShaderConstants& constants, const Picture& outgoing,
                 const Picture& incoming) {
        std::string error;
        // One pipeline per source text: the package table repeats sources, and compiling is the slow part.
        std::shared_ptr<RenderPipeline>& pipeline = pipelines_[source];
        if (!pipeline) {
            auto vertex = ShaderLibrary::Compile(shaders::kTransitionPrelude, ShaderStage::Vertex,
                                                 {{shaders::kTransitionVertexDefine, "1"}}, {}, &error);
            auto fragment = ShaderLibrary::Compile(std::string(shaders::kTransitionPrelude) + source,
                                                   ShaderStage::Fragment, {}, {}, &error);
            EXPECT_TRUE(vertex && fragment) << error;
            if (!vertex || !fragment) return {};
            RenderPipelineDesc desc;
            desc.vertexLibrary = vertex.get();
            desc.vertexEntry = "VSTransition";
            desc.fragmentLibrary = fragment.get();
            desc.fragmentEntry = "PSTransition";
            desc.colorFormat = Format::RgbaHalf;
            pipeline = RenderPipeline::Create(context_, desc, &error);
        }
        auto target = Texture::Create(
            context_, {Format::RgbaHalf, kWidth, kHeight, 1, 1, kTextureRenderTarget}, &error);
        EXPECT_TRUE(pipeline && target) << error;
        if (!pipeline || !target) return {};
        auto commands = queue_.MakeCommandBuffer(nullptr);
        auto a = Upload(*commands, outgoing);
        auto b = Upload(*commands, incoming);
        std::uint8_t block[512] = {};
        std::memcpy(block, &constants, sizeof constants);
        const ClearColor clear;
        {
            RenderEncoder encoder = commands->BeginRender(*target, &clear, *pipeline);
            EXPECT_TRUE(encoder.SetBytes(0, block, sizeof block));
            // Registers 2 and 3 hold the pictures of other moments; these sources never read them.
            const std::shared_ptr<Texture> registers[4] = {a, b, a, b};
            for (int i = 0; i < 4; ++i) encoder.SetTexture(i, *registers[i]);
            encoder.Draw(3);
        }
        auto buffer = commands->ReadBack(*target, 0, nullptr);
        EXPECT_TRUE(commands->Commit(&error)) << error;
        commands->WaitUntilCompleted();
        const auto* halves = static_cast<const _Float16*>(buffer->Data());
        Picture result(kWidth * kHeight);
        for (std::size_t i = 0; i < result.size(); ++i) {
            for (int c = 0; c < 4; ++c) result[i][c] = static_cast<float>(halves[i * 4 + c]);
        }
        return result;
    }

    std::shared_ptr<Texture> Upload(CommandBuffer& commands, const Picture& picture) {
        auto texture =
            Texture::Create(context_, {Format::RgbaHalf, kWidth, kHeight, 1, 1, kTextureSampled}, nullptr);
        std::vector<_Float16> halves;
        for (const Rgba& pixel : picture) {
            for (float channel : pixel) halves.push_back(static_cast<_Float16>(channel));
        }
        EXPECT_TRUE(commands.Upload(*texture, halves.data(), 0, nullptr));
        return texture;
    }

    Queue queue_{kvr::testing::SharedGpuContext(nullptr)};
    std::map<std::string, std::shared_ptr<RenderPipeline>> pipelines_;
};

TransitionShaderConstants DissolveConstants(float progress, float intensity, float curve, float dip,
                                            float dipColor, float hold, bool hasOutgoing, bool hasIncoming) {
    TransitionShaderConstants c;
    c.progress = progress;
    c.intensity = intensity;
    c.aspect = static_cast<float>(kWidth) / kHeight;
    c.params[0] = curve;
    c.params[1] = dip;
    c.params[2] = dipColor;
    c.params[3] = hold;
    c.hasOutgoing = hasOutgoing ? 1.0f : 0.0f;
    c.hasIncoming = hasIncoming ? 1.0f : 0.0f;
    c.outputWidth = kWidth;
    c.outputHeight = kHeight;
    return c;
}

TEST_F(TransitionShaderGpuTest, TheConstantBlockReachesTheShaderAtItsCpuOffsets) {
    const char* probe = R"(
void PSTransition() {
    int x = TransitionPixel().x;
    if (x == 0) trColor = vec4(trc.progress, trc.intensity, trc.aspect, trc.seed);
    else if (x == 1) trColor = trc.params0;
    else if (x == 2) trColor = trc.params1;
    else trColor = vec4(trc.hasOutgoing, trc.hasIncoming, trc.outputWidth, trc.outputHeight);
}
)";
    TransitionShaderConstants constants = {
        0.25f, 1.5f, 4.0f, 0.125f, {-3.5f, 2.25f, 7, 0.5f, 9, -1, 0.75f, 12}, 1, 0, 1920, 1080};
    const Picture picture = MakePicture(0.5f);
    const Picture out = Draw(probe, constants, picture, picture);
    ASSERT_EQ(out.size(), picture.size());
    const float* fields = &constants.progress;
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(out[row * kWidth + x][c], fields[x * 4 + c]) << x << "," << c;
        }
    }
}

TEST_F(TransitionShaderGpuTest, DissolveMatchesTheCpuReference) {
    struct Case {
        const char* label;
        TransitionShaderConstants constants;
    };
    const Case cases[] = {
        {"linear", DissolveConstants(0.3f, 1, 0, 0, 0, 0.3f, true, true)},
        {"film", DissolveConstants(0.6f, 1, 1, 0, 0, 0.3f, true, true)},
        {"optical", DissolveConstants(0.5f, 1, 2, 0, 0, 0.3f, true, true)},
        {"dip to black with a hold", DissolveConstants(0.45f, 1, 0, 0.6f, 0, 0.3f, true, true)},
        {"dip to white, long hold, strong", DissolveConstants(0.5f, 2, 1, 1, 1, 1, true, true)},
        {"quiet dip", DissolveConstants(0.7f, 0, 0, 0.5f, 0.5f, 0.3f, true, true)},
        {"outgoing only", DissolveConstants(0.4f, 1, 0, 0.3f, 0, 0.3f, true, false)},
        {"incoming only", DissolveConstants(0.6f, 1, 2, 0, 0, 0.3f, false, true)},
        {"progress 0", DissolveConstants(0, 1, 2, 1, 1, 1, true, true)},
        {"progress 1", DissolveConstants(1, 1, 2, 1, 1, 1, true, true)},
        {"progress 1 without the incoming side", DissolveConstants(1, 1, 0, 0, 0, 0, true, false)},
    };
    const Picture outgoing = MakePicture(0.2f);
    const Picture incoming = MakePicture(0.65f);
    for (const Case& c : cases) {
        const Picture out =
            Draw(shaders::FindTransitionShader("dissolve")->source, c.constants, outgoing, incoming);
        ASSERT_EQ(out.size(), outgoing.size()) << c.label;
        const bool exact = c.constants.progress <= 0 || c.constants.progress >= 1;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Rgba expected = kvr::testing::ReferenceDissolve(outgoing[i], incoming[i], c.constants);
            for (int ch = 0; ch < 4; ++ch) {
                if (exact) {
                    ASSERT_EQ(out[i][ch], expected[ch]) << c.label << " pixel " << i << " channel " << ch;
                } else {
                    ASSERT_NEAR(out[i][ch], expected[ch], 1e-3 * std::max(1.0f, std::fabs(expected[ch])))
                        << c.label << " pixel " << i << " channel " << ch;
                }
            }
        }
    }
}

TEST_F(TransitionShaderGpuTest, TheFixtureCrossfadesAndShowsALoneSideUnchanged) {
    const Picture outgoing = MakePicture(0.2f);
    const Picture incoming = MakePicture(0.65f);
    struct Case {
        const char* label;
        float progress;
        bool hasOutgoing;
        bool hasIncoming;
    };
    const Case cases[] = {
        {"both at the start", 0, true, true},
        {"both halfway", 0.5f, true, true},
        {"both at the end", 1, true, true},
        {"outgoing only at the end", 1, true, false},
        {"incoming only at the start", 0, false, true},
        {"outgoing only halfway", 0.5f, true, false},
    };
    for (const Case& c : cases) {
        const TransitionShaderConstants constants =
            DissolveConstants(c.progress, 1, 0, 0, 0, 0, c.hasOutgoing, c.hasIncoming);
        const Picture out = Draw(shaders::kTransitionTestFixture, constants, outgoing, incoming);
        ASSERT_EQ(out.size(), outgoing.size()) << c.label;
        for (std::size_t i = 0; i < out.size(); ++i) {
            for (int ch = 0; ch < 4; ++ch) {
                const float a = c.hasOutgoing ? outgoing[i][ch] : incoming[i][ch];
                const float b = c.hasIncoming ? incoming[i][ch] : outgoing[i][ch];
                ASSERT_NEAR(out[i][ch], a + (b - a) * c.progress, 1e-3) << c.label << " pixel " << i;
                if (!(c.hasOutgoing && c.hasIncoming) || c.progress == 0 || c.progress == 1) {
                    ASSERT_EQ(out[i][ch], c.progress < 0.5f ? a : b) << c.label << " pixel " << i;
                }
            }
        }
    }
}

TEST_F(TransitionShaderGpuTest, EveryPackageShowsItsInputsAtTheEndsAndAFiniteFrameBetween) {
    const Picture outgoing = MakePicture(0.2f);
    const Picture incoming = MakePicture(0.65f);
    struct Case {
        const char* label;
        float progress;
        bool hasOutgoing;
        bool hasIncoming;
    };
    const Case cases[] = {
        {"start", 0, true, true},
        {"end", 1, true, true},
        {"end without the incoming side", 1, true, false},
        {"start without the outgoing side", 0, false, true},
        {"halfway", 0.5f, true, true},
        {"halfway with the outgoing side only", 0.5f, true, false},
        {"halfway with the incoming side only", 0.5f, false, true},
    };
    const Rgba none = {0, 0, 0, 0};
    for (const shaders::TransitionShaderRow& row : shaders::kTransitionMetalShaders) {
        for (const Case& c : cases) {
            // Mid-range dials in every slot: percentages as fractions and counts alike stay sensible.
            TransitionShaderConstants constants =
                DissolveConstants(c.progress, 1, 1, 0.5f, 0.5f, 0.5f, c.hasOutgoing, c.hasIncoming);
            for (float& param : constants.params) param = 1;
            constants.params[3] = 0.5f;
            const Picture out = Draw(row.source, constants, outgoing, incoming);
            ASSERT_EQ(out.size(), outgoing.size()) << row.packageId << " " << c.label;
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (c.progress <= 0 || c.progress >= 1) {
                    const bool outgoingEnd = c.progress <= 0;
                    const Rgba& expected = outgoingEnd ? (c.hasOutgoing ? outgoing[i] : none)
                                                       : (c.hasIncoming ? incoming[i] : none);
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_EQ(out[i][ch], expected[ch])
                            << row.packageId << " " << c.label << " pixel " << i;
                    continue;
                }
                for (int ch = 0; ch < 4; ++ch) {
                    ASSERT_TRUE(std::isfinite(out[i][ch]))
                        << row.packageId << " " << c.label << " pixel " << i;
                }
                ASSERT_GE(out[i][3], -1e-3f) << row.packageId << " " << c.label << " pixel " << i;
                ASSERT_LE(out[i][3], 1.001f) << row.packageId << " " << c.label << " pixel " << i;
            }
        }
    }
    EXPECT_TRUE(kvr::testing::GpuValidationLog::Get().Take().empty());
}

TEST_F(TransitionShaderGpuTest, EdgeDesignsMatchTheirCpuReferences) {
    using kvr::testing::EdgeDesign;
    using kvr::testing::ReferenceEdgeDesign;
    struct Case {
        const char* label;
        EdgeDesign design;
        const char* package;
        float progress;
        float params[2];
        bool hasIncoming;
    };
    const Case cases[] = {
        {"linear wipe a third of the way", EdgeDesign::Wipe, "wipe", 0.3f, {0, 0}, true},
        {"linear wipe at an angle, outgoing only", EdgeDesign::Wipe, "wipe", 0.6f, {0, 0.7f}, false},
        {"safe circle closing", EdgeDesign::SafeCircle, "safeCircle", 0.3f, {20, 0}, true},
        {"safe circle opening", EdgeDesign::SafeCircle, "safeCircle", 0.8f, {40, 0}, true},
        {"threshold shift halfway", EdgeDesign::ThresholdShift, "thresholdShift", 0.5f, {20, 0}, true},
        {"threshold shift late, wide edge",
         EdgeDesign::ThresholdShift,
         "thresholdShift",
         0.8f,
         {50, 0},
         true},
    };
    const Picture outgoing = MakePicture(0.2f);
    const Picture incoming = MakePicture(0.65f);
    for (const Case& c : cases) {
        TransitionShaderConstants constants =
            DissolveConstants(c.progress, 1, 0, 0, 0, 0, true, c.hasIncoming);
        constants.params[0] = c.params[0];
        constants.params[1] = c.params[1];
        const Picture out =
            Draw(shaders::FindTransitionShader(c.package)->source, constants, outgoing, incoming);
        ASSERT_EQ(out.size(), outgoing.size()) << c.label;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = y * kWidth + x;
                const Rgba expected =
                    ReferenceEdgeDesign(c.design, outgoing[i], c.hasIncoming ? incoming[i] : Rgba{},
                                        (x + 0.5) / kWidth, (y + 0.5) / kHeight, constants);
                for (int ch = 0; ch < 4; ++ch) {
                    ASSERT_NEAR(out[i][ch], expected[ch], 2.0 / 255) << c.label << " pixel " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvr::gfx
