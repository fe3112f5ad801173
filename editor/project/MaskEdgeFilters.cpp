#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "editor/project/MaskRaster.h"
#include "editor/project/MaskRasterDetail.h"
#include "framework/platform/WorkerPool.h"

namespace kvr::project {

namespace {

constexpr std::int64_t kParallelPixels = 131'072;
constexpr unsigned kParallelHardwareThreads = 4;
constexpr unsigned kMaxPoolThreads = 16;
constexpr int kDistanceBlock = 32;
constexpr int kBlurBlock = 64;
constexpr float kNoSeed = 1e20f;

std::atomic<bool> gMaskRasterThreadsEnabled{true};

unsigned HardwareThreads() {
    return std::thread::hardware_concurrency();
}

// Its own pool rather than the interactive one: masks of a frame may use half the machine.
vy::platform::WorkerPool& MaskPool() {
    static vy::platform::WorkerPool pool([] {
        const unsigned hardware = HardwareThreads();
        return hardware < kParallelHardwareThreads ? 1u : std::min(hardware / 2, kMaxPoolThreads);
    }());
    return pool;
}

bool Cancelled(const MaskCancel& cancelled) {
    return cancelled && cancelled();
}

// Per thread, grown to the longest line seen and freed at thread exit.
struct Scratch {
    std::vector<float> in;
    std::vector<float> out;
    std::vector<int> vertices;
    std::vector<double> boundaries;

    void Grow(std::size_t length, std::size_t lines) {
        if (in.size() < length * lines) in.resize(length * lines);
        if (out.size() < length * lines) out.resize(length * lines);
        if (vertices.size() < length) vertices.resize(length);
        if (boundaries.size() < length + 1) boundaries.resize(length + 1);
    }
};

Scratch& DistanceScratch() {
    thread_local Scratch scratch;
    return scratch;
}

double Profile(double t, MaskFalloff falloff) {
    switch (falloff) {
        case MaskFalloff::Smooth:
            return t * t * (3 - 2 * t);
        case MaskFalloff::EaseIn:
            return t * t;
        case MaskFalloff::EaseOut:
            return 1 - (1 - t) * (1 - t);
        default:
            return t;
    }
}

// Half away from zero, then within 0..2 * length.
int BlurRadius(double blur, int length, int frameLength) {
    return detail::ClampToInt(std::round(blur * length / frameLength * 0.5), 0, 2 * length);
}

// A running window of 2r + 1 samples; samples beyond the line count as 0.
void BlurLine(const float* in, float* out, int length, int stride, int radius) {
    const double divisor = 2.0 * radius + 1;
    double sum = 0;
    for (int i = 0; i <= std::min(length - 1, radius); ++i)
        sum += in[static_cast<std::ptrdiff_t>(i) * stride];
    for (int x = 0; x < length; ++x) {
        out[static_cast<std::ptrdiff_t>(x) * stride] = static_cast<float>(sum / divisor);
        if (x - radius >= 0) sum -= in[static_cast<std::ptrdiff_t>(x - radius) * stride];
        if (x + radius + 1 < length) sum += in[static_cast<std::ptrdiff_t>(x + radius + 1) * stride];
    }
}

}  // namespace

void SetMaskRasterThreadsEnabledForTesting(bool enabled) {
    gMaskRasterThreadsEnabled.store(enabled);
}

bool ForRows(int firstRow, int rowCount, std::int64_t workPixels, const MaskCancel& cancelled,
             const std::function<void(int row)>& rowFunction) {
    if (rowCount <= 0) return true;
    if (Cancelled(cancelled)) return false;
    if (!gMaskRasterThreadsEnabled.load() || rowCount == 1 || workPixels < kParallelPixels ||
        HardwareThreads() < kParallelHardwareThreads) {
        for (int row = firstRow; row < firstRow + rowCount; ++row) {
            if (Cancelled(cancelled)) return false;
            rowFunction(row);
        }
        return true;
    }
    std::atomic<bool> stop{false};
    MaskPool().ForRange(static_cast<unsigned>(rowCount), 1, [&](unsigned begin, unsigned end) {
        for (unsigned i = begin; i < end; ++i) {
            if (stop.load(std::memory_order_relaxed)) return;
            if (Cancelled(cancelled)) {
                stop.store(true, std::memory_order_relaxed);
                return;
            }
            rowFunction(firstRow + static_cast<int>(i));
        }
    });
    return !stop.load();
}

void DistanceLine(const float* in, float* out, int length, double spacing, int* vertices,
                  double* boundaries) {
    if (length <= 0) return;
    const double h2 = spacing * spacing;
    const auto lifted = [&](int p) { return static_cast<double>(in[p]) + h2 * p * p; };
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    int k = 0;
    vertices[0] = 0;
    boundaries[0] = -kInfinity;
    boundaries[1] = kInfinity;
    for (int q = 1; q < length; ++q) {
        double s = (lifted(q) - lifted(vertices[k])) / (2 * h2 * (q - vertices[k]));
        while (k > 0 && s <= boundaries[k]) {
            --k;
            s = (lifted(q) - lifted(vertices[k])) / (2 * h2 * (q - vertices[k]));
        }
        ++k;
        vertices[k] = q;
        boundaries[k] = s;
        boundaries[k + 1] = kInfinity;
    }
    k = 0;
    for (int q = 0; q < length; ++q) {
        while (boundaries[k + 1] < q) ++k;
        const double offset = q - vertices[k];
        out[q] = static_cast<float>(h2 * offset * offset + in[vertices[k]]);
    }
}

bool DistanceField(const std::vector<float>& coverage, int width, int height, double sx, double sy,
                   bool inside, std::vector<float>* out, const MaskCancel& cancelled) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t pixels = w * static_cast<std::size_t>(std::max(height, 0));
    if (coverage.size() < pixels) {
        out->assign(pixels, kNoSeed);  // no coverage known: no seed anywhere
        return !Cancelled(cancelled);
    }
    out->resize(pixels);
    const double k = std::min(sx, sy) * std::min(sx, sy);
    float* field = out->data();
    const auto work = static_cast<std::int64_t>(pixels);

    const bool rowsDone = ForRows(0, height, work, cancelled, [&](int row) {
        Scratch& scratch = DistanceScratch();
        scratch.Grow(w, 1);
        const float* source = coverage.data() + row * w;
        for (std::size_t x = 0; x < w; ++x) {
            const double c = source[x];
            const bool seed = inside ? c < 1 : c > 0;
            const double edge = std::max(inside ? c - 0.5 : 0.5 - c, 0.0);
            scratch.in[x] = seed ? static_cast<float>(edge * edge * k) : kNoSeed;
        }
        DistanceLine(scratch.in.data(), field + row * w, width, sx, scratch.vertices.data(),
                     scratch.boundaries.data());
    });
    if (!rowsDone) return false;

    // Blocks of adjacent columns, gathered row by row so that memory is read in order.
    const int blocks = (width + kDistanceBlock - 1) / kDistanceBlock;
    const auto h = static_cast<std::size_t>(height);
    return ForRows(0, blocks, work, cancelled, [&](int block) {
        const int x0 = block * kDistanceBlock;
        const int columns = std::min(kDistanceBlock, width - x0);
        Scratch& scratch = DistanceScratch();
        scratch.Grow(h, kDistanceBlock);
        for (std::size_t y = 0; y < h; ++y) {
            const float* row = field + y * w + x0;
            for (int c = 0; c < columns; ++c) scratch.in[c * h + y] = row[c];
        }
        for (int c = 0; c < columns; ++c) {
            DistanceLine(scratch.in.data() + c * h, scratch.out.data() + c * h, height, sy,
                         scratch.vertices.data(), scratch.boundaries.data());
        }
        for (std::size_t y = 0; y < h; ++y) {
            float* row = field + y * w + x0;
            for (int c = 0; c < columns; ++c) row[c] = scratch.out[c * h + y];
        }
    });
}

float MaskEdgeCoverage(double distance, double feather, double expand, double pixelSize, MaskFalloff falloff,
                       MaskFeatherDirection direction, bool antialias) {
    const double band = feather > 0 ? feather : 0;
    double e = distance - expand;
    if (direction == MaskFeatherDirection::Inside) e += band / 2;
    if (direction == MaskFeatherDirection::Outside) e -= band / 2;
    if (antialias && pixelSize > 0) {
        if (band == 0) return static_cast<float>(detail::Clamp01(0.5 - e / pixelSize));
        double sum = 0;
        for (const double offset : {-0.375, -0.125, 0.125, 0.375}) {
            sum += Profile(detail::Clamp01(0.5 - (e + pixelSize * offset) / band), falloff);
        }
        return static_cast<float>(sum / 4);
    }
    if (band <= 0) return e < 0 ? 1.0f : 0.0f;
    return static_cast<float>(Profile(detail::Clamp01(0.5 - e / band), falloff));
}

bool BoxBlurCoverage(std::vector<float>& image, std::vector<float>& work, int width, int height,
                     int frameWidth, int frameHeight, double blur, const MaskLineRect& lines,
                     const MaskCancel& cancelled) {
    if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) return !Cancelled(cancelled);
    const auto w = static_cast<std::size_t>(width);
    const std::size_t pixels = w * static_cast<std::size_t>(height);
    if (image.size() < pixels) return !Cancelled(cancelled);
    work.resize(image.size());
    const int across = BlurRadius(blur, width, frameWidth);
    const int down = BlurRadius(blur, height, frameHeight);
    const auto workPixels = static_cast<std::int64_t>(pixels);
    const int x0 = std::clamp(lines.x0, 0, width);
    const int x1 = std::clamp(lines.x1, x0, width);
    const int y0 = std::clamp(lines.y0, 0, height);
    const int y1 = std::clamp(lines.y1, y0, height);

    for (int pass = 0; pass < 3; ++pass) {
        if (across > 0) {
            const float* source = image.data();
            float* target = work.data();
            const bool done = ForRows(0, height, workPixels, cancelled, [&](int row) {
                const float* in = source + row * w;
                float* out = target + row * w;
                if (row < y0 || row >= y1) {
                    std::copy(in, in + w, out);
                } else {
                    BlurLine(in, out, width, 1, across);
                }
            });
            if (!done) return false;
            std::swap(image, work);
        }
        if (down > 0) {
            const float* source = image.data();
            float* target = work.data();
            const double divisor = 2.0 * down + 1;
            const int blocks = (width + kBlurBlock - 1) / kBlurBlock;
            // One running sum per column of the block, so that every step reads one row in order.
            const bool done = ForRows(0, blocks, workPixels, cancelled, [&](int block) {
                const int first = block * kBlurBlock;
                const int columns = std::min(kBlurBlock, width - first);
                std::array<double, kBlurBlock> sums{};
                for (int y = 0; y <= std::min(height - 1, down); ++y) {
                    const float* in = source + y * w + first;
                    for (int c = 0; c < columns; ++c) sums[c] += in[c];
                }
                for (int y = 0; y < height; ++y) {
                    float* out = target + y * w + first;
                    const float* leaving = y - down >= 0 ? source + (y - down) * w + first : nullptr;
                    const float* entering =
                        y + down + 1 < height ? source + (y + down + 1) * w + first : nullptr;
                    const float* here = source + y * w + first;
                    for (int c = 0; c < columns; ++c) {
                        const int x = first + c;
                        out[c] = x < x0 || x >= x1 ? here[c] : static_cast<float>(sums[c] / divisor);
                        if (leaving) sums[c] -= leaving[c];
                        if (entering) sums[c] += entering[c];
                    }
                }
            });
            if (!done) return false;
            std::swap(image, work);
        }
    }
    return true;
}

}  // namespace kvr::project
