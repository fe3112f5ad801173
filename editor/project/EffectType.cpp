#include "editor/project/EffectType.h"

#include <array>

#include "editor/project/PostFx.h"

namespace kvr::project {
namespace {

using Unit = EffectProgramUnit;

enum class Family { None, Tape, Creative, Overlay, Backdrop, Lens, PostFx };

struct TypeRow {
    const char* key;
    const wchar_t* name;
    const wchar_t* category;
    EffectProgramUnit unit;
    Family family;
    int familyIndex;  // -1 outside a family
};

// clang-format off
constexpr std::array<TypeRow, kEffectTypeCount> kTypes{{
    {"transform", L"Transform", L"Geometry", Unit::VideoPixels, Family::None, -1},  // 0
    {"gaussianBlur", L"Gaussian Blur", L"Detail", Unit::VideoPixels, Family::None, -1},  // 1
    {"brightnessContrast", L"Brightness Contrast", L"Color", Unit::VideoPixels, Family::None, -1},  // 2
    {"colorBalance", L"Color Adjust", L"Color", Unit::VideoPixels, Family::None, -1},  // 3
    {"lumaKey", L"Luma Key", L"Keying", Unit::VideoPixels, Family::None, -1},  // 4
    {"chromaKey", L"Chroma Key", L"Keying", Unit::VideoPixels, Family::None, -1},  // 5
    {"dropShadow", L"Drop Shadow", L"Detail", Unit::VideoPixels, Family::None, -1},  // 6
    {"sharpen", L"Sharpen", L"Detail", Unit::VideoPixels, Family::None, -1},  // 7
    {"stabilize", L"Stabilize", L"Detail", Unit::VideoPixels, Family::None, -1},  // 8
    {"slowShutter", L"Slow Shutter", L"Time", Unit::TemporalBlend, Family::None, -1},  // 9
    {"stepRate", L"Step Rate", L"Time", Unit::FrameSelection, Family::None, -1},  // 10
    {"frameHold", L"Frame Hold", L"Time", Unit::FrameSelection, Family::None, -1},  // 11
    {"timecode", L"Timecode", L"Time", Unit::VideoPixels, Family::None, -1},  // 12
    {"vhs", L"VHS", L"Analog", Unit::VideoPixels, Family::Tape, 0},  // 13
    {"oldFilm", L"Old Film", L"Analog", Unit::VideoPixels, Family::Tape, 1},  // 14
    {"filmBurn", L"Film Burn", L"Analog", Unit::VideoPixels, Family::Tape, 2},  // 15
    {"nightScope", L"Night Scope", L"Analog", Unit::VideoPixels, Family::Tape, 3},  // 16
    {"toyCamera", L"Toy Camera", L"Analog", Unit::VideoPixels, Family::Tape, 4},  // 17
    {"look", L"Look", L"Color", Unit::VideoPixels, Family::None, -1},  // 18
    {"celShade", L"Cel Shade", L"Stylize", Unit::VideoPixels, Family::Creative, 0},  // 19
    {"inkBleed", L"Ink Bleed", L"Stylize", Unit::VideoPixels, Family::Creative, 1},  // 20
    {"paintDrip", L"Paint Drip", L"Stylize", Unit::VideoPixels, Family::Creative, 2},  // 21
    {"crtScanlines", L"CRT Scanlines", L"Stylize", Unit::VideoPixels, Family::Creative, 3},  // 22
    {"pixelGrid", L"Pixel Grid", L"Stylize", Unit::VideoPixels, Family::Creative, 4},  // 23
    {"signalTear", L"Signal Tear", L"Stylize", Unit::VideoPixels, Family::Creative, 5},  // 24
    {"neonEdge", L"Neon Edge", L"Stylize", Unit::VideoPixels, Family::Creative, 6},  // 25
    {"plasmaBloom", L"Plasma Bloom", L"Stylize", Unit::VideoPixels, Family::Creative, 7},  // 26
    {"prismSpin", L"Prism Spin", L"Stylize", Unit::VideoPixels, Family::Creative, 8},  // 27
    {"thermalScan", L"Thermal Scan", L"Stylize", Unit::VideoPixels, Family::Creative, 9},  // 28
    {"heatShimmer", L"Heat Shimmer", L"Stylize", Unit::VideoPixels, Family::Creative, 10},  // 29
    {"xRayPulse", L"X-Ray Pulse", L"Stylize", Unit::VideoPixels, Family::Creative, 11},  // 30
    {"filmGrain", L"Film Grain", L"Overlay", Unit::VideoPixels, Family::Overlay, 0},  // 31
    {"dither", L"Dither", L"Overlay", Unit::VideoPixels, Family::Overlay, 1},  // 32
    {"halftone", L"Halftone", L"Overlay", Unit::VideoPixels, Family::Overlay, 2},  // 33
    {"bokeh", L"Bokeh", L"Overlay", Unit::VideoPixels, Family::Overlay, 3},  // 34
    {"dustAndScratches", L"Dust and Scratches", L"Overlay", Unit::VideoPixels, Family::Overlay, 4},  // 35
    {"lightLeak", L"Light Leak", L"Overlay", Unit::VideoPixels, Family::Overlay, 5},  // 36
    {"gradientWash", L"Gradient Wash", L"Overlay", Unit::VideoPixels, Family::Overlay, 6},  // 37
    {"softNoise", L"Soft Noise", L"Overlay", Unit::VideoPixels, Family::Overlay, 7},  // 38
    {"particleSystem", L"Particle System", L"Generate", Unit::VideoPixels, Family::None, -1},  // 39
    {"musicVisualization", L"Music Visualization", L"Generate", Unit::VideoPixels, Family::None, -1},  // 40
    {"border", L"Border", L"Detail", Unit::Placement, Family::None, -1},  // 41
    {"gain", L"Gain", L"Levels", Unit::Audio, Family::None, -1},  // 42
    {"highPass", L"High Pass", L"Filters", Unit::Audio, Family::None, -1},  // 43
    {"lowPass", L"Low Pass", L"Filters", Unit::Audio, Family::None, -1},  // 44
    {"compressor", L"Compressor", L"Dynamics", Unit::Audio, Family::None, -1},  // 45
    {"backdrop_drift", L"Drift", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 0},  // 46
    {"backdrop_warp", L"Warp", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 1},  // 47
    {"backdrop_liquid", L"Liquid", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 2},  // 48
    {"backdrop_aurora", L"Aurora", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 3},  // 49
    {"backdrop_caustics", L"Caustics", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 4},  // 50
    {"backdrop_nebula", L"Nebula", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 5},  // 51
    {"backdrop_smoke", L"Smoke", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 6},  // 52
    {"backdrop_ripples", L"Ripples", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 7},  // 53
    {"backdrop_grid_horizon", L"Grid Horizon", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 8},  // 54
    {"backdrop_starfield", L"Starfield", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 9},  // 55
    {"backdrop_tunnel", L"Tunnel", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 10},  // 56
    {"backdrop_bars", L"Bars", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 11},  // 57
    {"backdrop_rotozoom", L"Rotozoom", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 12},  // 58
    {"backdrop_twister", L"Twister", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 13},  // 59
    {"backdrop_truchet", L"Truchet", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 14},  // 60
    {"backdrop_halftone_wave", L"Halftone Wave", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 15},  // 61
    {"backdrop_metaballs", L"Metaballs", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 16},  // 62
    {"backdrop_escape", L"Escape", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 17},  // 63
    {"backdrop_kaleidoscope", L"Kaleidoscope", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 18},  // 64
    {"backdrop_voronoi", L"Voronoi", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 19},  // 65
    {"backdrop_flow", L"Flow", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 20},  // 66
    {"backdrop_volume", L"Volume", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 21},  // 67
    {"backdrop_corridor", L"Corridor", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 22},  // 68
    {"backdrop_refract", L"Refract", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 23},  // 69
    {"cutout", L"Cutout", L"Keying", Unit::VideoPixels, Family::None, -1},  // 70
    {"denoise", L"Denoise", L"Restoration", Unit::Audio, Family::None, -1},  // 71
    {"backdrop_field_recorder", L"Field Recorder", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 24},  // 72
    {"backdrop_long_range_scope", L"Long-Range Scope", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 25},  // 73
    {"backdrop_watchtower", L"Watchtower", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 26},  // 74
    {"backdrop_neon_circuit", L"Neon Circuit", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 27},  // 75
    {"backdrop_ink_notes", L"Ink Notes", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 28},  // 76
    {"backdrop_gilded_garden", L"Gilded Garden", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 29},  // 77
    {"follow", L"Follow", L"Detail", Unit::Placement, Family::None, -1},  // 78
    {"lensAnamorphic", L"Anamorphic", L"Lens", Unit::VideoPixels, Family::Lens, 0},  // 79
    {"lensSwirl", L"Swirl Lens", L"Lens", Unit::VideoPixels, Family::Lens, 1},  // 80
    {"lensMist", L"Mist Filter", L"Lens", Unit::VideoPixels, Family::Lens, 2},  // 81
    {"lensOldGlass", L"Old Glass", L"Lens", Unit::VideoPixels, Family::Lens, 3},  // 82
    {"lensTiltShift", L"Tilt Shift", L"Lens", Unit::VideoPixels, Family::Lens, 4},  // 83
    {"paperTexture", L"Paper Texture", L"Overlay", Unit::VideoPixels, Family::Overlay, 8},  // 84
    {"shadowPattern", L"Shadow Pattern", L"Overlay", Unit::VideoPixels, Family::Overlay, 9},  // 85
    {"backdrop_lightwell", L"Lightwell", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 30},  // 86
    {"backdrop_bulletin_layers", L"Bulletin Layers", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 31},  // 87
    {"backdrop_elastic_blocks", L"Elastic Blocks", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 32},  // 88
    {"backdrop_paper_hills", L"Paper Hills", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 33},  // 89
    {"backdrop_offset_print", L"Offset Print", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 34},  // 90
    {"backdrop_signal_ledger", L"Signal Ledger", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 35},  // 91
    {"backdrop_morning_linen", L"Morning Linen", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 36},  // 92
    {"bloom", kPostFxDescriptions[0].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 0},  // 93
    {"posterize", kPostFxDescriptions[1].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 1},  // 94
    {"vignette", kPostFxDescriptions[2].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 2},  // 95
    {"chromaticAberration", kPostFxDescriptions[3].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 3},  // 96
    {"lensDistortion", kPostFxDescriptions[4].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 4},  // 97
    {"directionalBlur", kPostFxDescriptions[5].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 5},  // 98
    {"radialBlur", kPostFxDescriptions[6].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 6},  // 99
    {"zoomBlur", kPostFxDescriptions[7].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 7},  // 100
    {"pixelate", kPostFxDescriptions[8].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 8},  // 101
    {"edgeDetect", kPostFxDescriptions[9].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 9},  // 102
    {"emboss", kPostFxDescriptions[10].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 10},  // 103
    {"toneMap", kPostFxDescriptions[11].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 11},  // 104
    {"lensFlare", kPostFxDescriptions[12].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 12},  // 105
    {"lightShafts", kPostFxDescriptions[13].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 13},  // 106
    {"lensDirt", kPostFxDescriptions[14].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 14},  // 107
    {"bleachBypass", kPostFxDescriptions[15].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 15},  // 108
    {"duotone", kPostFxDescriptions[16].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 16},  // 109
    {"colorThreshold", kPostFxDescriptions[17].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 17},  // 110
    {"colorInvert", kPostFxDescriptions[18].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 18},  // 111
    {"solarize", kPostFxDescriptions[19].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 19},  // 112
    {"channelSplit", kPostFxDescriptions[20].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 20},  // 113
    {"heatDistortion", kPostFxDescriptions[21].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 21},  // 114
    {"screenShake", kPostFxDescriptions[22].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 22},  // 115
    {"digitalGlitch", kPostFxDescriptions[23].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 23},  // 116
    {"kaleidoscope", kPostFxDescriptions[24].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 24},  // 117
    {"edgeSmoothing", kPostFxDescriptions[25].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 25},  // 118
    {"deband", kPostFxDescriptions[26].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 26},  // 119
    {"letterbox", kPostFxDescriptions[27].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 27},  // 120
    {"crossProcess", kPostFxDescriptions[28].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 28},  // 121
    {"colorIsolation", kPostFxDescriptions[29].name, L"Post FX", Unit::VideoPixels, Family::PostFx, 29},  // 122
    {"aperture", L"Aperture", L"Framing", Unit::Placement, Family::None, -1},  // 123
    {"analogTv", L"Analog TV", L"Analog", Unit::VideoPixels, Family::None, -1},  // 124
    {"captions", L"Captions", L"Generate", Unit::VideoPixels, Family::None, -1},  // 125
    {"backdrop_pastel_terraces", L"Pastel Terraces", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 37},  // 126
    {"backdrop_cloud_cushions", L"Cloud Cushions", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 38},  // 127
    {"backdrop_candy_melt", L"Candy Melt", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 39},  // 128
    {"backdrop_comic_swell", L"Comic Swell", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 40},  // 129
    {"backdrop_midnight_facets", L"Midnight Facets", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 41},  // 130
    {"backdrop_nocturne_rings", L"Nocturne Rings", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 42},  // 131
    {"backdrop_velvet_hearts", L"Velvet Hearts", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 43},  // 132
    {"backdrop_porcelain_hearts", L"Porcelain Hearts", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 44},  // 133
    {"backdrop_midnight_hearts", L"Midnight Hearts", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 45},  // 134
    {"backdrop_rosewater", L"Rosewater", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 46},  // 135
    {"backdrop_scarlet_paper", L"Scarlet Paper", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 47},  // 136
    {"backdrop_love_letters", L"Love Letters", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 48},  // 137
    {"backdrop_ink_hearts", L"Ink Hearts", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 49},  // 138
    {"backdrop_blush_stickers", L"Blush Stickers", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 50},  // 139
    {"backdrop_chromatic_orchard", L"Chromatic Orchard", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 51},  // 140
    {"backdrop_watching_garden", L"Watching Garden", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 52},  // 141
    {"backdrop_melted_checkers", L"Melted Checkers", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 53},  // 142
    {"backdrop_lunar_ink", L"Lunar Ink", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 54},  // 143
    {"backdrop_marshmallow_parade", L"Marshmallow Parade", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 55},  // 144
    {"backdrop_sleepy_planets", L"Sleepy Planets", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 56},  // 145
    {"backdrop_jellybean_jumble", L"Jellybean Jumble", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 57},  // 146
    {"backdrop_wobbly_windows", L"Wobbly Windows", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 58},  // 147
    {"backdrop_noodle_dance", L"Noodle Dance", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 59},  // 148
    {"backdrop_bubble_tea", L"Bubble Tea", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 60},  // 149
    {"backdrop_mushroom_village", L"Mushroom Village", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 61},  // 150
    {"backdrop_sock_hop", L"Sock Hop", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 62},  // 151
    {"backdrop_gummy_gears", L"Gummy Gears", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 63},  // 152
    {"backdrop_googly_pebbles", L"Googly Pebbles", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 64},  // 153
    {"backdrop_cozy_quilt", L"Cozy Quilt", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 65},  // 154
    {"backdrop_toasty_tiles", L"Toasty Tiles", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 66},  // 155
    {"backdrop_squiggle_safari", L"Squiggle Safari", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 67},  // 156
    {"backdrop_daisy_disco", L"Daisy Disco", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 68},  // 157
    {"backdrop_pudding_peaks", L"Pudding Peaks", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 69},  // 158
    {"backdrop_paper_kites", L"Paper Kites", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 70},  // 159
    {"backdrop_sweater_weather", L"Sweater Weather", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 71},  // 160
    {"backdrop_rubber_rainbows", L"Rubber Rainbows", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 72},  // 161
    {"backdrop_lava_lounge", L"Lava Lounge", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 73},  // 162
    {"backdrop_moonlit_mobiles", L"Moonlit Mobiles", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 74},  // 163
    {"backdrop_pixel_plasma", L"Pixel Plasma", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 75},  // 164
    {"backdrop_copper_cascade", L"Copper Cascade", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 76},  // 165
    {"backdrop_bitplane_tunnel", L"Bitplane Tunnel", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 77},  // 166
    {"backdrop_diskette_rotozoom", L"Diskette Rotozoom", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 78},  // 167
    {"backdrop_raster_ribbons", L"Raster Ribbons", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 79},  // 168
    {"backdrop_dot_matrix_flight", L"Dot Matrix Flight", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 80},  // 169
    {"backdrop_interlace_rings", L"Interlace Rings", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 81},  // 170
    {"backdrop_checker_odyssey", L"Checker Odyssey", L"Backdrop", Unit::VideoPixels, Family::Backdrop, 82},  // 171
    {"analogFinish", L"Analog Finish", L"Color", Unit::VideoPixels, Family::None, -1},  // 172
    {"receiver", L"Receiver", L"Analog", Unit::VideoPixels, Family::None, -1},  // 173
    {"chromaticZoom", L"Chromatic Zoom", L"Post FX", Unit::VideoPixels, Family::None, -1},  // 174
    {"pictureTube", L"Picture Tube", L"Analog", Unit::VideoPixels, Family::None, -1},  // 175
    {"swirlBokeh", L"Swirl Bokeh", L"Lens", Unit::VideoPixels, Family::None, -1},  // 176
}};
// clang-format on

// Keys of creative effects that were folded into the twelve current ones; the i-th reads as
// 19 + 3 * (i / 10) + (i % 10) % 3.
constexpr std::array<const char*, 40> kRetiredCreativeKeys{
    "toonImpact",          "inkPanic",         "rubberReality",
    "boilingOutline",      "comicDetonation",  "meltedCrayon",
    "fireTrail",           "emberSwarm",       "infernoPortal",
    "pixelCombustion",     "arcadeDamage",     "comboFrenzy",
    "bossWarning",         "powerUpAura",      "lowHealthVision",
    "pixelMagnet",         "voxelExplosion",   "crtPossession",
    "dataCorruptionBloom", "glitchTentacles",  "infiniteFeedbackTunnel",
    "plasmaStorm",         "copperBarCrusher", "rasterWarp",
    "tunnelFlight",        "metaballMutation", "fractalInfection",
    "kaleidoscopeReactor", "impossibleMosaic", "gravityFailure",
    "paperMonster",        "stickerStampede",  "googlyEverything",
    "slimeLens",           "bubbleTrouble",    "xRayFreakout",
    "dreamEater",          "timeSmear",        "reverseDebris",
    "beatBeast",
};

const TypeRow* RowOf(EffectType type) {
    const auto n = static_cast<std::uint32_t>(type);
    return n < kEffectTypeCount ? &kTypes[n] : nullptr;
}

int IndexIn(EffectType type, Family family) {
    const TypeRow* row = RowOf(type);
    return row && row->family == family ? row->familyIndex : -1;
}

bool IsIn(EffectType type, Family family) {
    return IndexIn(type, family) >= 0;
}

bool InRange(EffectType type, std::uint32_t first, std::uint32_t last) {
    const auto n = static_cast<std::uint32_t>(type);
    return n >= first && n <= last;
}

}  // namespace

std::string_view EffectProgramUnitKey(EffectProgramUnit unit) {
    switch (unit) {
        case Unit::FrameSelection:
            return "frame_selection";
        case Unit::TemporalBlend:
            return "temporal_blend";
        case Unit::VideoPixels:
            return "video_pixels";
        case Unit::Placement:
            return "placement";
        case Unit::Audio:
            return "audio";
    }
    return "video_pixels";
}

const char* EffectTypeKey(EffectType type) {
    const TypeRow* row = RowOf(type);
    return row ? row->key : kTypes[0].key;
}

bool EffectTypeFromKey(std::string_view key, EffectType* type) {
    if (!type) return false;
    if (key == "filmEmulation") {
        *type = EffectType::AnalogFinish;
        return true;
    }
    for (std::uint32_t n = 0; n < kEffectTypeCount; ++n) {
        if (key == kTypes[n].key) {
            *type = static_cast<EffectType>(n);
            return true;
        }
    }
    for (std::uint32_t i = 0; i < kRetiredCreativeKeys.size(); ++i) {
        if (key == kRetiredCreativeKeys[i]) {
            *type = static_cast<EffectType>(19 + 3 * (i / 10) + (i % 10) % 3);
            return true;
        }
    }
    return false;
}

std::wstring_view EffectName(EffectType type) {
    const TypeRow* row = RowOf(type);
    return row ? row->name : L"Effect";
}

std::wstring_view EffectCategory(EffectType type) {
    const TypeRow* row = RowOf(type);
    return row ? row->category : L"";
}

bool IsCategoryCollapsedByDefault(std::wstring_view category) {
    return category == L"Backdrop" || category == L"Stylize";
}

std::wstring_view EffectUsageHint(EffectType type) {
    if (IsPostFxEffect(type)) return kPostFxDescriptions[PostFxEffectIndex(type)].usageHint;
    switch (type) {
        case EffectType::DropShadow:
            return L"Shadows transparent edges on titles, graphics, and keyed footage. It has no visible "
                   L"result on "
                   L"an opaque picture; use Border for that.";
        case EffectType::Border:
            return L"Frames an opaque placed picture and can cast a rectangular shadow. For a shadow that "
                   L"follows "
                   L"transparent edges, use Drop Shadow.";
        case EffectType::Follow:
            return L"Pans and zooms so a marked target stays framed. Mark the target in the Output Viewer, "
                   L"then "
                   L"analyze the source once; the framing knobs are instant after that. Zoom must be above "
                   L"100 "
                   L"percent for there to be any room to pan.";
        case EffectType::Captions:
            return L"Draws a Transcript track on this clip. Use a transparent Blank clip for captions on "
                   L"their own "
                   L"video layer.";
        case EffectType::AnalogFinish:
            return L"Apply film color, grain, and halation. Keep Input Encoding at Project Managed for "
                   L"converted "
                   L"footage; select a camera profile for unconverted camera footage.";
        case EffectType::Receiver:
            return L"A television tuner and a tape deck failing together. Snow, roll, tear, hum, tracking, "
                   L"and "
                   L"dropouts come out of how those circuits respond. Every control starts healthy, so the "
                   L"picture "
                   L"does not change until one is turned.";
        case EffectType::ChromaticZoom:
            return L"A zoom streak whose color channels travel different distances, with grain and vibrance "
                   L"on the "
                   L"same pass. Every control starts at rest, so the picture does not change until one is "
                   L"turned.";
        case EffectType::PictureTube:
            return L"Draws the picture on curved glass, with scanlines, a shadow mask, and phosphor glow. "
                   L"Every "
                   L"control starts at rest, so the picture does not change until one is turned.";
        case EffectType::SwirlBokeh:
            return L"Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. "
                   L"Size "
                   L"starts at rest, so the picture does not change until it is turned up.";
        default:
            return L"";
    }
}

EffectDomain DomainOf(EffectType type) {
    return ProgramUnitOf(type) == Unit::Audio ? EffectDomain::Audio : EffectDomain::Video;
}

EffectProgramUnit ProgramUnitOf(EffectType type) {
    const TypeRow* row = RowOf(type);
    return row ? row->unit : Unit::VideoPixels;
}

bool IsTapeEffect(EffectType type) {
    return IsIn(type, Family::Tape);
}
int TapeEffectIndex(EffectType type) {
    return IndexIn(type, Family::Tape);
}
bool IsCreativeEffect(EffectType type) {
    return IsIn(type, Family::Creative);
}
int CreativeEffectIndex(EffectType type) {
    return IndexIn(type, Family::Creative);
}
bool IsOverlayEffect(EffectType type) {
    return IsIn(type, Family::Overlay);
}
int OverlayEffectIndex(EffectType type) {
    return IndexIn(type, Family::Overlay);
}
bool IsLensEffect(EffectType type) {
    return IsIn(type, Family::Lens);
}
int LensEffectIndex(EffectType type) {
    return IndexIn(type, Family::Lens);
}
bool IsBackdropEffect(EffectType type) {
    return IsIn(type, Family::Backdrop);
}
int BackdropEffectIndex(EffectType type) {
    return IndexIn(type, Family::Backdrop);
}
bool IsPostFxEffect(EffectType type) {
    return IsIn(type, Family::PostFx);
}
int PostFxEffectIndex(EffectType type) {
    return IndexIn(type, Family::PostFx);
}

bool IsBackdropOverlay(EffectType type) {
    return InRange(type, 72, 77);
}

bool EffectHasMix(EffectType type) {
    return InRange(type, 1, 5) || type == EffectType::Sharpen || type == EffectType::SlowShutter ||
           IsTapeEffect(type) || IsCreativeEffect(type) || type == EffectType::Cutout || IsLensEffect(type) ||
           IsPostFxEffect(type) || type == EffectType::AnalogTv || InRange(type, 172, 176);
}

bool EffectHonorsPreviewView(EffectType type) {
    return type == EffectType::LumaKey || type == EffectType::ChromaKey || type == EffectType::Cutout;
}

}  // namespace kvr::project
