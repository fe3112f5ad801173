#include "framework/platform/EmbeddedResources.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace vy::platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::span<const EmbeddedImage>> tables;
    std::unordered_map<std::string_view, const EmbeddedImage*> byName;

    Registry() { byName.max_load_factor(1.0f); }
};

// Built on first use, so registrations from any module's static initializer find it ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

const EmbeddedFontFile* FindEmbeddedFont(std::string_view name) {
    for (const EmbeddedFontFile& font : EmbeddedFontResources()) {
        if (font.name == name) return &font;
    }
    return nullptr;
}

bool RegisterEmbeddedImages(std::span<const EmbeddedImage> images) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.tables.push_back(images);
    for (const EmbeddedImage& image : images) {
        if (image.name.empty() || !image.data || image.size == 0) continue;
        registry.byName.try_emplace(image.name, &image);
    }
    return true;
}

const EmbeddedImage* FindEmbeddedImage(std::string_view name) noexcept {
    if (name.empty()) return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.byName.find(name);
    return found == registry.byName.end() ? nullptr : found->second;
}

size_t EmbeddedImageCount() noexcept {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.byName.size();
}

}  // namespace vy::platform
