#include "framework/platform/Clipboard.h"

#include "framework/base/Text.h"

#include <algorithm>

namespace vy::platform {

namespace {

// UTF-16 code units of well-formed UTF-8: four-byte sequences need two.
size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) ++units;
        if (byte >= 0xF0) ++units;
    }
    return units;
}

}  // namespace

const std::vector<ClipboardMediaType>& ClipboardMediaTypes() {
    // The MIME forms of the types other systems name "public.svg-image", "public.mpeg-4" and so on.
    static const std::vector<ClipboardMediaType> types = {
        {"image/svg+xml", L"Clipboard.svg"},     {"application/x-lottie+json", L"Clipboard.json"},
        {"application/json", L"Clipboard.json"}, {"video/mp4", L"Clipboard.mp4"},
        {"video/quicktime", L"Clipboard.mov"},   {"video/webm", L"Clipboard.webm"},
        {"image/png", L"Clipboard.png"},         {"image/jpeg", L"Clipboard.jpg"},
        {"image/gif", L"Clipboard.gif"},         {"image/tiff", L"Clipboard.tiff"},
    };
    return types;
}

ClipboardMedia ReadClipboardMediaFrom(ClipboardSource& source) {
    ClipboardMedia media;
    media.revision = source.ChangeCount();
    std::vector<std::filesystem::path> files = source.FileUrls();
    if (files.size() > kMaxClipboardFiles) {
        media.error = L"Paste up to 32 files at a time.";
        return media;
    }
    media.files = std::move(files);

    if (media.files.empty()) {
        uint64_t budget = kMaxClipboardMediaBytes;
        const auto items = source.ItemTypes();
        for (size_t index = 0; index < items.size(); ++index) {
            if (media.items.size() >= kMaxClipboardItems) {
                media.error = L"Paste up to 32 items at a time.";
                break;
            }
            const ClipboardMediaType* chosen = nullptr;
            for (const ClipboardMediaType& candidate : ClipboardMediaTypes()) {
                if (std::find(items[index].begin(), items[index].end(), candidate.type) !=
                    items[index].end()) {
                    chosen = &candidate;
                    break;
                }
            }
            if (chosen == nullptr) continue;
            ClipboardSource::ItemData read = source.ReadItem(index, chosen->type, budget);
            if (read.tooLarge || read.data.empty() || read.data.size() > budget) {
                media.error = L"Clipboard media is empty or exceeds the 512 MB paste limit.";
                break;
            }
            budget -= read.data.size();
            media.items.push_back({chosen->fileName, chosen->type, std::move(read.data)});
        }
    }

    if (media.files.empty() && media.items.empty() && media.error.empty()) {
        if (auto text = source.PlainTextUtf8(); text && Utf16Length(*text) <= kMaxClipboardTextUnits) {
            media.text = vy::ToWide(*text);
        }
    }

    if (source.ChangeCount() != media.revision) media.error = L"The clipboard changed. Try Paste again.";
    if (!media.error.empty()) {
        media.files.clear();
        media.items.clear();
        media.text.clear();
    }
    return media;
}

}  // namespace vy::platform
