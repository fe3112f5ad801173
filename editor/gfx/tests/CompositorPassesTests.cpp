#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor/gfx/VideoCompositorImpl.h"
#include "editor/gfx/tests/GfxTesting.h"
#include "framework/color/CubeLut.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"
#include "testing/HalfFloat.h"

namespace kvr::gfx {
namespace {

using kvr::testing::FloatToHalf;
using kvr::testing::HalfToFloat;
using Rgba = std::array<float, 4>;

// Half-float pictures in and out of the compositor's passes.
class CompositorPassesTest : public testing::CompositorTest {
protected:
    void SetUp() override {
        CompositorTest::SetUp();
        if (IsSkipped()) return;
        CompositeRequest warm;
        warm.width = warm.height = 1;
        ASSERT_TRUE(compositor_.Composite(warm, true)) << compositor_.LastError();
        auto& p = impl().pipelines;
        for (auto [slot, name] : {std::pair{&p.smallGaussianBlur, "smallGaussianBlur"},
                                  {&p.kawaseBlurPass, "kawaseBlurPass"},
                                  {&p.lookPyramidPass, "lookPyramidPass"},
                                  {&p.outputEffectPass, "outputEffectPass"},
                                  {&p.outputLutPass, "outputLutPass"},
                                  {&p.shutterMix, "shutterMix"}}) {
            ASSERT_TRUE(impl().EnsureComputePipeline(*slot, name)) << impl().lastError;
        }
    }
    VideoCompositor::Impl& impl() { return compositor_.impl(); }

    std::shared_ptr<vk::Texture> Picture(int w, int h, const std::function<Rgba(int, int)>& f) {
        std::vector<uint16_t> halves;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (float v : f(x, y)) halves.push_back(FloatToHalf(v));
            }
        }
        auto texture = Target(w, h);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        EXPECT_TRUE(commands->Upload(*texture, halves.data(), 0, nullptr));
        Run(*commands);
        return texture;
    }
    std::shared_ptr<vk::Texture> Target(int w, int h) {
        return vk::Texture::Create(context_, {vk::Format::RgbaHalf, w, h}, nullptr);
    }
    static void Run(vk::CommandBuffer& commands) {
        ASSERT_TRUE(commands.Commit(nullptr));
        commands.WaitUntilCompleted();
        ASSERT_EQ(commands.Status(), vk::CommandStatus::Completed);
    }
    std::vector<Rgba> Read(vk::Texture& texture) {
        auto commands = queue_.MakeCommandBuffer(nullptr);
        auto buffer = commands->ReadBack(texture, 0, nullptr);
        Run(*commands);
        std::vector<Rgba> pixels(static_cast<size_t>(texture.Width() * texture.Height()));
        const auto* h = static_cast<const uint16_t*>(buffer->Data());
        for (size_t i = 0; i < pixels.size(); ++i) {
            for (size_t k = 0; k < 4; ++k) pixels[i][k] = HalfToFloat(h[i * 4 + k]);
        }
        return pixels;
    }
    static float Half(float v) { return HalfToFloat(FloatToHalf(v)); }

    vk::Queue queue_{kvr::testing::SharedGpuContext(nullptr)};
};

void ExpectPixels(const std::vector<Rgba>& got, const std::function<Rgba(size_t)>& want, float tolerance,
                  const std::string& label) {
    for (size_t i = 0; i < got.size(); ++i) {
        const Rgba w = want(i);
        for (size_t k = 0; k < 4; ++k) {
            ASSERT_NEAR(got[i][k], w[k], tolerance * std::max(1.0f, std::fabs(w[k])))
                << label << ", pixel " << i << " channel " << k;
        }
    }
}

TEST_F(CompositorPassesTest, BlursChooseTheirPathMixAndEdges) {
    const int w = 17, h = 9;
    auto flat = Picture(w, h, [](int, int) { return Rgba{0.4f, 0.5f, 0.6f, 1.0f}; });
    auto ramp = Picture(w, h, [](int x, int y) { return Rgba{x / 16.0f, y / 8.0f, 0.5f, 1.0f}; });
    auto slot = impl().surfaces->AcquireSlot(w, h, 8, &impl().lastError);
    ASSERT_TRUE(slot);
    auto* set = impl().surfaces->AcquireEffectSurfaces(*slot, w, h, &impl().lastError);
    ASSERT_TRUE(set);
    struct Case {
        const char* label;
        std::shared_ptr<vk::Texture> input;
        float radius;
        bool repeatEdges;
        float mix;
        std::function<void(const std::vector<Rgba>&, const std::vector<Rgba>&)> check;
    };
    const Case cases[] = {
        {"a flat picture stays flat with repeated edges", flat, 40, true, 1,
         [](const auto& in, const auto& out) {
             ExpectPixels(
                 out, [&](size_t i) { return in[i]; }, 2e-3f, "flat");
         }},
        {"mix 0 returns the input", ramp, 40, true, 0,
         [](const auto& in, const auto& out) {
             ExpectPixels(
                 out, [&](size_t i) { return in[i]; }, 1e-3f, "mix 0");
         }},
        {"transparent edges fade the border", flat, 16, false, 1,
         [&](const auto&, const auto& out) {
             EXPECT_LT(out[0][3], 0.95f);
             EXPECT_NEAR(out[static_cast<size_t>(4 * w + 8)][3], 1.0f, 2e-3f);
         }},
        {"the small pass is the nine-tap kernel", ramp, 10, true, 1,
         [&](const auto& in, const auto& out) {
             // Offset 0.5 pixel: on a linear ramp every tap pair averages back to the centre.
             for (int y = 1; y < h - 1; ++y) {
                 for (int x = 1; x < w - 1; ++x) {
                     const size_t i = static_cast<size_t>(y * w + x);
                     for (size_t k = 0; k < 4; ++k) ASSERT_NEAR(out[i][k], in[i][k], 4e-3f) << x << "," << y;
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        auto output = Target(w, h);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        ASSERT_TRUE(impl().EncodeGaussianBlur(commands.get(), set, c.input.get(), output.get(), c.radius,
                                              c.repeatEdges, c.mix))
            << c.label << ": " << impl().lastError;
        Run(*commands);
        c.check(Read(*c.input), Read(*output));
    }
    // Radius 15 is the single small pass; 16 already reduces, so it needs the reduction kernel.
    auto small = std::move(impl().pipelines.smallGaussianBlur);
    auto kawase = std::move(impl().pipelines.kawaseBlurPass);
    auto commands = queue_.MakeCommandBuffer(nullptr);
    auto output = Target(w, h);
    EXPECT_FALSE(impl().EncodeGaussianBlur(commands.get(), set, flat.get(), output.get(), 15, true, 1));
    EXPECT_EQ(impl().lastError, "Vulkan could not encode the small Gaussian Blur pass.");
    EXPECT_FALSE(impl().EncodeGaussianBlur(commands.get(), set, flat.get(), output.get(), 16, true, 1));
    EXPECT_EQ(impl().lastError, "Vulkan could not encode the Gaussian Blur reduction.");
    EXPECT_FALSE(impl().EncodeGaussianBlur(nullptr, set, flat.get(), output.get(), 16, true, 1));
    EXPECT_EQ(impl().lastError, "Vulkan could not encode Gaussian Blur.");
    impl().pipelines.smallGaussianBlur = small;
    impl().pipelines.kawaseBlurPass = kawase;
    impl().surfaces->ReleaseSlot(*slot);
}

double Shoulder(double v, double knee) {
    v = std::max(v, 0.0);
    knee = std::clamp(knee, 0.0, 1.0);
    if (v <= knee) return v;
    if (knee >= 0.9999) return std::min(v, 1.0);
    const double over = v - knee;
    return knee + over / (1 + over / (1 - knee));
}

double Luma(const std::array<double, 3>& c) {
    return 0.2126 * std::max(c[0], 0.0) + 0.7152 * std::max(c[1], 0.0) + 0.0722 * std::max(c[2], 0.0);
}

double SmoothStep(double e0, double e1, double x) {
    if (!(e1 > e0)) return x >= e1 ? 1 : 0;
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

std::array<double, 3> ToneMap(std::array<double, 3> c, const float* p) {
    for (double& v : c) v *= std::exp2(std::clamp<double>(p[0], -10, 10));
    const double knee = std::clamp(p[2] / 100.0, 0.0, 1.0);
    const double level = Luma(c);
    if (p[3] >= 0.5 && p[3] <= 1.5) {
        for (double& v : c) v = Shoulder(v, knee);
    } else {
        const double l = p[3] >= 1.5 ? std::max({c[0], c[1], c[2]}) : level;
        if (l > 0.000001) {
            for (double& v : c) v *= Shoulder(l, knee) / l;
        }
    }
    const double highlight = SmoothStep(knee, 1, level);
    const double s = std::clamp(p[1] / 100.0, 0.0, 1.0);
    const double grey = Luma(c), amount = 1 + (s - 1) * highlight;
    for (double& v : c) v = grey + (v - grey) * amount;
    return c;
}

std::array<double, 3> SdrConform(std::array<double, 3> c, const float* p) {
    for (double& v : c) v *= std::exp2(std::clamp<double>(p[0], -100, 100) / 50);
    const double a = std::clamp<double>(p[1], -99, 99);
    for (double& v : c) v = (v - 0.18) * ((100 + a) / (100 - a)) + 0.18;
    const double softness = std::clamp(p[2] / 100.0, 0.0, 1.0);
    if (softness <= 0.0001) {
        for (double& v : c) v = std::clamp(v, 0.0, 1.0);
        return c;
    }
    const double l = Luma(c);
    if (l > 0.000001) {
        for (double& v : c) v *= Shoulder(l, 1 - 0.8 * softness) / l;
    }
    return c;
}

TEST_F(CompositorPassesTest, OutputStepsGradeTheStraightComposite) {
    const int w = 6, h = 5;
    auto input = Picture(w, h, [](int x, int y) {
        const float a = y == 0 ? 0.0f : 0.25f * static_cast<float>(y);
        return Rgba{(0.2f + 0.7f * x) * a, 0.6f * a, (0.05f + 0.3f * x) * a, a};
    });
    const std::vector<Rgba> in = Read(*input);
    struct Case {
        const char* label;
        uint32_t kind;
        std::array<float, 4> p;
    };
    const Case cases[] = {
        {"tone mapping by luminance", kToneMappingKind, {0.5f, 40, 60, 0}},
        {"tone mapping by channel with full knee clips at 1", kToneMappingKind, {0, 100, 100, 1}},
        {"tone mapping by channel with no knee", kToneMappingKind, {1, 0, 0, 1}},
        {"tone mapping by maximum", kToneMappingKind, {-0.5f, 70, 30, 2}},
        {"SDR conform one stop, hard clip", kSdrConformKind, {50, 0, 0, 0}},
        {"SDR conform contrast and soft knee", kSdrConformKind, {-20, 35, 60, 0}},
        {"an output look at rest changes nothing", kLookKind, {0, 0, 0, 0}},
    };
    auto slot = impl().surfaces->AcquireSlot(w, h, 8, &impl().lastError);
    ASSERT_TRUE(impl().surfaces->EnsureEffectBuffer(*slot, 4096, &impl().lastError));
    for (const Case& c : cases) {
        MetalEffect record;
        record.header[0] = c.kind;
        std::memcpy(record.parameters.data(), c.p.data(), sizeof c.p);
        std::memcpy(static_cast<uint8_t*>(slot->effectBuffer->Data()) + 256, &record, sizeof record);
        auto output = Target(w, h);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        ASSERT_TRUE(impl().EncodeOutputEffect(*commands, *slot->effectBuffer, 256, *input, *output, nullptr));
        Run(*commands);
        ExpectPixels(
            Read(*output),
            [&](size_t i) {
                const float a = std::clamp(in[i][3], 0.0f, 1.0f);
                std::array<double, 3> s;
                for (size_t k = 0; k < 3; ++k) s[k] = a > 0.00001f ? in[i][k] / a : in[i][k];
                if (c.kind != kLookKind) {
                    s = c.kind == kToneMappingKind ? ToneMap(s, c.p.data()) : SdrConform(s, c.p.data());
                    const double peak = std::max({s[0], s[1], s[2]});
                    if (peak > 1) {
                        for (double& v : s) v /= peak;
                    }
                }
                Rgba r;
                for (size_t k = 0; k < 3; ++k) r[k] = static_cast<float>(std::max(s[k], 0.0) * a);
                r[3] = a;
                return r;
            },
            2e-3f, c.label);
    }
    impl().surfaces->ReleaseSlot(*slot);
}

TEST_F(CompositorPassesTest, TheLookupTableInterpolatesTetrahedrallyAndHitsLatticePointsExactly) {
    auto lut = std::make_shared<vy::color::CubeLut>();
    lut->kind = 1;
    lut->size = 5;
    lut->domainMin = {0, 0, 0};
    lut->domainMax = {1, 2, 1};
    auto entry = [](size_t r, size_t g, size_t b) {
        return std::array<float, 3>{0.1f + 0.2f * r * r / 4.0f, 0.9f - 0.2f * g + 0.05f * b,
                                    0.3f * b + 0.01f * r * g};
    };
    for (size_t b = 0; b < 5; ++b) {
        for (size_t g = 0; g < 5; ++g) {
            for (size_t r = 0; r < 5; ++r) lut->entries.push_back(entry(r, g, b));
        }
    }
    ASSERT_TRUE(impl().surfaces->EnsureLut(lut, &impl().lastError));
    const std::vector<std::array<float, 3>> colours = {
        {0.25f, 1.0f, 0.75f},  // a lattice point
        {0.1f, 0.3f, 0.9f},   {0.9f, 0.2f, 0.4f},   {0.6f, 1.7f, 0.1f}, {0.33f, 0.66f, 0.5f},
        {0.5f, 0.4f, 0.45f},  {0.05f, 1.9f, 0.95f}, {1.2f, -0.3f, 0.5f}};
    const int w = static_cast<int>(colours.size());
    auto input = Picture(w, 1, [&](int x, int) {
        const auto& c = colours[static_cast<size_t>(x)];
        return Rgba{c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f, 0.5f};
    });
    const std::vector<Rgba> in = Read(*input);
    auto output = Target(w, 1);
    auto commands = queue_.MakeCommandBuffer(nullptr);
    vy::ui::EncodeMetalGpuRead(impl().surfaces->lutTexture().get(), commands.get(), {});
    ASSERT_TRUE(impl().EncodeOutputLut(*commands, *input, *output)) << impl().lastError;
    Run(*commands);
    ExpectPixels(
        Read(*output),
        [&](size_t i) {
            double f[3];
            int lo[3], hi[3];
            for (size_t k = 0; k < 3; ++k) {
                const double straight = in[i][k] / in[i][3];
                const double p =
                    std::clamp((straight - lut->domainMin[k]) / (lut->domainMax[k] - lut->domainMin[k]), 0.0,
                               1.0) *
                    4;
                lo[k] = static_cast<int>(std::floor(p));
                hi[k] = std::min(lo[k] + 1, 4);
                f[k] = p - lo[k];
            }
            auto at = [&](int x, int y, int z) {
                return entry(static_cast<size_t>(x ? hi[0] : lo[0]), static_cast<size_t>(y ? hi[1] : lo[1]),
                             static_cast<size_t>(z ? hi[2] : lo[2]));
            };
            // Walk the tetrahedron's corners in falling order of the fractions.
            int order[3] = {0, 1, 2};
            std::stable_sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
            int corner[3] = {0, 0, 0};
            std::array<double, 3> r{};
            auto prev = at(0, 0, 0);
            for (size_t k = 0; k < 3; ++k) r[k] = prev[k];
            for (int axis : order) {
                corner[axis] = 1;
                const auto next = at(corner[0], corner[1], corner[2]);
                for (size_t k = 0; k < 3; ++k) r[k] += f[axis] * (next[k] - prev[k]);
                prev = next;
            }
            return Rgba{static_cast<float>(std::max(r[0], 0.0) * 0.5),
                        static_cast<float>(std::max(r[1], 0.0) * 0.5),
                        static_cast<float>(std::max(r[2], 0.0) * 0.5), 0.5f};
        },
        2e-3f, "lookup table");
    const Rgba lattice = Read(*output)[0];
    const auto exact = entry(1, 2, 3);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(lattice[k], Half(exact[k] * 0.5f), 1e-3f);
}

TEST_F(CompositorPassesTest, SlowShutterAveragesGlowsAndMixesWithTheOwnFrame) {
    const int w = 5, h = 3;
    auto a = Picture(w, h, [](int x, int) { return Rgba{0.1f * x, 0.2f, 0.3f, 1.0f}; });
    auto b = Picture(w, h, [](int x, int) { return Rgba{0.3f, 0.05f * x, 0.1f, 1.0f}; });
    auto own = Picture(w, h, [](int, int y) { return Rgba{0.6f, 0.6f, 0.2f * y, 1.0f}; });
    const auto ra = Read(*a), rb = Read(*b), ro = Read(*own);
    struct Case {
        const char* label;
        float glow, mix;
    };
    for (const Case& c : {Case{"the mean", 0, 1}, Case{"glow 1 doubles the mean of two", 1, 1},
                          Case{"half with the own frame", 0, 0.5f}}) {
        CompositeLayer layer;
        layer.sourceTransfer = CompositeTransfer::Linear;
        layer.temporalGlow = c.glow;
        layer.temporalMix = c.mix;
        auto commands = queue_.MakeCommandBuffer(nullptr);
        vk::Texture* result = impl().EncodeSlowShutter(*commands, layer, {a.get(), b.get()}, *own);
        ASSERT_TRUE(result) << impl().lastError;
        Run(*commands);
        ExpectPixels(
            Read(*result),
            [&](size_t i) {
                Rgba r;
                for (size_t k = 0; k < 4; ++k) {
                    float mean = (ra[i][k] + rb[i][k]) / 2;
                    if (k < 3 && c.glow > 0) mean *= 2;
                    r[k] = ro[i][k] * (1 - c.mix) + mean * c.mix;
                }
                return r;
            },
            2e-3f, c.label);
    }
    auto commands = queue_.MakeCommandBuffer(nullptr);
    EXPECT_FALSE(impl().EncodeShutterMix(commands.get(), a.get(), nullptr, b.get(), {}));
    EXPECT_EQ(impl().lastError, "Vulkan could not encode a Slow Shutter mix.");
}

TEST_F(CompositorPassesTest, ThePyramidHalvesSevenTimesDecodingOnlyTheFirstLevel) {
    const int w = 32, h = 16;
    auto source = Picture(w, h, [](int x, int y) {
        return Rgba{static_cast<float>((x * 7 + y * 3) % 11) / 10.0f, y / 15.0f, 0.5f, 1.0f};
    });
    const auto in = Read(*source);
    auto slot = impl().surfaces->AcquireSlot(w, h, 8, &impl().lastError);
    auto* set = impl().surfaces->AcquireEffectSurfaces(*slot, w, h, &impl().lastError);
    ASSERT_TRUE(set);
    MetalLayerConstants constants;
    constants.sourceSize[0] = w;
    constants.sourceSize[1] = h;
    constants.sourceTransfer = 2;  // gamma 2.2, applied once at the first level
    constants.sampleKernel = 1;    // ignored: the pyramid reads plainly
    for (float threshold : {-1.0f, 0.5f}) {
        auto commands = queue_.MakeCommandBuffer(nullptr);
        ASSERT_TRUE(impl().EncodeLookPyramid(commands.get(), set, source.get(), source.get(), constants, true,
                                             threshold))
            << impl().lastError;
        Run(*commands);
        auto decoded = [&](int x, int y) {
            Rgba v = in[static_cast<size_t>(y * w + x)];
            for (size_t k = 0; k < 3; ++k) v[k] = static_cast<float>(std::pow(v[k], 2.2));
            if (threshold >= 0) {
                // The soft-knee highlight extraction keeps the colour of what passes the threshold.
                const double l = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
                const double soft = 0.08;
                double x2 = std::max(l - threshold, 0.0);
                const double ramp = std::clamp(l - threshold + soft, 0.0, 2 * soft);
                x2 = std::max(x2, ramp * ramp / (4 * soft));
                for (size_t k = 0; k < 3; ++k) v[k] = static_cast<float>(v[k] * x2 / std::max(l, 0.0001));
                v[3] = 1;
            }
            return v;
        };
        const auto level1 = Read(*set->levels[0]);
        ASSERT_EQ(level1.size(), static_cast<size_t>(16 * 8));
        ExpectPixels(
            level1,
            [&](size_t i) {
                const int x = static_cast<int>(i % 16) * 2, y = static_cast<int>(i / 16) * 2;
                Rgba r{};
                for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                    const Rgba v = decoded(x + dx, y + dy);
                    for (size_t k = 0; k < 4; ++k) r[k] += v[k] / 4;
                }
                return r;
            },
            3e-3f, threshold < 0 ? "level 1" : "level 1 above the threshold");
        const auto level2 = Read(*set->levels[1]);
        ExpectPixels(
            level2,
            [&](size_t i) {
                const size_t x = i % 8 * 2, y = i / 8 * 2;
                Rgba r{};
                for (auto [dx, dy] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}, {1u, 1u}}) {
                    for (size_t k = 0; k < 4; ++k) r[k] += level1[(y + dy) * 16 + x + dx][k] / 4;
                }
                return r;
            },
            3e-3f, "level 2 is a plain reduction");
        EXPECT_EQ(set->levels[6]->Width(), 1);
    }
    impl().surfaces->ReleaseSlot(*slot);
}

}  // namespace
}  // namespace kvr::gfx

namespace kvr::gfx {
namespace {

using SpecialPassesTest = CompositorPassesTest;

TEST_F(SpecialPassesTest, EachPassCompilesOnFirstUseAndWritesItsInputWhileItsGateIsClosed) {
    using Impl = VideoCompositor::Impl;
    using Encode = bool (Impl::*)(vk::CommandBuffer*, vk::Texture*, vk::Texture*,
                                  const MetalAnalogTvConstants&, int, int);
    struct Case {
        const char* label;
        Encode encode;
    };
    const Case cases[] = {
        {"Analog TV", &Impl::EncodeAnalogTv},       {"Analog Finish", &Impl::EncodeFilmEmulation},
        {"Receiver", &Impl::EncodeReceiver},        {"Chromatic Zoom", &Impl::EncodeChromaticZoom},
        {"Picture Tube", &Impl::EncodePictureTube}, {"Swirl Bokeh", &Impl::EncodeSwirlBokeh},
    };
    const int w = 7, h = 5;
    auto input = Picture(w, h, [](int x, int y) { return Rgba{0.1f * x, 0.2f * y, 0.3f, 0.5f + 0.1f * y}; });
    const auto in = Read(*input);
    MetalAnalogTvConstants carrier;
    carrier.mix = 1;
    carrier.lookParams.fill(50);
    for (const Case& c : cases) {
        auto output = Target(w, h);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        ASSERT_TRUE((impl().*c.encode)(commands.get(), input.get(), output.get(), carrier, w, h))
            << c.label << ": " << impl().lastError;
        Run(*commands);
        ExpectPixels(
            Read(*output), [&](size_t i) { return in[i]; }, 0, c.label);
    }
    EXPECT_TRUE(impl().EnsureAperturePipeline()) << impl().lastError;

    // A zero-sized surface is described and dispatched as 1 x 1.
    auto output = Picture(w, h, [](int, int) { return Rgba{0, 0, 0, 0}; });
    auto commands = queue_.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(impl().EncodeReceiver(commands.get(), input.get(), output.get(), carrier, 0, 0));
    Run(*commands);
    const auto out = Read(*output);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(out[static_cast<size_t>(w)], (Rgba{0, 0, 0, 0}));
}

TEST_F(SpecialPassesTest, FailuresNameThePassAndAreNotRemembered) {
    VideoCompositor bare;
    EXPECT_FALSE(bare.impl().EnsureSwirlBokehPipeline());
    EXPECT_EQ(bare.impl().lastError, "No shared Vulkan device is configured.");

    VideoCompositor::SetSourceFilterForTesting([](std::string s) {
        const std::string name = "void pictureTubePass(";
        const size_t at = s.find(name);
        return at == std::string::npos ? s : s.replace(at, name.size(), "void pictureTubePassRenamed(");
    });
    EXPECT_FALSE(impl().EnsurePictureTubePipeline());
    EXPECT_EQ(impl().lastError,
              "Vulkan could not compile the Picture Tube pass: the program has no function "
              "pictureTubePass");
    VideoCompositor::SetSourceFilterForTesting([](std::string s) { return s + "\nnot a shader;\n"; });
    EXPECT_FALSE(impl().EnsurePictureTubePipeline());
    EXPECT_EQ(impl().lastError.rfind("Vulkan could not compile the Picture Tube pass: ", 0), 0u);
    VideoCompositor::SetSourceFilterForTesting({});
    EXPECT_TRUE(impl().EnsurePictureTubePipeline()) << impl().lastError;

    auto commands = queue_.MakeCommandBuffer(nullptr);
    EXPECT_FALSE(impl().EncodeAnalogTv(commands.get(), nullptr, nullptr, {}, 4, 4));
    EXPECT_EQ(impl().lastError, "Vulkan could not encode the Analog TV pass.");
}

}  // namespace
}  // namespace kvr::gfx

namespace kvr::gfx {
namespace {

using ParticlesTest = CompositorPassesTest;

// Particles that never move: all sit on the emitter at the plate's centre, so their overlap is known.
CompositeEffect StillParticles(int count, int blendMode, float alpha) {
    CompositeEffect e;
    e.kind = kParticleSystemKind;
    e.parameters[kCompositeEffectMixSlot] = 100;
    CompositeParticles& p = e.particles;
    p.particleCount = count;
    p.particleBlendMode = blendMode;
    p.time = 1;
    p.life = 10;
    p.emitterRect = {50, 50, 0, 0};
    p.appearance0 = {0, 40, 0, 100};  // size 40 % of the height, growing to 100 % of itself
    p.appearance1 = {0, 100, 0, 0};   // aspect 100 %
    p.appearance2 = {0, 0, 0, 100};   // opacity 100 %
    for (auto& key : p.colorRamp) key = {0.5f, 0.2f, 0.1f, alpha};
    return e;
}

TEST_F(ParticlesTest, SystemsAreDrawnStatelesslyWithTheirBlendAndLimits) {
    struct Case {
        const char* label;
        CompositeEffect effect;
        Rgba centre;
    };
    auto edited = [](CompositeEffect e, const std::function<void(CompositeParticles&)>& edit) {
        edit(e.particles);
        return e;
    };
    const Case cases[] = {
        {"normal blending covers by alpha", StillParticles(2, 0, 0.5f), {0.375f, 0.15f, 0.075f, 0.75f}},
        {"add sums", StillParticles(2, 12, 0.5f), {0.5f, 0.2f, 0.1f, 1.0f}},
        {"screen sums too", StillParticles(2, 2, 0.5f), {0.5f, 0.2f, 0.1f, 1.0f}},
        {"opacity 0 draws nothing",
         edited(StillParticles(5, 0, 0.5f), [](auto& p) { p.appearance2[3] = 0; }),
         {0, 0, 0, 0}},
        {"one burst is gone once its life is over",
         edited(StillParticles(5, 0, 0.5f),
                [](auto& p) {
                    p.loopMode = 1;
                    p.time = 10.5f;
                }),
         {0, 0, 0, 0}},
        {"one burst starts at age 0",
         edited(StillParticles(1, 0, 0.5f),
                [](auto& p) {
                    p.loopMode = 1;
                    p.time = 0;
                }),
         {0.25f, 0.1f, 0.05f, 0.5f}},
    };
    const int w = 16, h = 10;
    for (const Case& c : cases) {
        CompositeLayer layer;
        layer.sourceWidth = w;
        layer.sourceHeight = h;
        layer.effects = {c.effect};
        EffectPacker packer(nullptr, nullptr, CompositeBlendSpace::Linear);
        std::vector<EffectSegment> segments;
        std::string error;
        ASSERT_TRUE(packer.PackLayer(layer, &segments, nullptr, &error));
        vk::TextureDesc desc{vk::Format::RgbaHalf, w, h};
        desc.usage = vk::kTextureSampled | vk::kTextureStorage | vk::kTextureRenderTarget;
        auto plate = vk::Texture::Create(context_, desc, nullptr);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        ASSERT_TRUE(impl().DrawParticles(*commands, *plate, segments[0]))
            << c.label << ": " << impl().lastError;
        Run(*commands);
        const auto out = Read(*plate);
        const Rgba centre = out[static_cast<size_t>((h / 2) * w + w / 2)];
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(centre[k], c.centre[k], 2e-3f * std::max(1.0f, c.centre[k]))
                << c.label << " channel " << k;
        }
        EXPECT_EQ(out[0], (Rgba{0, 0, 0, 0})) << c.label << ": the corner lies outside every sprite";
    }
    EXPECT_TRUE(impl().particleNormal && impl().particleAdditive);
}

TEST_F(ParticlesTest, AtMost4000AreDrawn) {
    // Small sprites spread over the whole plate, so every drawn particle leaves its own mark.
    auto plateOf = [&](int count) {
        CompositeEffect e = StillParticles(count, 0, 0.5f);
        e.particles.emitterShape = 2;
        e.particles.emitterRect = {50, 50, 100, 100};
        e.particles.appearance0[1] = 2;
        CompositeLayer layer;
        layer.sourceWidth = layer.sourceHeight = 96;
        layer.effects = {e};
        EffectPacker packer(nullptr, nullptr, CompositeBlendSpace::Linear);
        std::vector<EffectSegment> segments;
        std::string error;
        EXPECT_TRUE(packer.PackLayer(layer, &segments, nullptr, &error));
        vk::TextureDesc desc{vk::Format::RgbaHalf, 96, 96};
        desc.usage = vk::kTextureSampled | vk::kTextureStorage | vk::kTextureRenderTarget;
        auto plate = vk::Texture::Create(context_, desc, nullptr);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        EXPECT_TRUE(impl().DrawParticles(*commands, *plate, segments[0])) << impl().lastError;
        Run(*commands);
        return Read(*plate);
    };
    const auto capped = plateOf(4000);
    EXPECT_EQ(plateOf(9000), capped);
    EXPECT_NE(plateOf(3000), capped);
}

}  // namespace
}  // namespace kvr::gfx
