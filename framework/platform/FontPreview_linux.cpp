#include "framework/platform/FontPreview.h"

#include "framework/base/Text.h"
#include "framework/platform/FontCatalog.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>

namespace vy::platform {
namespace {

constexpr int kMaxPreviewWidth = 2048;

struct Owned {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    PangoFontDescription* description = nullptr;
    cairo_font_options_t* options = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Owned() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
        if (description) pango_font_description_free(description);
        if (options) cairo_font_options_destroy(options);
    }
};

const char* ShippedFaceForFamily(std::wstring_view family) {
    if (vy::EqualsNoCase(family, L"Urbanist") || vy::EqualsNoCase(family, L"Satoshi"))
        return "Urbanist-Regular";
    if (vy::EqualsNoCase(family, L"Silkscreen")) return "Silkscreen-Regular";
    if (vy::IsSuiteDosFontFamily(family)) return "unscii-16";
    if (vy::EqualsNoCase(family, L"JetBrains Mono")) return "JetBrainsMono-Regular";
    return nullptr;
}

}  // namespace

std::optional<FontPreviewBitmap> RasterizeFontPreview(const std::wstring& family, const std::wstring& text,
                                                      float pixelHeight, uint32_t color) {
    if (!(pixelHeight >= 4.0f) || text.empty()) return std::nullopt;
    const double pointSize = std::max(static_cast<double>(pixelHeight) * 0.72, 4.0);
    RegisterShippedFacesWithFontConfig();

    Owned o;
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();  // per thread
    o.context = fontMap ? pango_font_map_create_context(fontMap) : nullptr;
    if (!o.context) return std::nullopt;
    // Fractional advances, as the sample is measured and drawn at one size.
    o.options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o.options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(o.context, o.options);
    pango_context_set_round_glyph_positions(o.context, FALSE);

    o.description = pango_font_description_new();
    pango_font_description_set_family(o.description, vy::ToUtf8(family).c_str());
    pango_font_description_set_absolute_size(o.description, pointSize * PANGO_SCALE);
    o.layout = pango_layout_new(o.context);
    if (!o.layout) return std::nullopt;
    pango_layout_set_font_description(o.layout, o.description);
    pango_layout_set_single_paragraph_mode(o.layout, TRUE);
    const std::string utf8 = vy::ToUtf8(text);
    pango_layout_set_text(o.layout, utf8.c_str(), static_cast<int>(utf8.size()));

    PangoRectangle logical{};
    pango_layout_get_extents(o.layout, nullptr, &logical);
    const double lineWidth = std::max(0.0, static_cast<double>(logical.width) / PANGO_SCALE);
    const int width = static_cast<int>(std::clamp(std::ceil(lineWidth) + 2.0, 1.0, double{kMaxPreviewWidth}));
    const int height = static_cast<int>(std::lround(pixelHeight));

    FontPreviewBitmap bitmap;
    bitmap.width = static_cast<uint32_t>(width);
    bitmap.height = static_cast<uint32_t>(height);
    bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Little-endian ARGB32 is premultiplied B, G, R, A in memory, rows of exactly width * 4 bytes.
    o.surface = cairo_image_surface_create_for_data(bitmap.pixels.data(), CAIRO_FORMAT_ARGB32, width, height,
                                                    width * 4);
    if (cairo_surface_status(o.surface) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    o.cr = cairo_create(o.surface);
    if (cairo_status(o.cr) != CAIRO_STATUS_SUCCESS) return std::nullopt;

    cairo_set_source_rgba(o.cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
    // The baseline sits pointSize * 0.2 plus half the spare height above the bottom edge.
    const double baselineFromBottom = pointSize * 0.2 + (height - pointSize) * 0.5;
    const double baseline = static_cast<double>(pango_layout_get_baseline(o.layout)) / PANGO_SCALE;
    pango_cairo_update_layout(o.cr, o.layout);
    cairo_move_to(o.cr, 1.0, height - baselineFromBottom - baseline);
    pango_cairo_show_layout(o.cr, o.layout);
    cairo_surface_flush(o.surface);
    bitmap.legible = true;
    return bitmap;
}

bool EmbeddedFontSupportsText(std::wstring_view family, std::wstring_view text, uint32_t* firstMissing) {
    if (firstMissing) *firstMissing = 0;
    const char* face = ShippedFaceForFamily(family);
    if (!face) return false;
    const std::optional<ShippedFaceData> data = CopyShippedFaceData(face);
    if (!data) return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face ftFace = nullptr;
    bool supported = false;
    if (FT_New_Memory_Face(library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0,
                           &ftFace) == 0) {
        supported = true;
        for (wchar_t c : text) {
            if (c == L'\t' || c == L'\n' || c == L'\r') continue;
            const auto codePoint = static_cast<uint32_t>(c);
            const bool valid = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
            if (!valid || FT_Get_Char_Index(ftFace, codePoint) == 0) {
                if (firstMissing) *firstMissing = codePoint;
                supported = false;
                break;
            }
        }
        FT_Done_Face(ftFace);
    }
    FT_Done_FreeType(library);
    return supported;
}

}  // namespace vy::platform
