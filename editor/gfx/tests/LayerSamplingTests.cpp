#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "editor/gfx/CompositorConstants.h"
#include "editor/gfx/tests/GfxTesting.h"
#include "testing/HalfFloat.h"

namespace kvr::gfx {
namespace {

namespace vk = vy::gpu::vk;
using kvr::testing::FloatToHalf;
using kvr::testing::HalfToFloat;

// CPU references of the colour functions, in double precision.
constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 32, c1 = 3424.0 / 4096, c2 = 2413.0 / 128,
                 c3 = 2392.0 / 128;
constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073, white = 0.26496256;

double ToLinear(double v, int transfer) {
    v = std::max(v, 0.0);
    switch (transfer) {
        case 3:
            return v;
        case 1:
            return std::pow(v, 2.4);
        case 2:
            return std::pow(v, 2.2);
        case 4: {
            const double p = std::pow(std::min(v, 1.0), 1 / m2);
            return 100 * std::pow(std::max((p - c1) / std::max(c2 - c3 * p, 1e-6), 0.0), 1 / m1);
        }
        case 5:
            v = std::min(v, 1.0);
            return (v < 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12) / white;
        default:
            return v < 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
}

double ToDisplay(double v, int transfer) {
    v = std::max(v, 0.0);
    switch (transfer) {
        case 3:
            return v;
        case 1:
            return std::pow(v, 1 / 2.4);
        case 2:
            return std::pow(v, 1 / 2.2);
        case 4: {
            const double p = std::pow(v / 100, m1);
            return std::pow((c1 + c2 * p) / (1 + c3 * p), m2);
        }
        case 5: {
            const double s = v * white;
            return s < 1.0 / 12 ? std::sqrt(3 * s) : a * std::log(std::max(12 * s - b, 1e-6)) + c;
        }
        default:
            return v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    }
}

using Rgb = std::array<double, 3>;
using Rgba = std::array<double, 4>;

constexpr double kInto[4][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0.939542, 0.050181, 0.010277, 0.017772, 0.965793, 0.016435, -0.001622, -0.004370, 1.005991},
    {1.660491, -0.587641, -0.072850, -0.124550, 1.132900, -0.008350, -0.018151, -0.100579, 1.118730},
    {1.224940, -0.224940, 0.000000, -0.042056, 1.042056, 0.000000, -0.019637, -0.078636, 1.098273}};
constexpr double kOutOf[4][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {1.065379, -0.055401, -0.009978, -0.019633, 1.036363, -0.016730, 0.001632, 0.004412, 0.993956},
    {0.627404, 0.329283, 0.043313, 0.069097, 0.919540, 0.011362, 0.016391, 0.088013, 0.895595},
    {0.822462, 0.177538, 0.000000, 0.033194, 0.966806, 0.000000, 0.017083, 0.072397, 0.910520}};

Rgb Multiply(const double (&m)[9], const Rgb& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Rgba Decode(Rgba value, const MetalLayerConstants& c) {
    if (c.ignoreSourceAlpha) value[3] = 1;
    const double alpha = std::clamp(value[3], 0.0, 1.0);
    Rgb straight{value[0], value[1], value[2]};
    if (c.sourcePremultiplied && alpha > 0.00001) {
        for (double& s : straight) s /= alpha;
    }
    if (c.sourceTransfer == 3) return {straight[0] * alpha, straight[1] * alpha, straight[2] * alpha, alpha};
    Rgb linear;
    for (int k = 0; k < 3; ++k)
        linear[k] = ToLinear(std::clamp(straight[k], 0.0, 1.0), static_cast<int>(c.sourceTransfer));
    linear = Multiply(kInto[c.sourcePrimaries], linear);
    return {std::max(linear[0], 0.0) * alpha, std::max(linear[1], 0.0) * alpha,
            std::max(linear[2], 0.0) * alpha, alpha};
}

// A picture of half floats, with texel access for the references.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> texels;
    Rgba At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return texels[static_cast<size_t>(y * width + x)];
    }
    std::vector<uint8_t> Halves() const {
        std::vector<uint8_t> bytes(texels.size() * 8);
        for (size_t i = 0; i < texels.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                const uint16_t h = FloatToHalf(static_cast<float>(texels[i][static_cast<size_t>(k)]));
                std::memcpy(&bytes[i * 8 + static_cast<size_t>(k) * 2], &h, 2);
            }
        }
        return bytes;
    }
};

Picture MakePicture(int w, int h, std::function<Rgba(int, int)> f) {
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba v = f(x, y);
            // The texture holds half floats, so the reference reads what the GPU reads.
            for (double& c : v) c = HalfToFloat(FloatToHalf(static_cast<float>(c)));
            p.texels.push_back(v);
        }
    }
    return p;
}

double CatmullRom(double d) {
    d = std::fabs(d);
    if (d < 1) return 1.5 * d * d * d - 2.5 * d * d + 1;
    if (d < 2) return -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2;
    return 0;
}

double Lanczos3(double d) {
    d = std::fabs(d);
    if (d < 0.00001) return 1;
    if (d >= 3) return 0;
    const double pi = 3.14159265358979;
    return (std::sin(pi * d) / (pi * d)) * (std::sin(pi * d / 3) / (pi * d / 3));
}

Rgba Filter(const Picture& p, double u, double v, int radius, double (*weight)(double)) {
    const double px = u * p.width - 0.5, py = v * p.height - 0.5;
    const int bx = static_cast<int>(std::floor(px)), by = static_cast<int>(std::floor(py));
    Rgba sum{};
    double total = 0;
    for (int y = by - radius + 1; y <= by + radius; ++y) {
        for (int x = bx - radius + 1; x <= bx + radius; ++x) {
            const double w = weight(x - px) * weight(y - py);
            const Rgba t = p.At(x, y);
            for (size_t k = 0; k < 4; ++k) sum[k] += t[k] * w;
            total += w;
        }
    }
    if (weight == Lanczos3) {
        for (double& s : sum) s /= std::max(total, 0.00001);
    }
    return sum;
}

constexpr const char* kProbes = R"(
layout(std430, binding = 5) readonly buffer KvrProbeIn {
    float probeInput[];
};
void probeTransfers() {
    uint i = gl_GlobalInvocationID.x;
    if (gl_GlobalInvocationID.y != 0u || i >= kvrPush.words[0]) return;
    putF(8u * i, toLinearChannel(probeInput[i], kvrPush.words[1]));
    putF(8u * i + 4u, toDisplayChannel(probeInput[i], kvrPush.words[1]));
}
void probePrimaries() {
    uint i = gl_GlobalInvocationID.x;
    if (gl_GlobalInvocationID.y != 0u || i >= kvrPush.words[0]) return;
    vec3 v = vec3(probeInput[3u * i], probeInput[3u * i + 1u], probeInput[3u * i + 2u]);
    vec3 a = toWorkingPrimaries(v, kvrPush.words[1]);
    vec3 b = fromWorkingPrimaries(v, kvrPush.words[1]);
    putF(24u * i, a.x); putF(24u * i + 4u, a.y); putF(24u * i + 8u, a.z);
    putF(24u * i + 12u, b.x); putF(24u * i + 16u, b.y); putF(24u * i + 20u, b.z);
}
void probeLayerRead() {
    uint i = gl_GlobalInvocationID.x;
    if (gl_GlobalInvocationID.y != 0u || i >= kvrPush.words[0]) return;
    vec2 uv = vec2(probeInput[2u * i], probeInput[2u * i + 1u]);
    putF4(16u * i, readLayerLinear(kvrTexture0, kvrTexture1, uv, kvrLayer, kvrPush.words[1] != 0u));
}
)";

class LayerSamplingTest : public testing::ProgramProbeTest {
protected:
    std::vector<float> RunVector(const char* entry, const std::vector<float>& input, uint32_t count,
                                 uint32_t code, size_t outputWords) {
        auto pipeline = Kernel(kProbes, entry);
        if (!pipeline) return {};
        auto out = OutputBuffer(outputWords);
        auto in = vk::Buffer::Create(context_, static_cast<int64_t>(input.size() * 4), nullptr);
        std::memcpy(in->Data(), input.data(), input.size() * 4);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        {
            vk::ComputeEncoder encoder = commands->BeginCompute(*pipeline);
            encoder.SetBuffer(5, *in);
            encoder.SetBuffer(6, *out);
            const uint32_t push[2] = {count, code};
            encoder.SetPushConstants(push, sizeof push);
            encoder.Dispatch(static_cast<int>(count), 1);
        }
        Finish(*commands);
        std::vector<float> values(outputWords);
        std::memcpy(values.data(), out->Data(), outputWords * 4);
        return values;
    }
};

void ExpectClose(double gpu, double cpu, double relative, const std::string& what) {
    EXPECT_NEAR(gpu, cpu, relative * std::max(1.0, std::fabs(cpu))) << what;
}

TEST_F(LayerSamplingTest, TransferCurvesMatchTheirReferencesBothWays) {
    const std::vector<float> values = {-0.1f, 0.0f, 0.001f, 0.003f, 0.02f, 0.04045f, 0.2f,
                                       0.5f,  0.8f, 1.0f,   1.5f,   7.0f,  50.0f,    100.0f};
    for (int transfer : {0, 1, 2, 3, 4, 5, 9}) {
        const auto out = RunVector("probeTransfers", values, static_cast<uint32_t>(values.size()),
                                   static_cast<uint32_t>(transfer), values.size() * 2);
        ASSERT_EQ(out.size(), values.size() * 2);
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string what =
                "transfer " + std::to_string(transfer) + " at " + std::to_string(values[i]);
            ExpectClose(out[2 * i], ToLinear(values[i], transfer), 1e-3, what + " to linear");
            ExpectClose(out[2 * i + 1], ToDisplay(values[i], transfer), 1e-3, what + " to display");
        }
    }
}

TEST_F(LayerSamplingTest, PrimariesConvertIntoAndOutOfTheWorkingSpace) {
    const std::vector<float> colours = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.2f, 0.5f, 0.9f, 1, 1, 1};
    for (int primaries : {0, 1, 2, 3, 7}) {
        const auto out = RunVector("probePrimaries", colours, 5, static_cast<uint32_t>(primaries), 30);
        const int table = primaries > 3 ? 0 : primaries;
        for (size_t i = 0; i < 5; ++i) {
            const Rgb v{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
            const Rgb into = Multiply(kInto[table], v), outOf = Multiply(kOutOf[table], v);
            for (size_t k = 0; k < 3; ++k) {
                ExpectClose(out[6 * i + k], into[k], 1e-5, "into, primaries " + std::to_string(primaries));
                ExpectClose(out[6 * i + 3 + k], outOf[k], 1e-5,
                            "out of, primaries " + std::to_string(primaries));
            }
        }
    }
}

TEST_F(LayerSamplingTest, LayersAreReadIntoPremultipliedLinearLight) {
    const Picture smooth = MakePicture(9, 7, [](int x, int y) {
        return Rgba{0.1 + 0.09 * x, 0.8 - 0.1 * y, 0.5 + 0.3 * std::sin(x + y), 0.4 + 0.08 * y};
    });
    const Picture lines = MakePicture(6, 8, [](int, int y) {
        const double v = y % 2 ? 1.0 : 0.0;
        return Rgba{v, v, v, 1};
    });
    const Picture bright = MakePicture(3, 3, [](int, int) { return Rgba{2.5, 1.7, 0.25, 1}; });
    const Picture other = MakePicture(9, 7, [](int x, int) { return Rgba{0.05 * x, 0.3, 0.9, 1}; });
    const Picture faint = MakePicture(2, 2, [](int, int) { return Rgba{0.6, 0.3, 0.2, 0.000001}; });
    const Picture hidden = MakePicture(2, 2, [](int, int) { return Rgba{0.6, 0.3, 0.2, 0.0}; });
    // Mip levels of constant colours: level k holds 0.2 k.
    const Picture mip0 = MakePicture(16, 16, [](int, int) { return Rgba{0, 0, 0, 1}; });

    struct Case {
        const char* label;
        const Picture* picture;
        std::function<void(MetalLayerConstants&)> constants;
        std::vector<std::array<float, 2>> uvs;
        std::function<Rgba(float, float)> expected;
        double tolerance = 1e-3;
        bool transparentOutside = true;
        const Picture* neighbour = nullptr;
        bool mipmapped = false;
    };
    const MetalLayerConstants base;
    auto centres = [](const Picture& p) {
        std::vector<std::array<float, 2>> uvs;
        for (int y = 0; y < p.height; y += 2) {
            for (int x = 0; x < p.width; x += 2) {
                uvs.push_back(
                    {(x + 0.5f) / static_cast<float>(p.width), (y + 0.5f) / static_cast<float>(p.height)});
            }
        }
        return uvs;
    };
    auto decodedTexel = [](const Picture& p, MetalLayerConstants c) {
        return [&p, c](float u, float v) {
            return Decode(p.At(static_cast<int>(u * p.width), static_cast<int>(v * p.height)), c);
        };
    };
    auto with = [&](std::function<void(MetalLayerConstants&)> edit) {
        MetalLayerConstants c = base;
        edit(c);
        return c;
    };
    std::vector<Case> cases;
    for (uint32_t transfer : {0u, 1u, 4u, 5u}) {
        for (uint32_t primaries : {1u, 2u, 3u}) {
            auto edit = [=](MetalLayerConstants& c) {
                c.sourceTransfer = transfer;
                c.sourcePrimaries = primaries;
            };
            cases.push_back(
                {"encoded texel centres", &smooth, edit, centres(smooth), decodedTexel(smooth, with(edit))});
        }
    }
    {
        auto edit = [](MetalLayerConstants& c) {
            c.sourcePremultiplied = 1;
            c.sourceTransfer = 2;
        };
        cases.push_back({"premultiplied", &smooth, edit, centres(smooth), decodedTexel(smooth, with(edit))});
    }
    cases.push_back({"linear keeps values above 1",
                     &bright,
                     [](MetalLayerConstants& c) { c.sourceTransfer = 3; },
                     {{0.5f, 0.5f}},
                     [](float, float) {
                         return Rgba{2.5, 1.7, 0.25, 1};
                     }});
    cases.push_back({"other transfers clamp first",
                     &bright,
                     [](MetalLayerConstants&) {},
                     {{0.5f, 0.5f}},
                     [](float, float) {
                         return Rgba{1, 1, ToLinear(0.25, 0), 1};
                     }});
    cases.push_back({"ignored alpha is opaque straight colour",
                     &hidden,
                     [](MetalLayerConstants& c) { c.ignoreSourceAlpha = 1; },
                     {{0.25f, 0.25f}},
                     [](float, float) {
                         return Rgba{ToLinear(0.6, 0), ToLinear(0.3, 0), ToLinear(0.2, 0), 1};
                     }});
    cases.push_back({"near-zero premultiplied alpha is taken as straight",
                     &faint,
                     [](MetalLayerConstants& c) { c.sourcePremultiplied = 1; },
                     {{0.25f, 0.25f}},
                     [&faint, &base](float, float) {
                         MetalLayerConstants c = base;
                         c.sourcePremultiplied = 1;
                         return Decode(faint.At(0, 0), c);
                     }});
    cases.push_back({"top field first reads even lines only",
                     &lines,
                     [](MetalLayerConstants& c) { c.sourceFieldOrder = 1; },
                     {{0.1f, 0.05f}, {0.5f, 0.31f}, {0.7f, 0.5f}, {0.9f, 0.77f}, {0.3f, 0.99f}},
                     [](float, float) {
                         return Rgba{0, 0, 0, 1};
                     }});
    cases.push_back({"bottom field first reads odd lines only",
                     &lines,
                     [](MetalLayerConstants& c) { c.sourceFieldOrder = 2; },
                     {{0.1f, 0.05f}, {0.5f, 0.31f}, {0.7f, 0.5f}, {0.3f, 0.99f}},
                     [](float, float) {
                         return Rgba{1, 1, 1, 1};
                     }});
    cases.push_back({"nearest takes the texel containing uv",
                     &smooth,
                     [](MetalLayerConstants& c) {
                         c.sampleKernel = 3;
                         c.sourceTransfer = 3;
                     },
                     {{0.01f, 0.02f}, {0.49f, 0.51f}, {0.93f, 0.99f}},
                     decodedTexel(smooth, with([](MetalLayerConstants& c) { c.sourceTransfer = 3; }))});
    {
        std::vector<std::array<float, 2>> uvs = {{0.13f, 0.21f}, {0.5f, 0.5f}, {0.71f, 0.37f}, {0.9f, 0.88f}};
        const MetalLayerConstants linear = with([](MetalLayerConstants& c) { c.sourceTransfer = 3; });
        cases.push_back({"Catmull-Rom", &smooth,
                         [](MetalLayerConstants& c) {
                             c.sampleKernel = 1;
                             c.sourceTransfer = 3;
                         },
                         uvs,
                         [&smooth, linear](float u, float v) {
                             return Decode(Filter(smooth, u, v, 2, CatmullRom), linear);
                         },
                         1.0 / 255});
        cases.push_back({"windowed sinc", &smooth,
                         [](MetalLayerConstants& c) {
                             c.sampleKernel = 2;
                             c.sourceTransfer = 3;
                         },
                         uvs,
                         [&smooth, linear](float u, float v) {
                             return Decode(Filter(smooth, u, v, 3, Lanczos3), linear);
                         }});
    }
    cases.push_back({"transparent outside",
                     &smooth,
                     [](MetalLayerConstants& c) { c.sourceTransfer = 3; },
                     {{1.2f, 0.5f}, {0.5f, -0.1f}},
                     [](float, float) {
                         return Rgba{0, 0, 0, 0};
                     }});
    cases.push_back({"edges clamp otherwise",
                     &smooth,
                     [](MetalLayerConstants& c) { c.sourceTransfer = 3; },
                     {{1.5f, 0.5f / 7}},
                     [&smooth, &base](float, float) {
                         MetalLayerConstants c = base;
                         c.sourceTransfer = 3;
                         return Decode(smooth.At(8, 0), c);
                     },
                     1e-3,
                     false});
    cases.push_back({"a solid answers with its colour",
                     &smooth,
                     [](MetalLayerConstants& c) {
                         c.solidLayer = 1;
                         c.sourcePrimaries = 2;
                         const float colour[4] = {0.5f, 0.25f, 1.5f, 0.5f};
                         std::memcpy(c.solidColor, colour, sizeof colour);
                     },
                     {{0.3f, 0.3f}, {3.0f, -1.0f}},
                     [](float, float) {
                         Rgb l = Multiply(kInto[2], {ToLinear(0.5, 0), ToLinear(0.25, 0), ToLinear(1.0, 0)});
                         return Rgba{std::max(l[0], 0.0) * 0.5, std::max(l[1], 0.0) * 0.5,
                                     std::max(l[2], 0.0) * 0.5, 0.5};
                     }});
    cases.push_back({"frame blending mixes the decoded neighbour", &smooth,
                     [](MetalLayerConstants& c) {
                         c.frameBlend = 1;
                         c.frameBlendWeight = 0.25f;
                     },
                     centres(smooth),
                     [&smooth, &other, &base](float u, float v) {
                         const int x = static_cast<int>(u * 9), y = static_cast<int>(v * 7);
                         const Rgba a = Decode(smooth.At(x, y), base), b = Decode(other.At(x, y), base);
                         Rgba m;
                         for (size_t k = 0; k < 4; ++k) m[k] = a[k] * 0.75 + b[k] * 0.25;
                         return m;
                     },
                     1e-3, true, &other});
    for (float minify : {1.0f, 4.0f, 9.0f}) {
        cases.push_back({"mip level by minification",
                         &mip0,
                         [minify](MetalLayerConstants& c) {
                             c.sourceTransfer = 3;
                             c.inverseScale[0] = minify;
                             c.inverseScale[1] = 1.0f;
                         },
                         {{0.4f, 0.6f}},
                         [minify](float, float) {
                             const double level =
                                 std::clamp(std::log2(static_cast<double>(minify)), 0.0, 4.0);
                             return Rgba{0.2 * level, 0, 0, 1};
                         },
                         2e-3,
                         true,
                         nullptr,
                         true});
    }
    cases.push_back({"no mips means level 0",
                     &mip0,
                     [](MetalLayerConstants& c) {
                         c.sourceTransfer = 3;
                         c.inverseScale[0] = c.inverseScale[1] = 4.0f;
                     },
                     {{0.4f, 0.6f}},
                     [](float, float) {
                         return Rgba{0, 0, 0, 1};
                     }});

    auto pipeline = Kernel(kProbes, "probeLayerRead");
    ASSERT_TRUE(pipeline);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::vector<uint8_t>> levels = {c.picture->Halves()};
        if (c.mipmapped) {
            for (int k = 1, size = 8; size >= 1; ++k, size /= 2) {
                const double value = 0.2 * k;
                levels.push_back(MakePicture(size, size, [value](int, int) {
                                     return Rgba{value, 0, 0, 1};
                                 }).Halves());
            }
        }
        auto texture = Upload(vk::Format::RgbaHalf, c.picture->width, c.picture->height, levels);
        auto neighbour = c.neighbour ? Upload(vk::Format::RgbaHalf, c.neighbour->width, c.neighbour->height,
                                              {c.neighbour->Halves()})
                                     : texture;
        MetalLayerConstants constants = base;
        constants.sourceSize[0] = static_cast<uint32_t>(c.picture->width);
        constants.sourceSize[1] = static_cast<uint32_t>(c.picture->height);
        c.constants(constants);
        std::vector<float> uvs;
        for (const auto& uv : c.uvs) uvs.insert(uvs.end(), uv.begin(), uv.end());
        auto in = vk::Buffer::Create(context_, static_cast<int64_t>(uvs.size() * 4), nullptr);
        std::memcpy(in->Data(), uvs.data(), uvs.size() * 4);
        auto out = OutputBuffer(c.uvs.size() * 4);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        {
            vk::ComputeEncoder encoder = commands->BeginCompute(*pipeline);
            encoder.SetTexture(0, *texture);
            encoder.SetTexture(1, *neighbour);
            encoder.SetBytes(1, &constants, sizeof constants);
            encoder.SetBuffer(5, *in);
            encoder.SetBuffer(6, *out);
            const uint32_t push[2] = {static_cast<uint32_t>(c.uvs.size()), c.transparentOutside ? 1u : 0u};
            encoder.SetPushConstants(push, sizeof push);
            encoder.Dispatch(static_cast<int>(c.uvs.size()), 1);
        }
        Finish(*commands);
        std::vector<float> got(c.uvs.size() * 4);
        std::memcpy(got.data(), out->Data(), got.size() * 4);
        for (size_t i = 0; i < c.uvs.size(); ++i) {
            const Rgba want = c.expected(c.uvs[i][0], c.uvs[i][1]);
            for (size_t k = 0; k < 4; ++k) {
                ExpectClose(got[4 * i + k], want[k], c.tolerance,
                            "uv " + std::to_string(i) + " channel " + std::to_string(k));
            }
        }
    }
}

// Runs the program's present kernel from a half-float working picture into an output of each depth.
TEST_F(LayerSamplingTest, PresentEncodesStraightDisplayValuesWithDitherByDepth) {
    const Picture working = MakePicture(7, 5, [](int x, int y) {
        if (x == 0 && y == 0) return Rgba{0.3, 0.2, 0.1, 0.0};  // fully transparent
        const double a = 0.2 + 0.1 * y;
        return Rgba{0.05 * x * a, 0.6 * a, (0.1 + 0.12 * x) * a, a};
    });
    struct Case {
        vk::Format format;
        int depth;
        int transfer;
        int primaries;
        double tolerance;  // in output units: rounding plus a dither of up to one step
    };
    const Case cases[] = {
        {vk::Format::Bgra8, 8, 0, 0, 2.0 / 255},     {vk::Format::Bgra8, 8, 1, 3, 2.0 / 255},
        {vk::Format::Rgb10A2, 10, 4, 2, 2.0 / 1023}, {vk::Format::RgbaHalf, 16, 5, 1, 1e-3},
        {vk::Format::RgbaHalf, 16, 0, 0, 1e-3},
    };
    auto pipeline = Kernel("", "presentComposite");
    ASSERT_TRUE(pipeline);
    auto source = Upload(vk::Format::RgbaHalf, 7, 5, {working.Halves()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth * 100 + c.transfer * 10 + c.primaries);
        auto output = vk::Texture::Create(context_, {c.format, 7, 5}, nullptr);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        {
            vk::ComputeEncoder encoder = commands->BeginCompute(*pipeline);
            encoder.SetTexture(0, *source);
            encoder.SetStorageTexture(0, *output);
            PresentConstants present;
            present.outputSize[0] = 7;
            present.outputSize[1] = 5;
            present.outputTransfer = static_cast<uint32_t>(c.transfer);
            present.outputPrimaries = static_cast<uint32_t>(c.primaries);
            present.ditherSeed = 0.731f;
            present.ditherScale = c.depth == 8 ? 1.0f / 255 : c.depth == 10 ? 1.0f / 1023 : 0.0f;
            encoder.SetPushConstants(&present, sizeof present);
            encoder.Dispatch(7, 5);
        }
        auto read = commands->ReadBack(*output, 0, nullptr);
        Finish(*commands);
        const auto* bytes = static_cast<const uint8_t*>(read->Data());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const size_t i = static_cast<size_t>(y * 7 + x);
                Rgba got;
                if (c.depth == 8) {
                    got = {bytes[i * 4 + 2] / 255.0, bytes[i * 4 + 1] / 255.0, bytes[i * 4] / 255.0,
                           bytes[i * 4 + 3] / 255.0};
                } else if (c.depth == 10) {
                    uint32_t w;
                    std::memcpy(&w, bytes + i * 4, 4);
                    got = {(w & 1023) / 1023.0, ((w >> 10) & 1023) / 1023.0, ((w >> 20) & 1023) / 1023.0,
                           (w >> 30) / 3.0};
                } else {
                    uint16_t h[4];
                    std::memcpy(h, bytes + i * 8, 8);
                    got = {HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2]), HalfToFloat(h[3])};
                }
                const Rgba w = working.At(x, y);
                const double alpha = std::clamp(w[3], 0.0, 1.0);
                Rgb straight{w[0], w[1], w[2]};
                if (w[3] > 0.00001) {
                    for (double& s : straight) s /= w[3];
                }
                const Rgb out = Multiply(kOutOf[c.primaries], straight);
                for (size_t k = 0; k < 3; ++k) {
                    const double display = std::clamp(ToDisplay(out[k], c.transfer), 0.0, 1.0);
                    if (alpha == 0) {
                        EXPECT_EQ(got[k], 0.0) << "a transparent pixel stays black whatever the dither";
                    } else {
                        ExpectClose(got[k], display * alpha, c.tolerance + 1e-3 * display,
                                    "pixel " + std::to_string(x) + "," + std::to_string(y));
                    }
                }
                // The 10-bit output keeps two bits of alpha.
                ExpectClose(got[3], alpha,
                            c.depth == 8    ? 1.0 / 255
                            : c.depth == 10 ? 1.0 / 6
                                            : 1e-3,
                            "alpha");
            }
        }
    }
}

}  // namespace
}  // namespace kvr::gfx
