// The one translation unit that compiles the header-only SVG parser and rasterizer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define NANOSVG_IMPLEMENTATION
#include <nanosvg/nanosvg.h>
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg/nanosvgrast.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>

#include "editor/media/NanoSvgRows.h"

namespace kvr::media::detail {

namespace {

float ScanlineCentre(long long subscanline) {
    return static_cast<float>(subscanline) + 0.5f;
}

// The first subscanline whose centre is at or below y (the one a whole-picture pass inserts an edge at).
long long FirstSubscanlineAtOrBelow(float y) {
    long long j = std::max(0LL, static_cast<long long>(std::ceil(static_cast<double>(y) - 0.5)));
    while (ScanlineCentre(j) < y) ++j;
    while (j > 0 && ScanlineCentre(j - 1) >= y) --j;
    return j;
}

// The bubble passes the whole-picture pass makes after advancing its edges.
void SortByPosition(NSVGactiveEdge** active) {
    for (bool changed = true; changed;) {
        changed = false;
        for (NSVGactiveEdge** step = active; *step && (*step)->next; step = &(*step)->next) {
            if ((*step)->x > (*step)->next->x) {
                NSVGactiveEdge* t = *step;
                NSVGactiveEdge* q = t->next;
                t->next = q->next;
                q->next = t;
                *step = q;
                changed = true;
            }
        }
    }
}

// The edge walk of the whole-picture pass from firstRow on: the active edges are first brought to the
// state that pass has after the subscanline just above the band, with the same fixed-point steps.
void RasterizeSortedEdgeRows(NSVGrasterizer* r, float scale, NSVGcachedPaint* cache, char fillRule,
                             int firstRow) {
    NSVGactiveEdge* active = nullptr;
    const int maxWeight = 255 / NSVG__SUBSAMPLES;
    const long long before = static_cast<long long>(firstRow) * NSVG__SUBSAMPLES - 1;
    int e = 0;
    if (before >= 0) {
        const float centre = ScanlineCentre(before);
        for (; e < r->nedges && r->edges[e].y0 <= centre; ++e) {
            NSVGedge* edge = &r->edges[e];
            if (!(edge->y1 > centre)) continue;  // inserted and removed again, or never inserted
            const long long inserted = FirstSubscanlineAtOrBelow(edge->y0);
            NSVGactiveEdge* z = nsvg__addActive(r, edge, ScanlineCentre(inserted));
            if (!z) break;
            z->x = static_cast<int>(z->x + (before - inserted) * static_cast<long long>(z->dx));
            z->next = active;
            active = z;
        }
        SortByPosition(&active);
    }
    for (int y = firstRow; y < r->height; y++) {
        memset(r->scanline, 0, static_cast<std::size_t>(r->width));
        int xmin = r->width;
        int xmax = 0;
        for (int s = 0; s < NSVG__SUBSAMPLES; ++s) {
            const float scany = ScanlineCentre(static_cast<long long>(y) * NSVG__SUBSAMPLES + s);
            NSVGactiveEdge** step = &active;
            while (*step) {
                NSVGactiveEdge* z = *step;
                if (z->ey <= scany) {
                    *step = z->next;
                    nsvg__freeActive(r, z);
                } else {
                    z->x += z->dx;
                    step = &((*step)->next);
                }
            }
            SortByPosition(&active);
            while (e < r->nedges && r->edges[e].y0 <= scany) {
                if (r->edges[e].y1 > scany) {
                    NSVGactiveEdge* z = nsvg__addActive(r, &r->edges[e], scany);
                    if (z == nullptr) break;
                    if (active == nullptr) {
                        active = z;
                    } else if (z->x < active->x) {
                        z->next = active;
                        active = z;
                    } else {
                        NSVGactiveEdge* p = active;
                        while (p->next && p->next->x < z->x) p = p->next;
                        z->next = p->next;
                        p->next = z;
                    }
                }
                e++;
            }
            if (active != nullptr)
                nsvg__fillActiveEdges(r->scanline, r->width, active, maxWeight, &xmin, &xmax, fillRule);
        }
        if (xmin < 0) xmin = 0;
        if (xmax > r->width - 1) xmax = r->width - 1;
        if (xmin <= xmax) {
            nsvg__scanlineSolid(&r->bitmap[y * r->stride] + xmin * 4, xmax - xmin + 1, &r->scanline[xmin],
                                xmin, y, 0.0f, 0.0f, scale, scale, cache);
        }
    }
}

void FlattenedToSubscanlines(NSVGrasterizer* r) {
    for (int i = 0; i < r->nedges; i++) {
        NSVGedge* e = &r->edges[i];
        e->y0 = e->y0 * NSVG__SUBSAMPLES;
        e->y1 = e->y1 * NSVG__SUBSAMPLES;
    }
    if (r->nedges != 0) qsort(r->edges, static_cast<std::size_t>(r->nedges), sizeof(NSVGedge), nsvg__cmpEdge);
}

// One fill or stroke of a shape: its outline flattened to edges, then walked over the band's rows.
void RasterizeOutline(NSVGrasterizer* r, NSVGshape* shape, NSVGpaint* paint,
                      void (*flatten)(NSVGrasterizer*, NSVGshape*, float, float), float scale, char fillRule,
                      int firstRow) {
    nsvg__resetPool(r);
    r->freelist = nullptr;
    r->nedges = 0;
    flatten(r, shape, scale, scale);
    FlattenedToSubscanlines(r);
    NSVGcachedPaint cache;
    nsvg__initPaint(&cache, paint, shape->opacity);
    RasterizeSortedEdgeRows(r, scale, &cache, fillRule, firstRow);
}

}  // namespace

void RasterizeSvgRows(NSVGrasterizer* r, NSVGimage* image, float scale, unsigned char* picture, int width,
                      int firstRow, int lastRow, int stride) {
    r->bitmap = picture;
    r->width = width;
    r->height = lastRow;
    r->stride = stride;
    if (width > r->cscanline) {
        r->cscanline = width;
        r->scanline = static_cast<unsigned char*>(realloc(r->scanline, static_cast<std::size_t>(width)));
        if (r->scanline == nullptr) return;
    }
    for (int y = firstRow; y < lastRow; y++)
        memset(&picture[y * stride], 0, static_cast<std::size_t>(width) * 4);
    for (NSVGshape* shape = image->shapes; shape != nullptr; shape = shape->next) {
        if (!(shape->flags & NSVG_FLAGS_VISIBLE)) continue;
        if (shape->fill.type != NSVG_PAINT_NONE)
            RasterizeOutline(r, shape, &shape->fill, &nsvg__flattenShape, scale, shape->fillRule, firstRow);
        if (shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f)
            RasterizeOutline(r, shape, &shape->stroke, &nsvg__flattenShapeStroke, scale,
                             NSVG_FILLRULE_NONZERO, firstRow);
    }
    nsvg__unpremultiplyAlpha(&picture[firstRow * stride], width, lastRow - firstRow, stride);
    r->bitmap = nullptr;
    r->width = 0;
    r->height = 0;
    r->stride = 0;
}

}  // namespace kvr::media::detail
