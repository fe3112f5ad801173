#pragma once

// Rows of a picture drawn by the SVG rasterizer exactly as a whole-picture pass draws them, so that
// bands drawn on several threads give the same picture as one pass. Private to this library.

struct NSVGimage;
struct NSVGrasterizer;

namespace kvr::media::detail {

// Draws rows [firstRow, lastRow) of the picture at the scale, without translation, into picture
// (the whole picture's first row; stride bytes apart) as straight RGBA.
void RasterizeSvgRows(NSVGrasterizer* rasterizer, NSVGimage* image, float scale, unsigned char* picture,
                      int width, int firstRow, int lastRow, int stride);

}  // namespace kvr::media::detail
