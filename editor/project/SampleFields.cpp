#include "editor/project/SampleFields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/platform/Base64.h"

namespace kvr::project {

namespace {

constexpr std::size_t kTrackedRecord = 6;
constexpr std::size_t kStabilizationRecord = 9;
constexpr double kPositionScale = 16384;
constexpr double kMotionScale = 64;
constexpr double kRotationScale = 1000;
constexpr double kScaleScale = 10000;

// Rounded half away from zero and clamped; a NaN, which has no integer, is stored as 0.
void PutFixed(std::vector<unsigned char>& bytes, float value, double scale) {
    const double scaled = std::round(static_cast<double>(value) * scale);
    const auto fixed = std::isnan(scaled) ? std::int16_t{0}
                                          : static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
    const auto bits = static_cast<std::uint16_t>(fixed);
    bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
    bytes.push_back(static_cast<unsigned char>(bits >> 8));
}

float GetFixed(const unsigned char* bytes, double scale) {
    const auto bits = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return static_cast<float>(static_cast<std::int16_t>(bits) / scale);
}

std::string Wrap(const std::vector<unsigned char>& bytes) {
    return vy::platform::EncodeBase64(bytes.data(), bytes.size());
}

// The decoded bytes, when they are whole records.
template <typename Sample, typename Read>
bool DecodeRecords(const std::string& text, std::size_t size, std::vector<Sample>& samples, Read&& read) {
    samples.clear();
    std::vector<unsigned char> bytes;
    if (!vy::platform::DecodeBase64(text, bytes) || bytes.size() % size != 0) return false;
    samples.reserve(bytes.size() / size);
    for (std::size_t at = 0; at < bytes.size(); at += size) samples.push_back(read(bytes.data() + at));
    return true;
}

}  // namespace

std::string EncodeTrackedTargetSamples(const std::vector<TrackedTargetSample>& samples) {
    std::vector<unsigned char> bytes;
    bytes.reserve(samples.size() * kTrackedRecord);
    for (const TrackedTargetSample& sample : samples) {
        PutFixed(bytes, sample.x, kPositionScale);
        PutFixed(bytes, sample.y, kPositionScale);
        bytes.push_back(sample.found);
        bytes.push_back(sample.flags);
    }
    return Wrap(bytes);
}

bool DecodeTrackedTargetSamples(const std::string& text, std::vector<TrackedTargetSample>& samples) {
    return DecodeRecords(text, kTrackedRecord, samples, [](const unsigned char* at) {
        return TrackedTargetSample{GetFixed(at, kPositionScale), GetFixed(at + 2, kPositionScale), at[4],
                                   at[5]};
    });
}

std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples) {
    std::vector<unsigned char> bytes;
    bytes.reserve(samples.size() * kStabilizationRecord);
    for (const StabilizationSample& sample : samples) {
        PutFixed(bytes, sample.dx, kMotionScale);
        PutFixed(bytes, sample.dy, kMotionScale);
        PutFixed(bytes, sample.rotation, kRotationScale);
        PutFixed(bytes, sample.scale, kScaleScale);
        bytes.push_back(sample.confidence);
    }
    return Wrap(bytes);
}

bool DecodeStabilizationSamples(const std::string& text, std::vector<StabilizationSample>& samples) {
    return DecodeRecords(text, kStabilizationRecord, samples, [](const unsigned char* at) {
        return StabilizationSample{GetFixed(at, kMotionScale), GetFixed(at + 2, kMotionScale),
                                   GetFixed(at + 4, kRotationScale), GetFixed(at + 6, kScaleScale), at[8]};
    });
}

std::string EncodeMaskScores(const std::vector<unsigned char>& scores) {
    std::vector<unsigned char> bytes;
    for (std::size_t at = 0; at < scores.size();) {
        std::size_t end = at + 1;
        while (end < scores.size() && scores[end] == scores[at]) ++end;
        bytes.push_back(scores[at]);
        for (std::uint64_t length = end - at;;) {
            const auto group = static_cast<unsigned char>(length & 0x7F);
            length >>= 7;
            if (length == 0) {
                bytes.push_back(group);
                break;
            }
            bytes.push_back(static_cast<unsigned char>(group | 0x80));
        }
        at = end;
    }
    return Wrap(bytes);
}

bool DecodeMaskScores(const std::string& text, std::size_t expected, std::vector<unsigned char>& scores) {
    scores.clear();
    // The count comes from the file: never reserve more than a valid mask holds.
    if (expected > kMaxMaskScoreBytes) return false;
    scores.reserve(expected);
    std::vector<unsigned char> bytes;
    if (!vy::platform::DecodeBase64(text, bytes)) return false;
    const auto fail = [&scores] {
        scores.clear();
        return false;
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        const unsigned char value = bytes[at++];
        std::uint64_t length = 0;
        bool complete = false;
        for (int shift = 0; shift <= 56 && at < bytes.size(); shift += 7) {
            const unsigned char group = bytes[at++];
            length |= static_cast<std::uint64_t>(group & 0x7F) << shift;
            if ((group & 0x80) == 0) {
                complete = true;
                break;
            }
        }
        if (!complete || length == 0 || length > expected - scores.size()) return fail();
        scores.insert(scores.end(), static_cast<std::size_t>(length), value);
    }
    return scores.size() == expected ? true : fail();
}

const char* StabilizationModelSlug(StabilizationModel model) {
    switch (model) {
        case StabilizationModel::Translation:
            return "translation";
        case StabilizationModel::Homography:
            return "homography";
        default:
            return "similarity";
    }
}

bool StabilizationModelFromSlug(const std::string& slug, StabilizationModel* model) {
    if (!model) return false;
    for (const StabilizationModel candidate :
         {StabilizationModel::Translation, StabilizationModel::Similarity, StabilizationModel::Homography}) {
        if (slug == StabilizationModelSlug(candidate)) {
            *model = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace kvr::project
