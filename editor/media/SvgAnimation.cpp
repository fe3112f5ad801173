#include "editor/media/SvgAnimation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <vector>

#include <nanosvg/nanosvg.h>

#include "editor/media/SvgDocument.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

namespace {

constexpr std::size_t kMaxListItems = 4096;
constexpr std::int32_t kMaxRasterSide = 8192;
constexpr std::int64_t kMinimumLength = vy::kTicksPerSecond / 30;
constexpr double kTwoTo63 = 9223372036854775808.0;

constexpr std::array<std::string_view, 18> kAnimatable = {"x",
                                                          "y",
                                                          "r",
                                                          "cx",
                                                          "cy",
                                                          "rx",
                                                          "ry",
                                                          "x1",
                                                          "x2",
                                                          "y1",
                                                          "y2",
                                                          "width",
                                                          "height",
                                                          "opacity",
                                                          "fill-opacity",
                                                          "stroke-width",
                                                          "stroke-opacity",
                                                          "stroke-dashoffset"};
constexpr std::array<std::string_view, 17> kAllowedAttributes = {
    "xmlns",      "id",        "begin",       "dur",           "end",          "from",
    "to",         "by",        "fill",        "values",        "calcMode",     "keyTimes",
    "keySplines", "repeatDur", "repeatCount", "attributeName", "attributeType"};
constexpr std::array<std::string_view, 8> kLengthUnits = {"px", "em", "ex", "in", "cm", "mm", "pt", "pc"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// a to b at t, exactly b at 1 and never outside the two.
double Interpolate(double a, double b, double t) {
    if (t >= 1.0) return b;
    if ((a < 0) != (b < 0) || a == 0 || b == 0) return t * b + (1 - t) * a;
    const double value = a + (b - a) * t;
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

double Bezier(double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

}  // namespace

struct SvgAnimation::Impl {
    struct Track {
        pugi::xml_node target;
        std::string attribute;
        std::string baseText;
        std::string unit;
        bool hasBase = false;
        bool freeze = false;
        bool discrete = false;
        std::int64_t begin = 0;
        std::int64_t simpleDuration = 0;
        std::int64_t activeDuration = 0;
        std::vector<double> values;
        std::vector<double> keyTimes;
        std::vector<std::array<double, 4>> keySplines;
    };

    std::string sourceText;
    std::string lastError;
    pugi::xml_document document;
    std::vector<Track> tracks;
    std::int64_t duration = 0;
    std::int32_t rasterWidth = 1;
    std::int32_t rasterHeight = 1;

    bool Fail(std::string message) {
        lastError = std::move(message);
        tracks.clear();
        duration = 0;
        return false;
    }

    static std::string_view Trim(std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
        return text;
    }

    // A plain number, or with unit set a number with an optional unit.
    static bool Number(std::string_view text, double* value, std::string* unit) {
        text = Trim(text);
        if (text.empty()) return false;
        if (text.front() == '+') text.remove_prefix(1);
        if (!ReadSvgNumberPrefix(text, value)) return false;
        const std::string_view rest = Trim(text);
        if (!unit) return rest.empty();
        if (!rest.empty() && rest != "%" && !OneOf(kLengthUnits, rest)) return false;
        *unit = std::string(rest);
        return true;
    }

    static bool TwoDigits(std::string_view text, int* value) {
        if (text.size() != 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
            !std::isdigit(static_cast<unsigned char>(text[1])))
            return false;
        *value = (text[0] - '0') * 10 + (text[1] - '0');
        return true;
    }

    static bool Clock(std::string_view text, std::int64_t* ticks) {
        text = Trim(text);
        double seconds = 0;
        if (text.find(':') != std::string_view::npos) {
            double sign = 1;
            if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
                sign = text.front() == '-' ? -1 : 1;
                text.remove_prefix(1);
            }
            std::vector<std::string_view> parts;
            for (std::size_t start = 0;;) {
                const std::size_t colon = text.find(':', start);
                parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
                if (colon == std::string_view::npos) break;
                start = colon + 1;
            }
            if (parts.size() > 3) return false;
            double hours = 0;
            if (parts.size() == 3) {
                const std::string_view h = parts[0];
                if (h.empty() || !std::all_of(h.begin(), h.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                    }))
                    return false;
                for (const char c : h) hours = hours * 10 + (c - '0');
            }
            int minutes = 0;
            if (!TwoDigits(parts[parts.size() - 2], &minutes) || minutes >= 60) return false;
            std::string_view secondsText = parts.back();
            const std::size_t dot = secondsText.find('.');
            int wholeSeconds = 0;
            if (!TwoDigits(secondsText.substr(0, dot), &wholeSeconds)) return false;
            double fraction = 0;
            if (dot != std::string_view::npos) {
                const std::string_view digits = secondsText.substr(dot + 1);
                if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                    }))
                    return false;
                double scale = 0.1;
                for (const char c : digits) {
                    fraction += (c - '0') * scale;
                    scale /= 10;
                }
            }
            const double s = wholeSeconds + fraction;
            if (s >= 60) return false;
            seconds = sign * (hours * 3600 + minutes * 60 + s);
        } else {
            double unit = 1;
            if (text.ends_with("ms")) {
                unit = 0.001;
                text.remove_suffix(2);
            } else if (text.size() >= 3 && text.ends_with("min")) {
                unit = 60;
                text.remove_suffix(3);
            } else if (text.ends_with("h")) {
                unit = 3600;
                text.remove_suffix(1);
            } else if (text.ends_with("s")) {
                text.remove_suffix(1);
            }
            double count = 0;
            if (!Number(text, &count, nullptr)) return false;
            seconds = count * unit;
        }
        const double value = std::round(seconds * static_cast<double>(vy::kTicksPerSecond));
        if (!std::isfinite(value) || std::fabs(value) >= kTwoTo63) return false;
        *ticks = static_cast<std::int64_t>(value);
        return true;
    }

    static bool List(std::string_view text, const std::function<bool(std::string_view)>& item) {
        std::size_t count = 0;
        for (std::size_t start = 0;;) {
            const std::size_t semicolon = text.find(';', start);
            const std::string_view part = Trim(text.substr(
                start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start));
            if (part.empty() || ++count > kMaxListItems || !item(part)) return false;
            if (semicolon == std::string_view::npos) return true;
            start = semicolon + 1;
        }
    }

    bool ReadTrack(const pugi::xml_node& element);
};

bool SvgAnimation::Impl::ReadTrack(const pugi::xml_node& element) {
    const std::string_view kind = element.name();
    const std::string attributeName = element.attribute("attributeName").value();
    if (!OneOf(kAnimatable, attributeName))
        return Fail("SVG animation of this attribute is not implemented: " + attributeName);
    for (const pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (!name.starts_with("xmlns:") && !OneOf(kAllowedAttributes, name))
            return Fail("SVG animation attribute is not implemented: " + std::string(name));
    }
    if (const pugi::xml_attribute type = element.attribute("attributeType")) {
        const std::string_view value = type.value();
        if (value != "XML" && value != "auto") return Fail("SVG CSS animation targets are not implemented.");
    }
    Track track;
    track.target = element.parent();
    track.attribute = attributeName;
    for (const Track& other : tracks)
        if (other.target == track.target && other.attribute == track.attribute)
            return Fail("Composed SVG animations of the same attribute are not implemented.");
    if (const pugi::xml_attribute base = track.target.attribute(attributeName.c_str())) {
        track.hasBase = true;
        track.baseText = base.value();
    }
    const auto has = [&](const char* name) { return static_cast<bool>(element.attribute(name)); };
    const auto text = [&](const char* name) { return std::string_view(element.attribute(name).value()); };

    if (has("begin") && !Clock(text("begin"), &track.begin))
        return Fail("This SVG animation begin time is not implemented.");
    if (!has("dur") || !Clock(text("dur"), &track.simpleDuration) || track.simpleDuration <= 0)
        return Fail("This SVG animation requires a finite positive duration.");
    double count = 1;
    if (has("repeatCount")) {
        const std::string_view repeat = Trim(text("repeatCount"));
        if (repeat != "indefinite" && (!Number(repeat, &count, nullptr) || !(count > 0)))
            return Fail("This SVG animation repeat count is not implemented.");
        if (repeat == "indefinite") count = 1;
    }
    const double active = std::round(count * static_cast<double>(track.simpleDuration));
    if (!(active < kTwoTo63)) return Fail("The SVG animation duration exceeds the timeline limit.");
    track.activeDuration = static_cast<std::int64_t>(active);
    if (has("repeatDur")) {
        const std::string_view repeatDur = Trim(text("repeatDur"));
        if (repeatDur != "indefinite") {
            std::int64_t ticks = 0;
            if (!Clock(repeatDur, &ticks) || ticks <= 0) return Fail("Invalid SVG repeat duration.");
            if (!has("repeatCount") || ticks < track.activeDuration) track.activeDuration = ticks;
        }
    }
    if (has("end")) {
        std::int64_t end = 0;
        std::int64_t span = 0;
        if (!Clock(text("end"), &end) || end < track.begin || __builtin_sub_overflow(end, track.begin, &span))
            return Fail("This SVG animation end time is not implemented.");
        track.activeDuration = std::min(track.activeDuration, span);
    }
    std::int64_t trackEnd = 0;
    if (__builtin_add_overflow(track.begin, track.activeDuration, &trackEnd))
        return Fail("The SVG animation end exceeds the timeline limit.");
    const std::string_view fill = Trim(text("fill"));
    if (fill == "freeze") {
        track.freeze = true;
    } else if (!fill.empty() && fill != "remove") {
        return Fail("Invalid SVG animation fill mode.");
    }
    const bool isSet = kind == "set";
    const std::string_view calcMode = Trim(text("calcMode"));
    if (isSet || calcMode == "discrete") {
        track.discrete = true;
    } else if (!calcMode.empty() && calcMode != "linear" && calcMode != "paced" && calcMode != "spline") {
        return Fail("This SVG calculation mode is not implemented.");
    }
    const bool paced = !isSet && calcMode == "paced";
    const bool spline = !isSet && calcMode == "spline";

    // Values, all in one unit.
    const auto readValue = [&](std::string_view value, double* out, std::string* unit) {
        return Number(value, out, unit);
    };
    if (isSet) {
        double value = 0;
        if (!has("to") || !readValue(text("to"), &value, &track.unit)) return Fail("Invalid SVG set value.");
        track.values = {value};
    } else if (has("values")) {
        bool first = true;
        const bool read = List(text("values"), [&](std::string_view item) {
            double value = 0;
            std::string unit;
            if (!readValue(item, &value, &unit) || (!first && unit != track.unit)) return false;
            if (first) track.unit = unit;
            first = false;
            track.values.push_back(value);
            return true;
        });
        if (!read) return Fail("Invalid or mixed-unit SVG animation values.");
    } else if (has("from")) {
        double from = 0;
        if (!readValue(text("from"), &from, &track.unit)) return Fail("Invalid SVG animation from value.");
        double second = 0;
        std::string unit;
        if (has("to")) {
            if (!readValue(text("to"), &second, &unit) || unit != track.unit)
                return Fail("Invalid SVG animation to value.");
        } else if (has("by")) {
            double by = 0;
            if (!readValue(text("by"), &by, &unit) || unit != track.unit)
                return Fail("Invalid SVG animation by value.");
            second = from + by;
            if (!std::isfinite(second)) return Fail("SVG animation value exceeds the numeric limit.");
        } else {
            return Fail("The SVG animation has no target value.");
        }
        track.values = {from, second};
    } else {
        return Fail("SVG underlying-value animation is not implemented.");
    }

    const std::size_t n = track.values.size();
    if (paced) {
        double total = 0;
        track.keyTimes.push_back(0);
        for (std::size_t i = 1; i < n; ++i) {
            total += std::fabs(track.values[i] - track.values[i - 1]);
            if (!std::isfinite(total)) return Fail("SVG paced animation distance exceeds the numeric limit.");
            track.keyTimes.push_back(total);
        }
        if (total > 0)
            for (double& key : track.keyTimes) key /= total;
    } else if (!isSet && has("keyTimes")) {
        const bool read = List(text("keyTimes"), [&](std::string_view item) {
            double key = 0;
            if (!Number(item, &key, nullptr) || key < 0 || key > 1) return false;
            if (!track.keyTimes.empty() && key < track.keyTimes.back()) return false;
            track.keyTimes.push_back(key);
            return true;
        });
        if (!read || track.keyTimes.size() != n || track.keyTimes.front() != 0 ||
            (!track.discrete && n > 1 && track.keyTimes.back() != 1))
            return Fail("Invalid SVG animation key times.");
    } else {
        const double steps = track.discrete ? static_cast<double>(n) : static_cast<double>(n) - 1;
        for (std::size_t i = 0; i < n; ++i)
            track.keyTimes.push_back(n == 1 ? 0 : static_cast<double>(i) / steps);
    }

    if (spline && n > 1) {
        const bool read =
            has("keySplines") && List(text("keySplines"), [&](std::string_view item) {
                std::array<double, 4> spline{};
                for (int k = 0; k < 4; ++k) {
                    if (k > 0) {
                        const std::size_t before = item.size();
                        item = Trim(item);
                        if (!item.empty() && item.front() == ',') {
                            item.remove_prefix(1);
                            item = Trim(item);
                        } else if (item.size() == before) {
                            return false;  // neither a comma nor white space
                        }
                    }
                    if (!item.empty() && item.front() == '+') item.remove_prefix(1);
                    if (!ReadSvgNumberPrefix(item, &spline[static_cast<std::size_t>(k)]) ||
                        spline[static_cast<std::size_t>(k)] < 0 || spline[static_cast<std::size_t>(k)] > 1)
                        return false;
                }
                if (!Trim(item).empty()) return false;
                track.keySplines.push_back(spline);
                return true;
            });
        if (!read || track.keySplines.size() != n - 1) return Fail("Invalid SVG animation key splines.");
    }
    duration = std::max(duration, trackEnd);
    tracks.push_back(std::move(track));
    return true;
}

SvgAnimation::SvgAnimation() : impl_(std::make_unique<Impl>()) {}
SvgAnimation::~SvgAnimation() = default;
SvgAnimation::SvgAnimation(SvgAnimation&&) noexcept = default;
SvgAnimation& SvgAnimation::operator=(SvgAnimation&&) noexcept = default;

bool SvgAnimation::Open(const std::filesystem::path& path, std::int32_t width, std::int32_t height) {
    return OpenBytes(ReadSvgFile(path), width, height);
}

bool SvgAnimation::OpenBytes(std::string_view text, std::int32_t width, std::int32_t height) {
    impl_ = std::make_unique<Impl>();
    Impl& s = *impl_;
    if (text.size() > kMaxSvgBytes) return s.Fail("This SVG is larger than 16 MB.");
    s.sourceText = std::string(text);
    const ParsedSvg parsed = ParseSvg(s.sourceText);
    if (!parsed.image) return s.Fail(parsed.error);
    const auto natural = [](float side) {
        return std::max<std::int64_t>(std::llround(static_cast<double>(side)), 1);
    };
    const std::int64_t naturalWidth = natural(parsed.image->width);
    const std::int64_t naturalHeight = natural(parsed.image->height);
    const auto hasFeature = [&](const char* label) {
        return std::find(parsed.features.begin(), parsed.features.end(), label) != parsed.features.end();
    };
    if (hasFeature(kSvgFeatureCss) || hasFeature(kSvgFeatureScripts))
        return s.Fail("SVG CSS and scripted animation evaluation is not implemented.");
    std::string rewritten = s.sourceText;
    std::string error;
    if (!InspectSvgXml(rewritten, nullptr, &error)) return s.Fail(error);
    if (!s.document.load_buffer(rewritten.data(), rewritten.size()))
        return s.Fail("The SVG animation document could not be loaded.");
    const std::int64_t rasterWidth = width >= 1 ? width : naturalWidth;
    const std::int64_t rasterHeight = height >= 1 ? height : naturalHeight;
    if (rasterWidth > kMaxRasterSide || rasterHeight > kMaxRasterSide)
        return s.Fail("The SVG animation raster dimensions exceed the supported limit.");
    s.rasterWidth = static_cast<std::int32_t>(rasterWidth);
    s.rasterHeight = static_cast<std::int32_t>(rasterHeight);

    std::vector<pugi::xml_node> stack{s.document.document_element()};
    while (!stack.empty()) {
        const pugi::xml_node element = stack.back();
        stack.pop_back();
        const std::string_view name = element.name();
        if (name == "animate" || name == "set") {
            if (!s.ReadTrack(element)) return false;
        } else if (name == "discard" || name == "animateColor" || name == "animateMotion" ||
                   name == "animateTransform") {
            return s.Fail("This SVG animation element is not implemented: " + std::string(name));
        }
        std::vector<pugi::xml_node> children;
        for (const pugi::xml_node child : element.children())
            if (child.type() == pugi::node_element) children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    if (s.tracks.empty()) return s.Fail("The SVG contains no supported animation tracks.");
    s.lastError.clear();
    return true;
}

std::int64_t SvgAnimation::Duration() const {
    return impl_->duration;
}

const std::string& SvgAnimation::LastError() const {
    return impl_->lastError;
}

SvgRaster SvgAnimation::FrameAt(std::int64_t t) {
    Impl& s = *impl_;
    SvgRaster raster;
    if (!s.lastError.empty()) {
        raster.error = s.lastError;
        return raster;
    }
    if (s.tracks.empty()) {
        raster.error = "The SVG animation is not open.";
        return raster;
    }
    for (const Impl::Track& track : s.tracks) {
        pugi::xml_node target = track.target;
        if (track.hasBase) {
            pugi::xml_attribute attribute = target.attribute(track.attribute.c_str());
            if (!attribute) attribute = target.append_attribute(track.attribute.c_str());
            attribute.set_value(track.baseText.c_str());
        } else {
            target.remove_attribute(track.attribute.c_str());
        }
        if (t < track.begin || track.activeDuration < 1) continue;
        std::int64_t since = 0;
        const bool beyond = __builtin_sub_overflow(t, track.begin, &since);  // far past any end
        double p = 0;
        if (!beyond && since < track.activeDuration) {
            p = static_cast<double>(FloorMod(since, track.simpleDuration)) /
                static_cast<double>(track.simpleDuration);
        } else if (track.freeze) {
            const std::int64_t r = track.activeDuration % track.simpleDuration;
            p = r == 0 ? 1.0 : static_cast<double>(r) / static_cast<double>(track.simpleDuration);
        } else {
            continue;
        }
        const auto& keys = track.keyTimes;
        const std::size_t above =
            static_cast<std::size_t>(std::upper_bound(keys.begin(), keys.end(), p) - keys.begin());
        const std::size_t i = std::min(above == 0 ? 0 : above - 1, track.values.size() - 1);
        double value = track.values[i];
        if (!track.discrete && i + 1 < track.values.size()) {
            const double span = keys[i + 1] - keys[i];
            double local = span > 0 ? std::clamp((p - keys[i]) / span, 0.0, 1.0) : 1.0;
            if (!track.keySplines.empty() && local > 0 && local < 1) {
                const auto& [x1, y1, x2, y2] = track.keySplines[i];
                double lo = 0, hi = 1;
                for (int step = 0; step < 48; ++step) {
                    const double mid = (lo + hi) / 2;
                    (Bezier(mid, x1, x2) < local ? lo : hi) = mid;
                }
                local = Bezier((lo + hi) / 2, y1, y2);
            }
            value = Interpolate(track.values[i], track.values[i + 1], local);
        }
        std::string formatted;
        if (!FormatSvgNumber(value, &formatted)) {
            raster.error = "The SVG animation value could not be formatted.";
            return raster;
        }
        formatted += track.unit;
        pugi::xml_attribute attribute = target.attribute(track.attribute.c_str());
        if (!attribute) attribute = target.append_attribute(track.attribute.c_str());
        attribute.set_value(formatted.c_str());
    }
    raster = RasterizeSvgBytes(detail::WriteSvgDocument(s.document), s.rasterWidth, s.rasterHeight);
    std::erase(raster.features, std::string(kSvgFeatureSmil));
    return raster;
}

std::optional<VideoFrame> SvgAnimation::DecodeNext(const kvr::project::MediaItem& item,
                                                   std::int64_t* position) {
    const std::int64_t length = std::max(impl_->duration, kMinimumLength);
    if (!position || *position >= length) return std::nullopt;
    const std::int64_t step = std::max<std::int64_t>(SvgFramePeriod(item), 1);
    const std::int64_t at = std::max<std::int64_t>(*position, 0) / step * step;
    const SvgRaster raster = FrameAt(at);
    if (!raster.pixels || raster.width <= 0 || raster.height <= 0) {
        impl_->lastError = raster.error;
        return std::nullopt;
    }
    const std::int64_t frameDuration = std::min(step, length - at);
    *position = at + frameDuration;
    return WrapSvgRaster(raster, item, at, frameDuration);
}

}  // namespace kvr::media
