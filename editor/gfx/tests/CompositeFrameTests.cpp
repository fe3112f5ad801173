#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "editor/gfx/VideoCompositor.h"
#include "editor/gfx/tests/GfxTesting.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"
#include "testing/HalfFloat.h"
#include "testing/MediaFixtures.h"

namespace kvr::gfx {
namespace {

namespace vk = vy::gpu::vk;
using kvr::testing::FloatToHalf;
using kvr::testing::HalfToFloat;
using Rgba = std::array<float, 4>;

// Whole frames at 16 bits in linear light, so the output holds the working values (premultiplied).
class CompositeFrameTest : public testing::CompositorTest {
protected:
    CompositeTextureRef Picture(int w, int h, const std::function<Rgba(int, int)>& f) {
        std::vector<uint16_t> halves;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (float v : f(x, y)) halves.push_back(FloatToHalf(v));
            }
        }
        auto texture = device_->CreateLinearTextureHalf(halves.data(), w, h);
        EXPECT_TRUE(texture);
        return {texture->NativeTexture(), texture};
    }

    static CompositeRequest Linear(int w, int h) {
        CompositeRequest r;
        r.width = w;
        r.height = h;
        r.transparentBackground = true;
        r.outputBitDepth = 16;
        r.outputTransfer = CompositeTransfer::Linear;
        return r;
    }

    static CompositeLayer Placed(const CompositeTextureRef& source, int w, int h) {
        CompositeLayer layer;
        layer.source = source;
        layer.sourceWidth = w;
        layer.sourceHeight = h;
        layer.sourceTransfer = CompositeTransfer::Linear;
        layer.sourcePremultiplied = true;
        return layer;
    }

    std::vector<Rgba> Frame(VideoCompositor& compositor, const CompositeRequest& request) {
        auto frame = compositor.Composite(request, true);
        EXPECT_TRUE(frame) << compositor.LastError();
        if (!frame) return {};
        vk::Queue queue(context_);
        auto commands = queue.MakeCommandBuffer(nullptr);
        auto read = commands->ReadBack(*static_cast<vk::Texture*>(frame->texture), 0, nullptr);
        EXPECT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
        std::vector<Rgba> pixels(static_cast<size_t>(request.width * request.height));
        const auto* h = static_cast<const uint16_t*>(read->Data());
        for (size_t i = 0; i < pixels.size(); ++i) {
            for (size_t k = 0; k < 4; ++k) pixels[i][k] = HalfToFloat(h[i * 4 + k]);
        }
        return pixels;
    }
};

void ExpectNear(const Rgba& got, const Rgba& want, float tolerance, const std::string& label) {
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k], want[k], tolerance * std::max(1.0f, std::fabs(want[k])))
            << label << " channel " << k;
    }
}

TEST_F(CompositeFrameTest, AnUntransformedLayerReproducesItsSourceOnBothPaths) {
    const int w = 9, h = 7;
    auto source = Picture(w, h, [](int x, int y) { return Rgba{0.1f * x, 0.12f * y, 0.5f, 1.0f}; });
    for (bool general : {false, true}) {
        VideoCompositor compositor;
        compositor.ForceGeneralPathForTest(general);
        compositor.Configure(device_);
        CompositeRequest request = Linear(w, h);
        request.layers.push_back(Placed(source, w, h));
        request.layers[0].position = {4.5f, 3.5f};
        request.layers[0].anchor = {4.5f, 3.5f};
        const auto out = Frame(compositor, request);
        ASSERT_EQ(out.size(), static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ExpectNear(out[static_cast<size_t>(y * w + x)], {0.1f * x, 0.12f * y, 0.5f, 1.0f}, 2e-3f,
                           std::string(general ? "general " : "simple ") + std::to_string(x) + "," +
                               std::to_string(y));
            }
        }
    }
}

float BlendChannel(float s, float d, uint32_t mode) {
    switch (mode) {
        case 1:
            return s * d;
        case 2:
            return s + d - s * d;
        case 3:
            return d < 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
        case 4:
            return std::min(s, d);
        case 5:
            return std::max(s, d);
        case 6:
            return std::min(1.0f, d / std::max(1 - s, 0.00001f));
        case 7:
            return 1 - std::min(1.0f, (1 - d) / std::max(s, 0.00001f));
        case 8:
            return s < 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
        case 9: {
            const float D = d >= 0.25f ? std::sqrt(d) : ((16 * d - 12) * d + 4) * d;
            return s < 0.5f ? d - (1 - 2 * s) * d * (1 - d) : d + (2 * s - 1) * (D - d);
        }
        case 10:
            return std::fabs(d - s);
        case 11:
            return s + d - 2 * s * d;
        case 12:
            return std::min(1.0f, s + d);
        case 13:
            return std::max(0.0f, d - s);
        default:
            return s;
    }
}

float SrgbEncode(float v) {
    v = std::max(v, 0.0f);
    return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

float SrgbDecode(float v) {
    v = std::max(v, 0.0f);
    return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

TEST_F(CompositeFrameTest, TheFourteenBlendModesInBothBlendSpaces) {
    const Rgba below = {0.2f, 0.55f, 0.8f, 0.75f};  // straight linear colour and alpha
    const Rgba above = {0.7f, 0.3f, 0.45f, 0.6f};
    for (CompositeBlendSpace space : {CompositeBlendSpace::Linear, CompositeBlendSpace::Gamma}) {
        for (uint32_t mode = 0; mode <= 14; ++mode) {
            CompositeRequest request = Linear(3, 2);
            request.blendSpace = space;
            // Gamma blending encodes with the output's curve, so the output is sRGB and the check is in it.
            if (space == CompositeBlendSpace::Gamma) request.outputTransfer = CompositeTransfer::Srgb;
            for (const Rgba& colour : {below, above}) {
                CompositeLayer solid;
                solid.solid = true;
                solid.sourceTransfer = CompositeTransfer::Linear;
                solid.solidColor = colour;
                request.layers.push_back(solid);
            }
            request.layers[1].blendMode = mode;
            request.layers[1].opacity = 0.9f;
            const auto out = Frame(compositor_, request);
            ASSERT_FALSE(out.empty());
            const float sa = above[3] * 0.9f, da = below[3];
            Rgba want;
            for (size_t k = 0; k < 3; ++k) {
                float blended;
                if (space == CompositeBlendSpace::Gamma) {
                    blended = SrgbDecode(BlendChannel(std::min(SrgbEncode(above[k]), 1.0f),
                                                      std::min(SrgbEncode(below[k]), 1.0f), mode));
                } else {
                    blended = BlendChannel(above[k], below[k], mode);
                }
                want[k] = (1 - da) * above[k] * sa + (1 - sa) * below[k] * da + sa * da * blended;
            }
            want[3] = sa + da * (1 - sa);
            if (space == CompositeBlendSpace::Gamma) {
                for (size_t k = 0; k < 3; ++k) want[k] = SrgbEncode(want[k] / want[3]) * want[3];
            }
            ExpectNear(out[0], want, 3e-3f,
                       std::string(space == CompositeBlendSpace::Gamma ? "gamma" : "linear") + " mode " +
                           std::to_string(mode));
        }
    }
}

TEST_F(CompositeFrameTest, ThePlainPlateTouchesOnlyItsBoundingBox) {
    const int w = 20, h = 12;
    auto source = Picture(4, 3, [](int x, int y) { return Rgba{0.2f * x, 0.3f * y, 0.9f, 1.0f}; });
    CompositeRequest request = Linear(w, h);
    request.layers.push_back(Placed(source, 4, 3));
    request.layers[0].position = {7.5f, 5.5f};
    request.layers[0].anchor = {2.0f, 1.5f};
    request.layers[0].opacity = 0.8f;
    const auto simple = Frame(compositor_, request);
    VideoCompositor general;
    general.ForceGeneralPathForTest(true);
    general.Configure(device_);
    const auto reference = Frame(general, request);
    ASSERT_EQ(simple.size(), reference.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            // The plate spans x 5.5..9.5 and y 4..7; its box grows by one pixel each way.
            if (x < 4 || x > 10 || y < 3 || y > 8) {
                EXPECT_EQ(simple[i], (Rgba{0, 0, 0, 0})) << x << "," << y;
            }
            ExpectNear(simple[i], reference[i], 2e-3f, std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST_F(CompositeFrameTest, SegmentsBlursAndShutterRunBeforeTheLayerIsPlaced) {
    const int w = 11, h = 7;
    const Rgba flat = {0.3f, 0.45f, 0.6f, 1.0f};
    auto source = Picture(w, h, [&](int, int) { return flat; });
    auto other = Picture(w, h, [](int, int) { return Rgba{0.5f, 0.25f, 0.2f, 1.0f}; });
    auto wrongSize = Picture(3, 3, [](int, int) { return Rgba{1, 1, 1, 1}; });
    CompositeEffect blur;
    blur.kind = kGaussianBlurKind;
    blur.parameters[0] = 60;
    blur.parameters[1] = 1;
    blur.parameters[kCompositeEffectMixSlot] = 100;
    CompositeEffect adjust;
    adjust.kind = 3;
    adjust.parameters[kCompositeEffectMixSlot] = 100;
    struct Case {
        const char* label;
        std::function<void(CompositeLayer&)> edit;
        Rgba want;
    };
    const Case cases[] = {
        {"a blurred flat picture stays flat",
         [&](CompositeLayer& l) {
             l.effects = {adjust, blur, adjust};
         },
         flat},
        {"a covering solid with two segments",
         [&](CompositeLayer& l) {
             l.solid = true;
             l.sourceWidth = l.sourceHeight = 0;
             l.solidColor = flat;
             l.effects = {blur};
         },
         flat},
        {"the shutter averages the samples of the source's size",
         [&](CompositeLayer& l) {
             l.temporalSamples[0] = source;
             l.temporalSamples[1] = wrongSize;
             l.temporalSamples[2] = other;
             l.temporalSampleCount = 3;
         },
         {0.4f, 0.35f, 0.4f, 1.0f}},
    };
    for (const Case& c : cases) {
        CompositeRequest request = Linear(w, h);
        CompositeLayer layer = Placed(source, w, h);
        layer.position = layer.anchor = {w / 2.0f, h / 2.0f};
        c.edit(layer);
        request.layers.push_back(layer);
        const auto out = Frame(compositor_, request);
        ASSERT_FALSE(out.empty()) << c.label;
        for (size_t i = 0; i < out.size(); ++i)
            ExpectNear(out[i], c.want, 3e-3f, std::string(c.label) + " " + std::to_string(i));
    }
}

TEST_F(CompositeFrameTest, ABorderStraddlesThePictureEdge) {
    auto source = Picture(20, 20, [](int, int) { return Rgba{0, 0, 0, 1}; });
    CompositeRequest request = Linear(40, 40);
    CompositeLayer layer = Placed(source, 20, 20);
    layer.position = {20, 20};
    layer.anchor = {10, 10};
    layer.borderEnabled = true;
    layer.borderThickness = 10;
    layer.borderFeather = 0;
    layer.borderColor = {1, 1, 1};
    request.layers.push_back(layer);
    const auto out = Frame(compositor_, request);
    ASSERT_EQ(out.size(), 1600u);
    // The picture spans x 10 to 30; the band reaches 5 pixels to each side of its edges.
    for (int x = 0; x < 40; ++x) {
        const Rgba got = out[static_cast<size_t>(20 * 40 + x)];
        const bool band = (x >= 5 && x < 15) || (x >= 25 && x < 35);
        const bool inside = x >= 15 && x < 25;
        const Rgba want = band ? Rgba{1, 1, 1, 1} : inside ? Rgba{0, 0, 0, 1} : Rgba{0, 0, 0, 0};
        ExpectNear(got, want, 2e-3f, "x " + std::to_string(x));
    }
}

CompositeLayer RevealingSolid(uint32_t mode, float progress) {
    CompositeLayer layer;
    layer.solid = true;
    layer.sourceTransfer = CompositeTransfer::Linear;
    layer.solidColor = {1, 1, 1, 1};
    layer.revealMode = static_cast<CompositeRevealMode>(mode);
    layer.revealProgress = progress;
    return layer;
}

TEST_F(CompositeFrameTest, EveryCreativeRevealStartsEmptyAndEndsFull) {
    for (uint32_t mode = 3; mode <= 42; ++mode) {
        for (float progress : {0.0f, 1.0f}) {
            CompositeRequest request = Linear(8, 6);
            request.layers.push_back(RevealingSolid(mode, progress));
            const auto out = Frame(compositor_, request);
            for (size_t i = 0; i < out.size(); ++i) {
                ASSERT_EQ(out[i][3], progress)
                    << "variant " << mode - 3 << " at " << progress << ", pixel " << i;
            }
        }
    }
}

TEST_F(CompositeFrameTest, WipesBoxesCardsAndKineticMovesPlaceThePicture) {
    const int w = 16, h = 4;
    auto alphaRow = [&](const CompositeLayer& layer) {
        CompositeRequest request = Linear(w, h);
        request.layers.push_back(layer);
        const auto out = Frame(compositor_, request);
        std::vector<float> row;
        for (int x = 0; x < w; ++x) row.push_back(out[static_cast<size_t>(w + x)][3]);
        return std::pair{row, out};
    };
    // A wipe from the right at a quarter shows the right quarter.
    auto [wipe, wipeFrame] = alphaRow(RevealingSolid(1, 0.25f));
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(wipe[static_cast<size_t>(x)], x >= 12 ? 1.0f : 0.0f) << "wipe " << x;
    // Cards at half way are edge-on: neither side is drawn.
    for (uint32_t mode : {46u, 47u}) {
        for (float a : alphaRow(RevealingSolid(mode, 0.5f)).first) EXPECT_EQ(a, 0.0f) << "card " << mode;
    }
    // A box at half way: each face is half the frame, darkest at the fold.
    auto [outgoing, outgoingFrame] = alphaRow(RevealingSolid(43, 0.5f));
    auto [incoming, incomingFrame] = alphaRow(RevealingSolid(44, 0.5f));
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(outgoing[static_cast<size_t>(x)], x < 8 ? 1.0f : 0.0f) << "outgoing face " << x;
        EXPECT_EQ(incoming[static_cast<size_t>(x)], x >= 8 ? 1.0f : 0.0f) << "incoming face " << x;
    }
    EXPECT_NEAR(outgoingFrame[static_cast<size_t>(w)][0], 0.7f + 0.3f * (1 - 1.0f / 16), 2e-3f);
    EXPECT_NEAR(outgoingFrame[static_cast<size_t>(w + 7)][0], 0.7f + 0.3f * (1 - 15.0f / 16), 2e-3f);
    EXPECT_NEAR(incomingFrame[static_cast<size_t>(w + 8)][0], 0.7f + 0.3f * (1 - 15.0f / 16), 2e-3f);

    // Kinetic moves of a placed picture: a slide holds the outgoing picture and overshoots with the
    // incoming one.
    auto source = Picture(w, h, [](int x, int) { return Rgba{x / 16.0f, 0.5f, 0.25f, 1.0f}; });
    CompositeLayer placed = Placed(source, w, h);
    placed.position = placed.anchor = {w / 2.0f, h / 2.0f};
    CompositeRequest still = Linear(w, h);
    still.layers.push_back(placed);
    const auto reference = Frame(compositor_, still);
    CompositeLayer held = placed;
    held.revealMode = CompositeRevealMode{48};
    held.revealVariant = 3;
    held.revealAmount = 1;
    held.revealProgress = 0.5f;
    CompositeRequest slide = Linear(w, h);
    slide.layers.push_back(held);
    const auto slid = Frame(compositor_, slide);
    for (size_t i = 0; i < slid.size(); ++i)
        ExpectNear(slid[i], reference[i], 1e-3f, "held " + std::to_string(i));
    CompositeLayer arriving = held;
    arriving.revealMode = CompositeRevealMode{49};
    for (auto [travel, leftAlpha] : {std::pair{1.0f, 1.0f}, {1.1f, 0.0f}}) {
        arriving.revealProgress = travel;
        EXPECT_EQ(alphaRow(arriving).first[0], leftAlpha) << "travel " << travel;
    }
}

TEST_F(CompositeFrameTest, StampsAndGeneratedPlatesAreLaidOverThePicture) {
    const int w = 8, h = 6;
    const Rgba flat = {0.2f, 0.3f, 0.4f, 1.0f};
    auto source = Picture(w, h, [&](int, int) { return flat; });
    // Uniform sRGB-encoded pictures (BGRA bytes); the stamp opaque, the plate half covering.
    auto uniform = [&](int pw, int ph, std::array<uint8_t, 4> bgra) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < pw * ph; ++i) bytes.insert(bytes.end(), bgra.begin(), bgra.end());
        auto texture = device_->CreateBgra8Texture(bytes.data(), pw, ph);
        EXPECT_TRUE(texture);
        return CompositeTextureRef{texture->NativeTexture(), texture};
    };
    const CompositeTextureRef stamp = uniform(2, 2, {64, 128, 188, 255});
    const CompositeTextureRef plate = uniform(w, h, {200, 100, 30, 128});
    const Rgba stampColour = {SrgbDecode(188 / 255.0f), SrgbDecode(128 / 255.0f), SrgbDecode(64 / 255.0f), 1};
    const Rgba plateColour = {SrgbDecode(30 / 255.0f), SrgbDecode(100 / 255.0f), SrgbDecode(200 / 255.0f),
                              128 / 255.0f};
    CompositeEffect stamped;
    stamped.kind = kStampKind;
    stamped.parameters[0] = 2;  // origin
    stamped.parameters[1] = 1;
    stamped.parameters[2] = 3;  // size
    stamped.parameters[3] = 2;
    stamped.parameters[4] = 50;  // opacity
    stamped.parameters[kCompositeEffectMixSlot] = 100;
    CompositeEffect plated;
    plated.kind = kGeneratedPlateKind;
    plated.parameters[0] = 0;  // plate index
    plated.parameters[1] = 1;  // multiply
    plated.parameters[kCompositeEffectMixSlot] = 100;
    auto over = [](const Rgba& s, float sa, const Rgba& d, uint32_t mode) {
        Rgba r;
        for (size_t k = 0; k < 3; ++k) r[k] = (1 - sa) * d[k] + sa * BlendChannel(s[k], d[k], mode);
        r[3] = 1;
        return r;
    };
    struct Case {
        const char* label;
        std::vector<CompositeEffect> effects;
        bool bind;
        std::function<Rgba(int, int)> want;
    };
    const Case cases[] = {
        {"a stamp covers its rectangle at its opacity",
         {stamped},
         true,
         [&](int x, int y) {
             const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
             return inside ? over(stampColour, 0.5f, flat, 0) : flat;
         }},
        {"a plate is blended over the whole picture",
         {plated},
         true,
         [&](int, int) { return over(plateColour, plateColour[3], flat, 1); }},
        {"without their textures both leave the picture",
         {stamped, plated},
         false,
         [&](int, int) { return flat; }},
    };
    for (const Case& c : cases) {
        CompositeRequest request = Linear(w, h);
        CompositeLayer layer = Placed(source, w, h);
        layer.position = layer.anchor = {w / 2.0f, h / 2.0f};
        layer.effects = c.effects;
        if (c.bind) {
            layer.stamp = stamp;
            layer.generatedPlates[0] = plate;
            layer.generatedPlateCount = 1;
        }
        request.layers.push_back(layer);
        const auto out = Frame(compositor_, request);
        ASSERT_EQ(out.size(), static_cast<size_t>(w * h)) << c.label;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ExpectNear(out[static_cast<size_t>(y * w + x)], c.want(x, y), 4e-3f,
                           std::string(c.label) + " " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

TEST_F(CompositeFrameTest, AnApertureLayerIsPlacedAloneThenLaidOverTheFrameWithItsBlendMode) {
    const int w = 6, h = 4;
    auto below = Picture(w, h, [](int x, int y) { return Rgba{0.1f * x, 0.2f * y, 0.6f, 1.0f}; });
    auto above = Picture(3, 2, [](int x, int) { return Rgba{0.3f, 0.2f * x, 0.1f, 0.8f}; });
    CompositeEffect aperture;
    aperture.kind = kApertureKind;
    aperture.parameters[kCompositeEffectMixSlot] = 100;
    for (uint32_t mode : {0u, 1u, 12u}) {
        std::vector<Rgba> frames[2];
        for (int withAperture = 0; withAperture < 2; ++withAperture) {
            CompositeRequest request = Linear(w, h);
            request.layers.push_back(Placed(below, w, h));
            request.layers[0].position = request.layers[0].anchor = {w / 2.0f, h / 2.0f};
            CompositeLayer layer = Placed(above, 3, 2);
            layer.position = {2.5f, 2.0f};
            layer.anchor = {1.5f, 1.0f};
            layer.opacity = 0.7f;
            layer.blendMode = mode;
            if (withAperture) layer.effects = {aperture};
            request.layers.push_back(layer);
            frames[withAperture] = Frame(compositor_, request);
            ASSERT_EQ(frames[withAperture].size(), static_cast<size_t>(w * h));
        }
        // The framing pass keeps its input while its treatment is absent, so both roads agree.
        for (size_t i = 0; i < frames[0].size(); ++i) {
            ExpectNear(frames[1][i], frames[0][i], 2e-3f,
                       "mode " + std::to_string(mode) + " pixel " + std::to_string(i));
        }
    }
}

TEST_F(CompositeFrameTest, SourceOverWithOpacityMatchesFfmpegsLinearLightBlend) {
    const int w = 64, h = 48;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    auto raw = [&](const char* name, const std::vector<std::string>& arguments) {
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"-frames:v", "1", "-pix_fmt", "rgba", "-f", "rawvideo"});
        std::ifstream in(kvr::testing::FfmpegFixture(name, all), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const auto lower = kvr::testing::FfmpegFixture(
        "blend-lower-64x48.rgba",
        {"-f", "lavfi", "-i", "testsrc2=s=" + size, "-frames:v", "1", "-pix_fmt", "rgba", "-f", "rawvideo"});
    const auto upper = kvr::testing::FfmpegFixture(
        "blend-upper-64x48.rgba",
        {"-f", "lavfi", "-i", "smptebars=s=" + size, "-frames:v", "1", "-pix_fmt", "rgba", "-f", "rawvideo"});
    const float opacity = 0.6f;
    const std::vector<std::string> input = {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-i"};
    std::vector<std::string> blend = input;
    blend.push_back(upper.string());
    blend.insert(blend.end(), input.begin(), input.end());
    blend.push_back(lower.string());
    blend.insert(blend.end(),
                 {"-filter_complex",
                  "[0]format=gbrpf32le,zscale=tin=iec61966-2-1:t=linear[a];"
                  "[1]format=gbrpf32le,zscale=tin=iec61966-2-1:t=linear[b];"
                  "[a][b]blend=all_mode=normal:all_opacity=0.6,zscale=tin=linear:t=iec61966-2-1"});
    const auto reference = raw("blend-normal-0.6-64x48.rgba", blend);
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const size_t pictureBytes = static_cast<size_t>(w * h * 4);
    auto texture = [&](std::vector<uint8_t> rgba) {
        EXPECT_EQ(rgba.size(), pictureBytes);
        rgba.resize(pictureBytes);
        for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
        auto t = device_->CreateBgra8Texture(rgba.data(), w, h);
        EXPECT_TRUE(t);
        return CompositeTextureRef{t->NativeTexture(), t};
    };
    ASSERT_EQ(reference.size(), pictureBytes);

    CompositeRequest request = Linear(w, h);
    request.outputBitDepth = 8;
    request.outputTransfer = CompositeTransfer::Srgb;
    for (const auto& file : {lower, upper}) {
        CompositeLayer layer;
        layer.source = texture(bytes(file));
        layer.sourceWidth = w;
        layer.sourceHeight = h;
        layer.position = layer.anchor = {w / 2.0f, h / 2.0f};
        request.layers.push_back(layer);
    }
    request.layers[1].opacity = opacity;
    auto frame = compositor_.Composite(request, true);
    ASSERT_TRUE(frame) << compositor_.LastError();
    vk::Queue queue(context_);
    auto commands = queue.MakeCommandBuffer(nullptr);
    auto read = commands->ReadBack(*static_cast<vk::Texture*>(frame->texture), 0, nullptr);
    ASSERT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    const auto* bgra = static_cast<const uint8_t*>(read->Data());
    double squared = 0;
    for (size_t i = 0; i < pictureBytes; i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            const double d = static_cast<double>(bgra[i + 2 - k]) - reference[i + k];
            squared += d * d;
        }
    }
    const double mse = squared / static_cast<double>(w * h * 3);
    const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
    EXPECT_GE(psnr, 45.0);
}

}  // namespace
}  // namespace kvr::gfx
