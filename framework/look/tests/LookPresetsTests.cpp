#include "framework/look/LookPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using vy::look::FindLookParam;
using vy::look::kLookParams;
using vy::look::kLookSections;
using vy::look::LookParamDef;
using vy::look::LookPreset;
using vy::look::LookPresetCatalog;
using vy::look::LookPresetValue;

std::string Narrow(std::wstring_view text) {
    return std::string(text.begin(), text.end());
}

struct Listed {
    const wchar_t* name;
    const wchar_t* category;
    int count;
};

// The catalogue's order, categories and value counts.
const Listed kListed[] = {
    {L"Teal and Orange", L"Cinematic", 21},
    {L"Desert Amber", L"Cinematic", 18},
    {L"North Sea", L"Cinematic", 16},
    {L"Battle Worn", L"Cinematic", 20},
    {L"High Noir", L"Cinematic", 18},
    {L"Print Stock", L"Cinematic", 18},
    {L"Day for Night", L"Cinematic", 21},
    {L"Gunmetal", L"Cinematic", 24},
    {L"Sodium Night", L"Cinematic", 27},
    {L"Bronze Age", L"Cinematic", 21},
    {L"Chase Scene", L"Cinematic", 20},
    {L"Deep Orbit", L"Cinematic", 23},
    {L"Cine Base", L"Cinematic", 10},
    {L"Skip Bleach", L"Film", 12},
    {L"Acid Wash", L"Film", 13},
    {L"Faded Reel", L"Film", 20},
    {L"Tintype", L"Film", 18},
    {L"Charcoal", L"Film", 14},
    {L"Emerald", L"Film", 14},
    {L"Summer Negative", L"Film", 19},
    {L"Portrait Negative", L"Film", 20},
    {L"Slide Punch", L"Film", 15},
    {L"Pushed Stock", L"Film", 18},
    {L"Instant Memory", L"Film", 26},
    {L"Redscale", L"Film", 18},
    {L"Expired Roll", L"Film", 18},
    {L"Two Strip", L"Film", 20},
    {L"Saffron Print", L"Film", 15},
    {L"Three Strip", L"Film", 14},
    {L"Fine Emulsion", L"Film", 6},
    {L"Standard Emulsion", L"Film", 6},
    {L"Fast Emulsion", L"Film", 6},
    {L"Pushed Emulsion", L"Film", 10},
    {L"Tungsten Night", L"Film", 24},
    {L"Golden Hour", L"Mood", 16},
    {L"Gauze", L"Mood", 13},
    {L"Neon Sunset", L"Mood", 15},
    {L"Moonlit", L"Mood", 16},
    {L"Horror Green", L"Mood", 18},
    {L"Fluorescent", L"Mood", 14},
    {L"First Frost", L"Mood", 16},
    {L"Amber Autumn", L"Mood", 19},
    {L"Spring Pastel", L"Mood", 14},
    {L"After Hours", L"Mood", 24},
    {L"Sea Glass", L"Mood", 18},
    {L"Coffeehouse", L"Mood", 21},
    {L"Storm Light", L"Mood", 24},
    {L"Candlelit", L"Mood", 23},
    {L"Vivid", L"Clean", 12},
    {L"High Key", L"Clean", 15},
    {L"Low Key", L"Clean", 11},
    {L"Punch", L"Clean", 10},
    {L"Soft Matte", L"Clean", 10},
    {L"Neutral Boost", L"Clean", 8},
    {L"Fine Silver", L"Black and White", 11},
    {L"Pushed Silver", L"Black and White", 16},
    {L"Red Filter", L"Black and White", 13},
    {L"Green Filter", L"Black and White", 8},
    {L"Selenium", L"Black and White", 13},
    {L"Warmtone Paper", L"Black and White", 10},
    {L"Hard Silver", L"Black and White", 15},
    {L"Soft Focus", L"Portrait", 15},
    {L"Porcelain", L"Portrait", 18},
    {L"Golden Skin", L"Portrait", 16},
    {L"Editorial Matte", L"Portrait", 14},
    {L"Detail Pop", L"Portrait", 13},
    {L"Portrait Diffusion", L"Portrait", 14},
    {L"Uncoated Glass", L"Glass", 23},
    {L"Anamorphic Blue", L"Glass", 30},
    {L"Mist Bloom", L"Glass", 14},
    {L"Pinhole", L"Glass", 20},
    {L"Faded Glass", L"Glass", 17},
    {L"Night Glass", L"Glass", 25},
    {L"Sun Veil", L"Glass", 22},
    {L"Color Split", L"Glass", 8},
    {L"Heirloom Glass", L"Glass", 26},
    {L"Long Prime", L"Glass", 15},
    {L"Wide Scope", L"Glass", 20},
    {L"Beauty Light", L"Glamour", 25},
    {L"Silk Bloom", L"Glamour", 16},
    {L"Night Bloom", L"Glamour", 23},
    {L"Gilded", L"Glamour", 21},
    {L"Opal", L"Glamour", 21},
    {L"Cross Screen", L"Glamour", 14},
    {L"Star Filter", L"Glamour", 12},
    {L"Scope Flare", L"Glamour", 22},
    {L"Miniature", L"Glamour", 13},
    {L"Graphic Noir", L"Glamour", 16},
    {L"Seventies Album", L"Vintage", 18},
    {L"Eighties Chrome", L"Vintage", 15},
    {L"Home Movie", L"Vintage", 27},
    {L"Tape Era", L"Vintage", 22},
    {L"Sun Faded", L"Vintage", 17},
    {L"Sepia Cabinet", L"Vintage", 18},
    {L"Cyanotype", L"Vintage", 10},
    {L"Silent Era", L"Vintage", 21},
    {L"Projector Warm", L"Vintage", 17},
    {L"Second Run", L"Vintage", 25},
    {L"Golden", L"Classic", 9},
    {L"Arctic", L"Classic", 10},
    {L"Sunset", L"Classic", 12},
    {L"Chrome", L"Classic", 12},
    {L"Noir", L"Classic", 11},
    {L"Mono", L"Classic", 2},
    {L"Shoebox", L"Classic", 19},
    {L"Saturday Chaos", L"Cartoon", 11},
    {L"Cheap Cartoon Dub", L"Cartoon", 12},
    {L"Marker Rampage", L"Cartoon", 12},
    {L"Plastic Nightmare", L"Cartoon", 11},
    {L"Molten Gold", L"Inferno", 11},
    {L"Ash World", L"Inferno", 12},
    {L"Dragon Furnace", L"Inferno", 13},
    {L"Radioactive Breakfast", L"Inferno", 12},
    {L"Thermal Party", L"Inferno", 9},
    {L"Arcade Cabinet", L"Arcade", 11},
    {L"Handheld Panic", L"Arcade", 12},
    {L"Forbidden Cartridge", L"Arcade", 12},
    {L"Final Stage", L"Arcade", 13},
    {L"Victory Screen", L"Arcade", 13},
    {L"Neon Dungeon", L"Arcade", 14},
    {L"Demoscene Chrome", L"Demoscene", 12},
    {L"Plasma Aquarium", L"Demoscene", 12},
    {L"Fractal Cathedral", L"Demoscene", 13},
    {L"Vector Overdrive", L"Demoscene", 13},
    {L"Laser Sunset", L"Demoscene", 14},
    {L"Hyperspace Mall", L"Demoscene", 14},
    {L"Photocopier Riot", L"Handmade", 11},
    {L"Newsprint Explosion", L"Handmade", 13},
    {L"Cardboard Cosmos", L"Handmade", 13},
    {L"Clay Disaster", L"Handmade", 13},
    {L"Toxic Candy", L"Surreal", 13},
    {L"Alien Weather", L"Surreal", 14},
    {L"Underwater Disco", L"Surreal", 15},
    {L"Midnight Convenience Store", L"Surreal", 14},
    {L"Open City", L"Cinematic", 17},
    {L"Night Drive", L"Cinematic", 18},
    {L"Wet Concrete", L"Cinematic", 16},
    {L"Hard Light", L"Cinematic", 15},
    {L"Bureau Concrete", L"Mood", 16},
    {L"Astral Field", L"Mood", 17},
    {L"Infrared Pause", L"Surreal", 19},
    {L"Daylight Office", L"Clean", 9},
    {L"Night Blue", L"Mood", 19},
    {L"Rain Neon", L"Mood", 15},
    {L"Beach Gold", L"Cinematic", 15},
    {L"Occupied Concrete", L"Cinematic", 18},
    {L"Security Camera From Hell", L"Surreal", 13},
    {L"Pocket Flash", L"Vintage", 26},
    {L"Weekend Compact", L"Vintage", 15},
    {L"Instant Cream", L"Vintage", 23},
    {L"Instant Afterglow", L"Vintage", 26},
    {L"Half Frame Diary", L"Vintage", 23},
    {L"Home Movie Amber", L"Vintage", 23},
    {L"Daylight Negative", L"Film", 15},
    {L"Summer Reversal", L"Film", 12},
    {L"Cloudlight 400", L"Film", 14},
    {L"Cinema Tungsten", L"Film", 20},
    {L"Silver Contact", L"Film", 13},
    {L"Warm Fiber Print", L"Film", 24},
    {L"Amber Single Coat", L"Glass", 19},
    {L"Velvet Portrait Lens", L"Glass", 16},
    {L"Pancake Thirty Five", L"Glass", 14},
    {L"Soft Corner Fifty", L"Glass", 16},
    {L"Brass Focus", L"Glass", 17},
    {L"Starlight Six", L"Glass", 12},
    {L"After Hours 1984", L"Vintage", 19},
    {L"Studio Tube", L"Vintage", 20},
    {L"Night Broadcast", L"Vintage", 20},
    {L"Sunset Signal", L"Vintage", 21},
    {L"Video Club", L"Vintage", 20},
    {L"Home Computer Color", L"Vintage", 14},
};

struct Given {
    int index;
    const wchar_t* description;
    std::vector<LookPresetValue> values;
};

// The presets whose every value is fixed.
const Given kGiven[] = {
    {0,
     L"Teal shadows against warm skin, the modern action grade.",
     {{L"Contrast", 6},           {L"Shadow Hue", 190},
      {L"Shadow Strength", 18},   {L"Shadow Luma", -4},
      {L"Highlight Hue", 35},     {L"Highlight Strength", 12},
      {L"Skin Protect", 60},      {L"Saturation", 96},
      {L"Halation Amount", 12},   {L"Halation Threshold", 75},
      {L"Vignette Amount", -24},  {L"Vignette Size", 62},
      {L"Vignette Softness", 72}, {L"Grain Amount", 8},
      {L"Highlights", -12},       {L"Shoulder Start", 42},
      {L"Shoulder", 55},          {L"Print Contrast", 26},
      {L"Color Density", 18},     {L"Print Tone", 3},
      {L"Print Grain", 100}}},
    {29,
     L"Slow daylight stock and nothing else: tight grain that rides the midtones and leaves true black and "
     L"paper white alone. Put it over a grade you already like.",
     {{L"Grain Amount", 16},
      {L"Grain Size", 24},
      {L"Grain Shadows", 46},
      {L"Grain Highlights", 28},
      {L"Grain Chroma", 8},
      {L"Print Grain", 100}}},
    {95,
     L"Hand-cranked monochrome with flicker, weave, and a hard corner.",
     {{L"Monochrome", 100},    {L"Red Weight", 28},        {L"Green Weight", 62},
      {L"Blue Weight", 16},    {L"Contrast", 12},          {L"Pivot", 46},
      {L"Fade", 12},           {L"Highlights", 10},        {L"Vignette Amount", -54},
      {L"Vignette Size", 52},  {L"Vignette Softness", 54}, {L"Grain Amount", 44},
      {L"Grain Size", 62},     {L"Flicker", 34},           {L"Gate Weave", 30},
      {L"Dust", 44},           {L"Scratches", 34},         {L"Age Seed", 12},
      {L"Print Contrast", 44}, {L"Print Tone", 6},         {L"Print Grain", 100}}},
    {34,
     L"Warm amber light with a glow in the highlights.",
     {{L"Temperature", 18},
      {L"Saturation", 104},
      {L"Highlight Hue", 42},
      {L"Highlight Strength", 20},
      {L"Split Highlight Hue", 40},
      {L"Split Highlight", 20},
      {L"Diffusion", 28},
      {L"Diffusion Size", 45},
      {L"Diffusion Threshold", 55},
      {L"Halation Amount", 24},
      {L"Halation Threshold", 68},
      {L"Grain Amount", 6},
      {L"Print Contrast", 12},
      {L"Color Density", 16},
      {L"Print Tone", 22},
      {L"Print Grain", 100}}},
    {53,
     L"Half a stop of life with no visible grade.",
     {{L"Exposure", 0.15},
      {L"Contrast", 4},
      {L"Shadows", 6},
      {L"Saturation", 102},
      {L"Vibrance", 12},
      {L"Clarity", 8},
      {L"Print Contrast", 8},
      {L"Color Density", 6}}},
    {56,
     L"A red filter over the lens: black skies, pale skin, hard drama.",
     {{L"Monochrome", 100},
      {L"Red Weight", 120},
      {L"Green Weight", 26},
      {L"Blue Weight", 0},
      {L"Contrast", 7},
      {L"Shadows", -4},
      {L"Clarity", 10},
      {L"Grain Amount", 14},
      {L"Highlights", -20},
      {L"Shoulder Start", 42},
      {L"Shoulder", 65},
      {L"Print Contrast", 32},
      {L"Print Grain", 100}}},
    {66,
     L"Skin evened where it is blotchy and left alone where it has texture, under a light diffusion glow. "
     L"Detail is the dial that decides between skin and plastic.",
     {{L"Temperature", 5},
      {L"Contrast", -2},
      {L"Saturation", 96},
      {L"Vibrance", 8},
      {L"Soften", 52},
      {L"Soften Radius", 42},
      {L"Soften Detail", 72},
      {L"Soften Skin", 92},
      {L"Diffusion", 18},
      {L"Diffusion Threshold", 55},
      {L"Halation Amount", 10},
      {L"Print Contrast", -12},
      {L"Color Density", 4},
      {L"Print Tone", 4}}},
    {74,
     L"A red-blue separation that grows toward the edges, with the center left clean.",
     {{L"Contrast", 3},
      {L"Saturation", 96},
      {L"Aberration Red", 30},
      {L"Aberration Blue", -30},
      {L"Vignette Amount", -12},
      {L"Vignette Size", 74},
      {L"Print Contrast", 12},
      {L"Color Density", 8}}},
    {84,
     L"Eight points off every highlight, restrained enough to leave on. Candles, chandeliers, and water.",
     {{L"Contrast", 4},
      {L"Streak Amount", 32},
      {L"Streak Arms", 4},
      {L"Streak Length", 28},
      {L"Streak Threshold", 70},
      {L"Streak Tint", 40},
      {L"Bloom", 18},
      {L"Bloom Threshold", 50},
      {L"Grain Amount", 6},
      {L"Print Contrast", 14},
      {L"Color Density", 4},
      {L"Print Grain", 100}}},
    {87,
     L"Hard monochrome with one hue left in it. The retained color is set by Isolate Hue, so the same look "
     L"can keep a red coat or a green sign.",
     {{L"Contrast", 40},
      {L"Pivot", 42},
      {L"Shadows", -30},
      {L"Highlights", -50},
      {L"Shoulder Start", 44},
      {L"Shoulder", 70},
      {L"Monochrome", 100},
      {L"Red Weight", 44},
      {L"Green Weight", 46},
      {L"Blue Weight", 10},
      {L"Isolate Hue", 4},
      {L"Isolate Range", 24},
      {L"Clarity", 30},
      {L"Grain Amount", 14},
      {L"Print Contrast", 44},
      {L"Print Grain", 100}}},
    {103,
     L"Neutral black and white with a gentle print curve and no color cast.",
     {{L"Monochrome", 100}, {L"Print Contrast", 8}}},
    {105,
     L"Boiling black outlines, flat loud color, and coarse printed dots.",
     {{L"Contrast", 18},
      {L"Saturation", 146},
      {L"Vibrance", 34},
      {L"Posterize", 82},
      {L"Ink", 82},
      {L"Halftone", 24},
      {L"Grain Amount", 8},
      {L"Print Contrast", 22},
      {L"Color Density", 24},
      {L"Print Tone", 5},
      {L"Print Grain", 100}}},
    {113,
     L"A full heat-map rainbow with pulsing-looking scan stripes.",
     {{L"Contrast", 26},
      {L"Saturation", 164},
      {L"Thermal", 100},
      {L"Palette Hue", 308},
      {L"Palette Spread", 100},
      {L"Posterize", 34},
      {L"Dither", 22},
      {L"Scan Lines", 38},
      {L"Print Contrast", 8}}},
    {114,
     L"Chunky saturated pixels with CRT scan lines and black borders.",
     {{L"Contrast", 27},
      {L"Saturation", 153},
      {L"Vibrance", 24},
      {L"Pixel Size", 12},
      {L"Posterize", 88},
      {L"Dither", 28},
      {L"Scan Lines", 82},
      {L"Vignette Amount", -44},
      {L"Print Contrast", 28},
      {L"Color Density", 24},
      {L"Print Tone", -6}}},
    {121,
     L"Flowing cyan, violet, and orange plasma color with liquid highlights.",
     {{L"Contrast", 12},
      {L"Saturation", 158},
      {L"Hue Shift", 18},
      {L"Thermal", 82},
      {L"Palette Hue", 182},
      {L"Palette Spread", 74},
      {L"Solarize", 18},
      {L"Plastic", 42},
      {L"Diffusion", 26},
      {L"Print Contrast", 20},
      {L"Color Density", 26},
      {L"Print Tone", -12}}},
    {127,
     L"Coarse newspaper dots, limited ink colors, and rough registration.",
     {{L"Contrast", 31},
      {L"Saturation", 74},
      {L"Aberration Red", 18},
      {L"Aberration Blue", -16},
      {L"Posterize", 84},
      {L"Halftone", 100},
      {L"Ink", 76},
      {L"Dither", 54},
      {L"Grain Amount", 20},
      {L"Print Contrast", 36},
      {L"Color Density", -14},
      {L"Print Tone", 20},
      {L"Print Grain", 100}}},
    {130,
     L"Nuclear pink, acid green, electric blue, and crushed candy shadows.",
     {{L"Contrast", 27},
      {L"Shadows", -32},
      {L"Saturation", 197},
      {L"Vibrance", 52},
      {L"Hue Shift", 34},
      {L"Solarize", 20},
      {L"Thermal", 38},
      {L"Palette Hue", 306},
      {L"Palette Spread", 84},
      {L"Posterize", 58},
      {L"Print Contrast", 30},
      {L"Color Density", 32},
      {L"Print Tone", -8}}},
    {86,
     L"A narrow band of the frame stays sharp and the rest falls away, with the saturation of a model kit. A "
     L"plane of focus placed by hand, not a depth of field: nothing here knows what is near and what is far.",
     {{L"Contrast", 6},
      {L"Saturation", 111},
      {L"Vibrance", 22},
      {L"Clarity", 14},
      {L"Focus Amount", 78},
      {L"Focus Position", 52},
      {L"Focus Width", 20},
      {L"Vignette Amount", -18},
      {L"Highlights", -14},
      {L"Shoulder Start", 42},
      {L"Shoulder", 55},
      {L"Print Contrast", 24},
      {L"Color Density", 30}}},
};

bool Has(const LookPreset& preset, std::wstring_view key) {
    for (const LookPresetValue& v : preset.values)
        if (key == v.key) return true;
    return false;
}

double ValueOf(const LookPreset& preset, std::wstring_view key) {
    for (const LookPresetValue& v : preset.values)
        if (key == v.key) return v.value;
    return NAN;
}

// Whether the preset names any row of the section with this title.
bool UsesSection(const LookPreset& preset, std::wstring_view title) {
    for (const LookPresetValue& v : preset.values) {
        const LookParamDef* row = FindLookParam(v.key);
        if (row && title == kLookSections[row->section].title) return true;
    }
    return false;
}

TEST(LookPresetCatalog, EveryPresetKeepsTheCatalogueRules) {
    const std::vector<LookPreset>& catalog = LookPresetCatalog();
    ASSERT_EQ(catalog.size(), std::size(kListed));
    std::set<std::wstring> names, keys;
    std::map<std::wstring, int> keyUse;
    int total = 0;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const LookPreset& preset = catalog[i];
        const std::string label = std::to_string(i) + " " + Narrow(preset.name);
        EXPECT_STREQ(preset.name, kListed[i].name) << label;
        EXPECT_STREQ(preset.category, kListed[i].category) << label;
        EXPECT_EQ(static_cast<int>(preset.values.size()), kListed[i].count) << label;
        EXPECT_GT(std::wcslen(preset.description), 0u) << label;
        total += static_cast<int>(preset.values.size());
        EXPECT_TRUE(names.insert(preset.name).second) << label;
        std::wstring key = preset.name;
        for (wchar_t& c : key) c = c == L' ' ? L'_' : static_cast<wchar_t>(std::towlower(c));
        EXPECT_TRUE(keys.insert(key).second) << label;
        std::set<std::wstring> seen;
        for (const LookPresetValue& v : preset.values) {
            const std::string at = label + " " + Narrow(v.key);
            const LookParamDef* row = FindLookParam(v.key);
            ASSERT_NE(row, nullptr) << at;
            EXPECT_FALSE(row->isToggle) << at;
            EXPECT_TRUE(seen.insert(v.key).second) << at;
            EXPECT_GE(v.value, row->minimum) << at;
            EXPECT_LE(v.value, row->maximum) << at;
            EXPECT_NE(v.value, row->defaultValue) << at;
            if (std::wstring_view(v.key) == L"Exposure") {
                EXPECT_GE(v.value, -1.8) << at;
                EXPECT_LE(v.value, 0.75) << at;
                EXPECT_NEAR(v.value * 100, std::round(v.value * 100), 1e-9) << at;
            } else {
                EXPECT_EQ(v.value, std::round(v.value)) << at;
            }
            ++keyUse[v.key];
        }
        EXPECT_EQ(Has(preset, L"Print Grain"), Has(preset, L"Grain Amount")) << label;
        if (Has(preset, L"Print Grain")) {
            EXPECT_EQ(ValueOf(preset, L"Print Grain"), 100) << label;
        }
    }
    EXPECT_EQ(total, 2755);
    EXPECT_EQ(keyUse[L"Print Grain"], 113);
    EXPECT_EQ(keyUse[L"Print Contrast"], 167);
    EXPECT_EQ(keyUse[L"Color Density"], 141);
    EXPECT_EQ(keyUse[L"Print Tone"], 135);
    for (const wchar_t* never : {L"Midtone Luma", L"Film Curve", L"Vignette Highlights", L"Grain Midtones",
                                 L"Intensity", L"Focus Angle"})
        EXPECT_EQ(keyUse.count(never), 0u) << Narrow(never);

    // The rules each category keeps.
    std::map<std::wstring, std::pair<int, int>> counted;  // presets, presets meeting the rule
    const auto count = [&](const LookPreset& p, bool meets) {
        auto& entry = counted[p.category];
        ++entry.first;
        entry.second += meets ? 1 : 0;
    };
    int glassWithLens = 0, monochromeFull = 0;
    for (const LookPreset& p : catalog) {
        const std::wstring_view category = p.category;
        if (category == L"Film") count(p, Has(p, L"Grain Amount"));
        if (category == L"Glass") {
            count(p, UsesSection(p, L"Vignette"));
            glassWithLens += UsesSection(p, L"Lens") ? 1 : 0;
        }
        if (category == L"Black and White") {
            count(p, UsesSection(p, L"Black and White"));
            monochromeFull += ValueOf(p, L"Monochrome") == 100 ? 1 : 0;
        }
        for (const wchar_t* creative :
             {L"Arcade", L"Cartoon", L"Demoscene", L"Handmade", L"Inferno", L"Surreal"})
            if (category == creative) count(p, UsesSection(p, L"Creative"));
    }
    for (const auto& [category, entry] : counted) {
        const int expected = category == L"Surreal" ? entry.first - 1 : entry.first;
        EXPECT_EQ(entry.second, expected) << Narrow(category);
    }
    EXPECT_EQ(counted[L"Glass"].first, 17);
    EXPECT_EQ(glassWithLens, 16);
    EXPECT_EQ(monochromeFull, 6);

    for (const Given& given : kGiven) {
        const LookPreset& preset = catalog[static_cast<std::size_t>(given.index)];
        const std::string label = Narrow(preset.name);
        EXPECT_STREQ(preset.description, given.description) << label;
        ASSERT_EQ(preset.values.size(), given.values.size()) << label;
        for (std::size_t j = 0; j < given.values.size(); ++j) {
            EXPECT_STREQ(preset.values[j].key, given.values[j].key) << label << " " << j;
            EXPECT_EQ(preset.values[j].value, given.values[j].value) << label << " " << j;
        }
    }
}

TEST(LookPresetCatalog, CategoriesComeInOrderOfFirstAppearanceWithTheirIndexRuns) {
    const std::vector<std::wstring_view> categories = vy::look::LookCategories();
    const std::vector<std::wstring_view> expected = {
        L"Cinematic", L"Film",      L"Mood",     L"Clean",   L"Black and White", L"Portrait",
        L"Glass",     L"Glamour",   L"Vintage",  L"Classic", L"Cartoon",         L"Inferno",
        L"Arcade",    L"Demoscene", L"Handmade", L"Surreal"};
    EXPECT_EQ(categories, expected);
    // The sixteen leading runs, then the mixed tail.
    const std::pair<int, int> runs[] = {{0, 12},    {13, 33},   {34, 47},   {48, 53},  {54, 60},   {61, 66},
                                        {67, 77},   {78, 87},   {88, 97},   {98, 104}, {105, 108}, {109, 113},
                                        {114, 119}, {120, 125}, {126, 129}, {130, 133}};
    const auto& catalog = LookPresetCatalog();
    for (std::size_t c = 0; c < std::size(runs); ++c)
        for (int i = runs[c].first; i <= runs[c].second; ++i)
            EXPECT_EQ(catalog[static_cast<std::size_t>(i)].category, expected[c]) << i;
}

TEST(LookPresetCatalog, FindsPresetsByTheirExactName) {
    struct Case {
        const wchar_t* name;
        int expected;
    };
    const Case cases[] = {{L"Mono", 103}, {L"mono", -1},           {L"Mono ", -1},
                          {L"", -1},      {L"Teal and Orange", 0}, {L"Home Computer Color", 170}};
    for (const Case& c : cases) EXPECT_EQ(vy::look::FindLookPreset(c.name), c.expected) << Narrow(c.name);
}

TEST(LookPresetCatalog, ResolvingAPresetChangesOnlyWhatItNamesAndKeepsEverySectionOn) {
    const auto& catalog = LookPresetCatalog();
    vy::look::LookPayload expected = vy::look::LookPayload::Defaults();
    expected[40] = 100;
    expected[124] = 8;
    EXPECT_EQ(vy::look::ResolveLookPreset(catalog[103]), expected);
    for (const LookPreset& preset : catalog) {
        const vy::look::LookPayload payload = vy::look::ResolveLookPreset(preset);
        for (const vy::look::LookSectionDef& section : kLookSections) {
            if (section.toggleRow < 0) continue;
            EXPECT_EQ(payload[static_cast<std::size_t>(
                          kLookParams[static_cast<std::size_t>(section.toggleRow)].slot)],
                      1.0f)
                << Narrow(preset.name);
        }
        EXPECT_EQ(payload[75], 100.0f) << Narrow(preset.name);
    }
}

}  // namespace
