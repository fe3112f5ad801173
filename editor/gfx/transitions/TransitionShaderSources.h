#pragma once

// Sources of the shader families are string literals joined at compile time: each definition includes its
// family's helper text (the .inc files here, raw string literals) before its own design.

namespace kvr::gfx::shaders::detail {

// Sources of the material and legacy families, by package id of their first row.
extern const char kEditorialSource[];
extern const char kMaterialBurnSource[];
extern const char kArchiveSource[];
extern const char kBuiltinSpatialSource[];
extern const char kBuiltinKineticSource[];
extern const char kWipeSource[];
extern const char kShapeBandSource[];
extern const char kChromaBloomSource[];
extern const char kColorBridgeSource[];
extern const char kHeatPassSource[];
extern const char kKaleidoscopeFoldSource[];
extern const char kLumaDissolveSource[];
extern const char kMeltSource[];
extern const char kChannelChangeSource[];
extern const char kCrtCollapseSource[];
extern const char kUhfDialSpinSource[];
extern const char kVerticalRollSource[];
extern const char kSignalDropoutSource[];
extern const char kDegaussSwapSource[];
extern const char kSlideCarouselSource[];
extern const char kLensRevolverSource[];
extern const char kGateFlareSource[];
extern const char kImageCircleSource[];
extern const char kFilterSlideSource[];
extern const char kAnamorphicPullSource[];

}  // namespace kvr::gfx::shaders::detail
