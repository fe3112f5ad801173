#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "framework/base/Text.h"
#include "framework/core/ThemeRegistry.h"
#include "framework/platform/FontCatalog.h"
#include "framework/ui/TextMeasure.h"

namespace vy::ui::detail {
namespace {

constexpr float kSingleLineWidth = 100000.0f;

std::atomic<uint64_t> gEngineMeasures{0};

// Face names without their extension, as the font catalogue knows them.
bool Shipped(const char* face) {
    return vy::platform::ShippedFaceAvailable(face);
}

bool InstalledFamily(std::wstring_view family) {
    return vy::platform::FontFamilyAvailable(family);
}

struct FontChoice {
    std::string family;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
};

PangoStyle Slant(bool italic) {
    return italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL;
}

FontChoice SystemFont(bool bold, bool italic) {
    return {"sans-serif", bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
}

// "SF Mono" and "Menlo" exist on the system this was designed for; here the carried mono face stands in.
bool NamesCarriedMono(std::wstring_view family) {
    return vy::EqualsNoCase(family, L"JetBrains Mono") || family == L"SF Mono" || family == L"Menlo";
}

bool CarriedMono(bool bold, bool italic, FontChoice* out) {
    if (!Shipped(bold ? "JetBrainsMono-ExtraBold" : "JetBrainsMono-Regular")) return false;
    *out = {"JetBrains Mono", bold ? PANGO_WEIGHT_ULTRABOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
    return true;
}

FontChoice MonoFont(bool bold, bool italic) {
    const std::wstring_view name = vy::GetTheme().monoFontFamily;
    FontChoice choice;
    // The bitmap-style face has no bold.
    if (name == L"unscii" && Shipped("unscii-16")) return {"unscii", PANGO_WEIGHT_NORMAL, Slant(italic)};
    if (NamesCarriedMono(name) && CarriedMono(bold, italic, &choice)) return choice;
    if (!name.empty() && !NamesCarriedMono(name) && InstalledFamily(name)) {
        return {vy::ToUtf8(name), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
    }
    if (CarriedMono(bold, italic, &choice)) return choice;
    return {"monospace", bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
}

FontChoice NamedProportionalFont(std::wstring_view family, bool bold, bool italic) {
    if (family == vy::GetTheme().monoFontFamily) return MonoFont(bold, italic);
    if (vy::EqualsNoCase(family, L"Urbanist") || vy::EqualsNoCase(family, L"Satoshi")) {
        const char* face = bold ? (italic ? "Urbanist-BoldItalic" : "Urbanist-Bold")
                                : (italic ? "Urbanist-Italic" : "Urbanist-Regular");
        if (!Shipped(face)) return SystemFont(bold, italic);
        return {"Urbanist", bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
    }
    if (family == L"Silkscreen") {
        if (!Shipped(bold ? "Silkscreen-Bold" : "Silkscreen-Regular")) return SystemFont(bold, italic);
        return {"Silkscreen", bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
    }
    if (vy::IsSuiteDosFontFamily(family)) {
        if (!Shipped("unscii-16")) return SystemFont(bold, italic);
        return {"unscii", PANGO_WEIGHT_NORMAL, Slant(italic)};
    }
    if (family.empty()) return SystemFont(bold, italic);
    FontChoice choice;
    if (NamesCarriedMono(family))
        return CarriedMono(bold, italic, &choice) ? choice : SystemFont(bold, italic);
    if (InstalledFamily(family))
        return {vy::ToUtf8(family), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, Slant(italic)};
    return SystemFont(bold, italic);
}

// Registered document families are not kept yet, so every handle but the monospaced one sets text in
// the interface family, as an unknown document handle does.
FontChoice ChooseFont(FontFamily family, bool bold, bool italic) {
    if (family == kMonoFontFamily) return MonoFont(bold, italic);
    return NamedProportionalFont(vy::GetTheme().uiFontFamily, bold, italic);
}

// One font map and context per thread, with fractional widths as the interface expects.
struct TextEngine {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

    TextEngine() {
        // Carried faces must be known to fontconfig before the font map reads its configuration.
        vy::platform::RegisterShippedFacesWithFontConfig();
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~TextEngine() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;
};

TextEngine& Engine() {
    thread_local TextEngine engine;
    return engine;
}

}  // namespace

bool MeasureWithTextEngine(const MeasureRequest& request, vy::Size* out) {
    TextEngine& engine = Engine();
    const FontChoice font = ChooseFont(request.family, request.bold, request.italic);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    pango_font_description_set_weight(description, font.weight);
    pango_font_description_set_style(description, font.style);
    // Interface units are points; an absolute size keeps one point to one unit whatever the resolution.
    pango_font_description_set_absolute_size(description, request.size * PANGO_SCALE);

    const std::string utf8 = vy::ToUtf8(request.text);
    PangoLayout* layout = pango_layout_new(engine.context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical{};
    if (request.maxWidth < kSingleLineWidth) {
        pango_layout_set_width(layout, static_cast<int>(request.maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_get_extents(layout, nullptr, &logical);
        out->width = static_cast<float>(logical.width) / PANGO_SCALE;
        out->height = std::ceil(static_cast<float>(logical.height) / PANGO_SCALE);
    } else {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_get_extents(layout, nullptr, &logical);
        PangoFontMetrics* metrics = pango_context_get_metrics(engine.context, description, nullptr);
        const int ascent = pango_font_metrics_get_ascent(metrics);
        const int descent = pango_font_metrics_get_descent(metrics);
        // Leading is what the line height adds to ascent and descent.
        const int lineHeight = std::max(pango_font_metrics_get_height(metrics), ascent + descent);
        pango_font_metrics_unref(metrics);
        out->width = std::min(static_cast<float>(logical.width) / PANGO_SCALE, request.maxWidth);
        out->height = static_cast<float>(lineHeight) / PANGO_SCALE;
    }
    g_object_unref(layout);
    pango_font_description_free(description);
    gEngineMeasures.fetch_add(1, std::memory_order_relaxed);
    return true;
}

uint64_t TextEngineMeasureCountForTesting() {
    return gEngineMeasures.load(std::memory_order_relaxed);
}

}  // namespace vy::ui::detail
