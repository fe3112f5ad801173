#pragma once

#include <vector>

// Crop placement that keeps a tracked subject in frame. Coordinates are fractions of the picture, 0.5 the
// centre. Pure functions, any thread.
namespace kvr::media {

struct FollowInputSample {
    double x = 0.5;
    double y = 0.5;
    bool valid = false;
};

struct FollowAimSample {
    double x = 0.5;
    double y = 0.5;
};

struct FollowCameraSettings {
    double zoom = 1;       // the crop shows 1/zoom of the picture; below 1 counts as 1
    double smoothing = 0;  // 0..1
    double deadZone = 0;   // 0..0.5 of the crop's half-size
    double offsetX = 0;    // -0.5..0.5: where the subject sits inside the crop
    double offsetY = 0;
};

struct FollowCameraSample {
    double x = 0.5;
    double y = 0.5;
};

// deadZone in picture units; smoothing clamped into 0..1.
void BuildFollowAim(const std::vector<FollowInputSample>& inputs, double deadZone, double smoothing,
                    std::vector<FollowAimSample>& out);
FollowCameraSample FinishFollowCamera(const FollowAimSample& aim, double zoom, double offsetX,
                                      double offsetY);
void BuildFollowCamera(const std::vector<FollowInputSample>& inputs, const FollowCameraSettings& settings,
                       std::vector<FollowCameraSample>& out);

}  // namespace kvr::media
