#pragma once

namespace kvr::gfx {

// The sources of the passes that run outside the fused layer kernel, each compiled into its own program.
// Every source starts with kSpecialPassCommonHlsl (the carrier record and the shared helpers).
extern const char* const kSpecialPassCommonHlsl;
extern const char* const kApertureHlsl;
extern const char* const kAnalogTvHlsl;
extern const char* const kFilmEmulationHlsl;
extern const char* const kReceiverHlsl;
extern const char* const kChromaticZoomHlsl;
extern const char* const kPictureTubeHlsl;
extern const char* const kSwirlBokehHlsl;

}  // namespace kvr::gfx
