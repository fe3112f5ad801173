#include "editor/gfx/FilmTexture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "editor/gfx/VideoCompositorImpl.h"
#include "editor/gfx/tests/GfxTesting.h"

namespace kvr::gfx {
namespace {

constexpr int kSize = kFilmTextureSize;

double Channel(const std::vector<uint8_t>& bgra, int x, int y, int c) {
    return bgra[static_cast<size_t>((((y + kSize) % kSize) * kSize + (x + kSize) % kSize) * 4 + c)];
}

// Mean, spread, the correlation of texels d apart horizontally, and how the pairs across the wrap
// correlate compared with the least correlated column pair inside the picture.
struct Stats {
    double mean, spread, lag1, lag4, seam, weakestInside;
};

Stats Measure(const std::vector<uint8_t>& bgra, int c) {
    double sum = 0, square = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) sum += Channel(bgra, x, y, c);
    }
    const double mean = sum / (kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) square += std::pow(Channel(bgra, x, y, c) - mean, 2);
    }
    const double variance = square / (kSize * kSize);
    auto correlation = [&](int d, int fromX, int toX) {
        double s = 0;
        int n = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = fromX; x < toX; ++x, ++n) {
                s += (Channel(bgra, x, y, c) - mean) * (Channel(bgra, x + d, y, c) - mean);
            }
        }
        return s / n / variance;
    };
    double weakest = 1;
    for (int x = 0; x + 1 < kSize; ++x) weakest = std::min(weakest, correlation(1, x, x + 1));
    return {mean,
            std::sqrt(variance),
            correlation(1, 0, kSize - 1),
            correlation(4, 0, kSize - 4),
            correlation(1, kSize - 1, kSize),
            weakest};
}

TEST(FilmTexture, ChannelsHaveTheirGrainAndTileSeamlessly) {
    const auto& bgra = FilmTextureBgra();
    ASSERT_EQ(bgra.size(), 262144u);
    struct Case {
        const char* label;
        int channel;
        double spread, lag1, lag4;
    };
    for (const Case& c :
         {Case{"red", 2, 38, 0.37, 0.0}, Case{"green", 1, 38, 0.37, 0.0}, Case{"blue", 0, 37, 0.82, 0.36}}) {
        const Stats s = Measure(bgra, c.channel);
        EXPECT_NEAR(s.mean, 127.5, 1.0) << c.label;
        EXPECT_NEAR(s.spread, c.spread, 1.0) << c.label;
        EXPECT_NEAR(s.lag1, c.lag1, 0.04) << c.label;
        EXPECT_NEAR(s.lag4, c.lag4, 0.04) << c.label;
        // Across the right edge to the left one, texels correlate as neighbours do: no seam.
        EXPECT_GE(s.seam, s.weakestInside) << c.label;
        EXPECT_GT(s.seam, c.lag1 / 2) << c.label;
    }
    // Red and green are independent grains.
    double cross = 0;
    const Stats r = Measure(bgra, 2), g = Measure(bgra, 1);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            cross += (Channel(bgra, x, y, 2) - r.mean) * (Channel(bgra, x, y, 1) - g.mean);
    }
    EXPECT_NEAR(cross / (kSize * kSize) / (r.spread * g.spread), 0.0, 0.03);
}

TEST(FilmTexture, AlphaHoldsSixVerticalScratches) {
    const auto& bgra = FilmTextureBgra();
    // Scratched columns, grouped into runs of neighbouring columns.
    std::vector<int> marked;
    for (int x = 0; x < kSize; ++x) {
        int lit = 0, peak = 0;
        for (int y = 0; y < kSize; ++y) {
            const int a = static_cast<int>(Channel(bgra, x, y, 3));
            lit += a > 0;
            peak = std::max(peak, a);
        }
        if (lit > 0) {
            EXPECT_GE(lit, 110) << "column " << x;
            EXPECT_LE(lit, 220) << "column " << x;
            EXPECT_LE(peak, 190) << "column " << x;
            marked.push_back(x);
        }
    }
    int runs = 0;
    size_t start = 0;
    for (size_t i = 0; i <= marked.size(); ++i) {
        if (i == marked.size() || (i > start && marked[i] != marked[i - 1] + 1)) {
            const size_t width = i - start;
            EXPECT_TRUE(width == 4 || width == 5)
                << "scratch at " << marked[start] << " is " << width << " wide";
            ++runs;
            start = i;
        }
    }
    EXPECT_EQ(runs, 6);
}

using FilmUploadTest = testing::CompositorTest;

TEST_F(FilmUploadTest, TheFilmIsUploadedOnceWhenAnEffectReadsIt) {
    struct Case {
        const char* label;
        uint32_t kind;
        float variant;
        bool reads;
    };
    VideoCompositor::Impl& impl = compositor_.impl();
    for (const Case& c :
         {Case{"a colour effect", 2, 0, false}, Case{"an overlay of variant 2", kOverlayKind, 2, false},
          Case{"an overlay of variant 4", kOverlayKind, 4, true}, Case{"tape", kTapeKind, 1, true}}) {
        CompositeRequest request;
        request.width = request.height = 4;
        request.layers.resize(1);
        request.layers[0].opacity = 0;
        CompositeEffect e;
        e.kind = c.kind;
        e.parameters[0] = c.variant;
        request.layers[0].effects = {e};
        const void* before = impl.film.get();
        ASSERT_TRUE(compositor_.Composite(request, true)) << c.label << ": " << compositor_.LastError();
        EXPECT_EQ(impl.film != nullptr, c.reads || before != nullptr) << c.label;
        if (before) {
            EXPECT_EQ(impl.film.get(), before) << c.label << " uploads once";
        }
    }
}

}  // namespace
}  // namespace kvr::gfx
