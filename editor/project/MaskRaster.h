#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/project/Mask.h"

namespace kvr::project {

// 8-bit coverage, row by row, one byte per pixel; 255 leaves the layer fully visible.
struct MaskRaster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> coverage;
};

// True stops the work. It is asked before every pass and every row or block, from worker threads as well as
// from the calling thread, possibly at the same time: pass a thread-safe callback. Empty never cancels.
using MaskCancel = std::function<bool()>;

// Coverage of the mask at a clip-relative time for a frame of frameWidth x frameHeight pixels, drawn at
// outWidth x outHeight. Tracking is not applied here (see ResolveMaskTracking). *out changes only on success.
bool RasterizeMask(const Mask& mask, std::int64_t time, int frameWidth, int frameHeight, int outWidth,
                   int outHeight, MaskRaster* out, std::string* error, const MaskCancel& cancelled = {});

// One pixel of the combination of a contour with the coverage before it; both are clamped to 0..1 first.
float CombineMaskCoverage(float old, float value, MaskCombine mode);

// Off runs every pass on the calling thread.
void SetMaskRasterThreadsEnabledForTesting(bool enabled);

// Runs rowFunction for rows firstRow .. firstRow + rowCount - 1, on the shared mask pool when the work
// (pixels) is large enough. False when cancelled; rows not yet started then do not run.
bool ForRows(int firstRow, int rowCount, std::int64_t workPixels, const MaskCancel& cancelled,
             const std::function<void(int row)>& rowFunction);

// Squared distances in frame pixels (sx, sy frame pixels per raster pixel) from each pixel to the covered
// pixels (inside false) or to the uncovered ones (inside true); 1e20 where there is none. False when
// cancelled, with *out partly written.
bool DistanceField(const std::vector<float>& coverage, int width, int height, double sx, double sy,
                   bool inside, std::vector<float>* out, const MaskCancel& cancelled);
// One line of the transform: out[q] = min over p of spacing^2 (q - p)^2 + in[p]. vertices holds length
// ints, boundaries length + 1 doubles.
void DistanceLine(const float* in, float* out, int length, double spacing, int* vertices, double* boundaries);

// Coverage at a signed distance (frame pixels, negative inside) from the edge, after expansion and
// feathering.
float MaskEdgeCoverage(double distance, double feather, double expand, double pixelSize, MaskFalloff falloff,
                       MaskFeatherDirection direction, bool antialias);

// Half-open raster rectangle: rows y0..y1 are filtered across, columns x0..x1 down; other lines are copied.
struct MaskLineRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Three box-blur passes of blur frame pixels over image (width x height raster pixels of a frame of
// frameWidth x frameHeight); work is scratch. The result ends in image. False when cancelled.
bool BoxBlurCoverage(std::vector<float>& image, std::vector<float>& work, int width, int height,
                     int frameWidth, int frameHeight, double blur, const MaskLineRect& lines,
                     const MaskCancel& cancelled);

}  // namespace kvr::project
