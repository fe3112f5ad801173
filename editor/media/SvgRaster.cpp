#include "editor/media/SvgRaster.h"

#include <locale.h>
#include <clocale>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

#include <nanosvg/nanosvg.h>
#include <nanosvg/nanosvgrast.h>

#include "editor/media/NanoSvgRows.h"
#include "editor/media/SvgDocument.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::size_t kMaxElements = 20'000;
constexpr int kMaxDepth = 128;
constexpr std::size_t kMaxAttributes = 256;
constexpr std::int32_t kMaxRasterSide = 8192;
constexpr std::int64_t kBandThreshold = 524'288;
constexpr int kMaxBands = 8;

std::atomic<bool> gSvgRasterThreadsEnabled{true};

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string NamespaceOf(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    const std::string attribute = colon == std::string_view::npos
                                      ? std::string("xmlns")
                                      : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute found = node.attribute(attribute.c_str())) return found.value();
    }
    return {};
}

void AddFeature(std::vector<std::string>* features, const char* label) {
    if (std::find(features->begin(), features->end(), label) == features->end()) features->push_back(label);
}

const char* FeatureOfElement(std::string_view local) {
    if (local == "text" || local == "tspan") return kSvgFeatureText;
    if (local == "filter") return kSvgFeatureFilters;
    if (local == "image") return kSvgFeatureImages;
    if (local == "use") return kSvgFeatureUse;
    if (local == "foreignObject") return kSvgFeatureForeignObject;
    if (local == "animate" || local == "animateColor" || local == "animateTransform" ||
        local == "animateMotion" || local == "set" || local == "discard")
        return kSvgFeatureSmil;
    if (local == "script") return kSvgFeatureScripts;
    return nullptr;
}

bool IsIdentifierStart(unsigned char c) {
    return std::isalpha(c) || c == '-' || (c >= 128 && std::isalpha(c));
}
bool IsIdentifierPart(unsigned char c) {
    return IsIdentifierStart(c) || std::isdigit(c) || c == '_';
}

locale_t SvgNumberLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::shared_ptr<const std::vector<std::uint8_t>> RenderBands(NSVGimage* image, std::int32_t width,
                                                             std::int32_t height, float scale,
                                                             std::string* error) {
    auto buffer =
        std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * height * 4, 0);
    const int bands = SvgRasterBandCount(width, height);
    const int rowsPerBand = (height + bands - 1) / bands;
    const int stride = width * 4;
    std::vector<NSVGrasterizer*> rasterizers(static_cast<std::size_t>(bands), nullptr);
    bool created = true;
    for (auto& rasterizer : rasterizers)
        created = created && (rasterizer = nsvgCreateRasterizer()) != nullptr;
    if (created) {
        const auto band = [&](int k) {
            const int first = k * rowsPerBand;
            const int last = std::min(first + rowsPerBand, height);
            if (first >= last) return;
            detail::RasterizeSvgRows(rasterizers[static_cast<std::size_t>(k)], image, scale, buffer->data(),
                                     width, first, last, stride);
        };
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(bands - 1));
        for (int k = 1; k < bands; ++k) threads.emplace_back(band, k);
        band(0);
        for (auto& thread : threads) thread.join();
    }
    for (NSVGrasterizer* rasterizer : rasterizers)
        if (rasterizer) nsvgDeleteRasterizer(rasterizer);
    if (!created) {
        *error = "KVR could not create the SVG rasterizer.";
        return nullptr;
    }
    // Straight RGBA to premultiplied BGRA.
    std::uint8_t* p = buffer->data();
    for (std::size_t i = 0, n = buffer->size(); i < n; i += 4) {
        const unsigned a = p[i + 3];
        const unsigned r = (p[i] * a + 127) / 255;
        const unsigned g = (p[i + 1] * a + 127) / 255;
        const unsigned b = (p[i + 2] * a + 127) / 255;
        p[i] = static_cast<std::uint8_t>(b);
        p[i + 1] = static_cast<std::uint8_t>(g);
        p[i + 2] = static_cast<std::uint8_t>(r);
    }
    return buffer;
}

}  // namespace

std::string ReadSvgFile(const std::filesystem::path& path) {
    std::error_code code;
    if (path.empty() || !std::filesystem::is_regular_file(path, code) || code) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size < 1 || size > kMaxSvgBytes) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream file(path, std::ios::binary);
    if (!file || !file.read(text.data(), static_cast<std::streamsize>(size)) ||
        file.gcount() != static_cast<std::streamsize>(size))
        return {};
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

bool CssHasAnimation(std::string_view css) {
    const auto lower = [](std::string_view word) {
        std::string out(word);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::size_t i = 0;
    const std::size_t n = css.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(css[i]);
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && css[j] != static_cast<char>(c)) j += css[j] == '\\' ? 2 : 1;
            if (j >= n) return false;
            i = j + 1;
        } else if (c == '/' && i + 1 < n && css[i + 1] == '*') {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + 2;
        } else if (IsIdentifierStart(c)) {
            std::size_t j = i + 1;
            while (j < n && IsIdentifierPart(static_cast<unsigned char>(css[j]))) ++j;
            const std::string word = lower(css.substr(i, j - i));
            if (i > 0 && css[i - 1] == '@' && (word == "keyframes" || word == "-webkit-keyframes"))
                return true;
            std::size_t k = j;
            while (k < n && std::isspace(static_cast<unsigned char>(css[k]))) ++k;
            if (k < n && css[k] == ':' &&
                (word == "animation" || word == "-webkit-animation" || word.starts_with("animation-") ||
                 word.starts_with("-webkit-animation-")))
                return true;
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

bool InspectSvgXml(std::string& text, std::vector<std::string>* features, std::string* error) {
    std::vector<std::string> localFeatures;
    if (!features) features = &localFeatures;
    const auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        const char* description = parsed.description();
        return fail("The SVG XML is invalid at byte " + std::to_string(parsed.offset) + ": " +
                    (description && *description ? description : "Unknown error"));
    }
    int roots = 0;
    for (pugi::xml_node child : document.children())
        if (child.type() == pugi::node_element) ++roots;
    if (roots > 1) return fail("The SVG XML contains more than one document root.");
    const pugi::xml_node root = document.document_element();
    const std::string_view rootName = root.name();
    const std::string rootNamespace = NamespaceOf(root);
    const bool lenient = rootNamespace.empty() && rootName.find(':') == std::string_view::npos;
    if (LocalName(rootName) != "svg" || (!lenient && rootNamespace != kSvgNamespace))
        return fail("The document root is not an SVG element.");

    struct Entry {
        pugi::xml_node element;
        int depth;
        bool removedAbove;
    };
    std::vector<Entry> stack{{root, 1, false}};
    std::vector<pugi::xml_node> removed;
    std::vector<pugi::xml_node> renamed;
    std::size_t handled = 0;
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        if (handled >= kMaxElements || entry.depth > kMaxDepth)
            return fail("The SVG exceeds the element or nesting limit.");
        ++handled;
        const pugi::xml_node element = entry.element;
        const std::string_view name = element.name();
        const std::string_view local = LocalName(name);
        const bool prefixed = local.size() != name.size();
        const std::string ns = NamespaceOf(element);
        const bool foreign = (!ns.empty() && ns != kSvgNamespace) || (ns.empty() && !lenient) ||
                             (ns.empty() && lenient && prefixed);
        const bool inSvg = ns == kSvgNamespace || (ns.empty() && lenient && !prefixed);
        const bool remove = entry.removedAbove || foreign ||
                            (inSvg && (local == "desc" || local == "title" || local == "metadata"));
        if (remove) {
            removed.push_back(element);
        } else {
            if (const char* feature = FeatureOfElement(local)) AddFeature(features, feature);
            if (local == "style") {
                pugi::xml_node body;
                for (pugi::xml_node child : element.children())
                    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                        body = child;
                        break;
                    }
                if (body && CssHasAnimation(body.value())) AddFeature(features, kSvgFeatureCss);
            }
            std::size_t attributes = 0;
            for (pugi::xml_attribute attribute : element.attributes()) {
                if (++attributes > kMaxAttributes) return fail("An SVG element exceeds the attribute limit.");
                const std::string_view attributeName = attribute.name();
                if (attributeName == "style" && CssHasAnimation(attribute.value()))
                    AddFeature(features, kSvgFeatureCss);
                if (attributeName.size() > 2 && attributeName.starts_with("on"))
                    AddFeature(features, kSvgFeatureScripts);
            }
            if (prefixed) renamed.push_back(element);
        }
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child : element.children())
            if (child.type() == pugi::node_element) {
                if (handled + stack.size() + children.size() + 1 >= kMaxElements)
                    return fail("The SVG exceeds the element or nesting limit.");
                children.push_back(child);
            }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, entry.depth + 1, remove});
    }
    if (removed.empty() && renamed.empty()) return true;
    for (pugi::xml_node element : renamed) {
        element.set_name(std::string(LocalName(element.name())).c_str());
        pugi::xml_attribute xmlns = element.attribute("xmlns");
        if (!xmlns) xmlns = element.append_attribute("xmlns");
        xmlns.set_value(std::string(kSvgNamespace).c_str());
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) it->parent().remove_child(*it);
    text = detail::WriteSvgDocument(document);
    return true;
}

std::string detail::WriteSvgDocument(const pugi::xml_document& document) {
    struct Writer final : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.out);
}

ParsedSvg ParseSvg(std::string text) {
    ParsedSvg parsed;
    if (text.empty()) {
        parsed.error = "The SVG file is empty.";
        return parsed;
    }
    if (text.size() > kMaxSvgBytes) {
        parsed.error = "This SVG is larger than 16 MB.";
        return parsed;
    }
    if (!InspectSvgXml(text, &parsed.features, &parsed.error)) return parsed;
    // nanosvg writes into its input; text is our own copy.
    NSVGimage* image = nsvgParse(text.data(), "px", 96.0f);
    if (!image) {
        parsed.error = "KVR could not parse this SVG. Check that the file is well-formed.";
        return parsed;
    }
    const auto representable = [](float side) {
        return std::isfinite(side) && side > 0.0f && static_cast<double>(side) < 2147483648.0;
    };
    if (!representable(image->width) || !representable(image->height)) {
        nsvgDelete(image);
        parsed.error =
            "This SVG does not declare finite, representable dimensions in width, height, or viewBox.";
        return parsed;
    }
    parsed.image = {image, &nsvgDelete};
    return parsed;
}

int SvgRasterBandCount(std::int32_t width, std::int32_t height) {
    if (!gSvgRasterThreadsEnabled.load(std::memory_order_relaxed) ||
        static_cast<std::int64_t>(width) * height < kBandThreshold)
        return 1;
    const unsigned threads = std::thread::hardware_concurrency();
    return threads == 0 ? 1 : static_cast<int>(std::min<unsigned>(threads, kMaxBands));
}

void SetSvgRasterThreadsEnabledForTesting(bool enabled) {
    gSvgRasterThreadsEnabled.store(enabled, std::memory_order_relaxed);
}

SvgRaster RasterizeSvgBytes(std::string text, std::int32_t width, std::int32_t height) {
    SvgRaster raster;
    ParsedSvg parsed = ParseSvg(std::move(text));
    raster.features = std::move(parsed.features);
    if (!parsed.image) {
        raster.error = std::move(parsed.error);
        return raster;
    }
    const NSVGimage* image = parsed.image.get();
    const auto side = [](std::int32_t requested, float natural) {
        const std::int64_t own = std::max<std::int64_t>(std::llround(static_cast<double>(natural)), 1);
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(requested >= 1 ? requested : own, kMaxRasterSide));
    };
    const std::int32_t targetWidth = side(width, image->width);
    const std::int32_t targetHeight = side(height, image->height);
    const float scale = static_cast<float>(targetWidth) / image->width;
    auto pixels = RenderBands(parsed.image.get(), targetWidth, targetHeight, scale, &raster.error);
    if (!pixels) return raster;
    raster.pixels = std::move(pixels);
    raster.width = targetWidth;
    raster.height = targetHeight;
    raster.stride = targetWidth * 4;
    return raster;
}

SvgRaster RasterizeSvgFile(const std::filesystem::path& path, std::int32_t width, std::int32_t height) {
    std::string text = ReadSvgFile(path);
    if (text.empty()) {
        SvgRaster raster;
        raster.error = "The SVG file could not be read.";
        return raster;
    }
    return RasterizeSvgBytes(std::move(text), width, height);
}

std::int64_t SvgFramePeriod(const kvr::project::MediaItem& item) {
    if (item.frameRate.num == 0 || item.frameRate.den == 0) return vy::kTicksPerSecond / 25;
    return vy::detail::MulDivRound(item.frameRate.den, vy::kTicksPerSecond, item.frameRate.num);
}

VideoFrame WrapSvgRaster(const SvgRaster& raster, const kvr::project::MediaItem& item, std::int64_t pts,
                         std::int64_t duration) {
    VideoFrame frame;
    frame.pts = pts;
    frame.duration = duration;
    frame.width = raster.width;
    frame.height = raster.height;
    frame.displayWidth = item.width > 0 ? item.width : raster.width;
    frame.displayHeight = item.height > 0 ? item.height : raster.height;
    frame.storage = VideoFrameStorage::Cpu;
    frame.format = VideoSurfaceFormat::Rgb32;
    frame.pixels = raster.pixels;
    frame.rowBytes = static_cast<std::uint32_t>(std::max(raster.stride, 0));
    frame.color = {kvr::project::ColorMatrix::Rgb, kvr::project::ColorRange::Full,
                   kvr::project::ColorTransfer::Srgb, kvr::project::ColorPrimaries::Bt709, 8};
    return frame;
}

VideoFrame MakeSvgVideoFrame(const SvgRaster& raster, const kvr::project::MediaItem& item) {
    return WrapSvgRaster(raster, item, 0, SvgFramePeriod(item));
}

bool ReadSvgNumberPrefix(std::string_view& text, double* value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    if (i < n && text[i] == '-') ++i;
    const std::size_t mantissaStart = i;
    const std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < n && text[i] == '.') {
        const std::size_t dot = i++;
        fraction = digits();
        if (whole == 0 && fraction == 0) i = dot;
    }
    if (whole == 0 && fraction == 0) return false;
    const bool nonZeroDigit =
        text.substr(mantissaStart, i - mantissaStart).find_first_of("123456789") != std::string_view::npos;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentStart = j;
        while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > exponentStart) i = j;
    }
    const std::string prefix(text.substr(0, i));
    char* end = nullptr;
    const double parsed = strtod_l(prefix.c_str(), &end, SvgNumberLocale());
    if (end != prefix.c_str() + prefix.size() || !std::isfinite(parsed) || (parsed == 0.0 && nonZeroDigit))
        return false;
    *value = parsed;
    text.remove_prefix(i);
    return true;
}

bool FormatSvgNumber(double value, std::string* out) {
    char text[64];
    const locale_t previous = uselocale(SvgNumberLocale());
    const int length = std::snprintf(text, sizeof(text), "%.*g", 17, value);
    uselocale(previous);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof(text)) return false;
    out->assign(text, static_cast<std::size_t>(length));
    return true;
}

}  // namespace kvr::media
