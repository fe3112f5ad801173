#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

struct ClipboardMediaItem {
    // The name to give the data when it is stored as a file.
    std::wstring fileName;
    // The clipboard type it was read as (a MIME type here).
    std::string type;
    std::vector<uint8_t> data;
};

// What a paste brings: files, else media items, else plain text; or why nothing can be pasted.
struct ClipboardMedia {
    int64_t revision = 0;
    std::vector<std::filesystem::path> files;
    std::vector<ClipboardMediaItem> items;
    std::wstring text;
    // When not empty, files, items and text are empty.
    std::wstring error;
};

// Raised by every change of the clipboard's owner and by our own writes.
int64_t ClipboardRevision();
// Runs on a worker thread as well as on the main thread; refuses a clipboard that changed meanwhile.
ClipboardMedia ReadClipboardMedia();
std::optional<std::wstring> ReadClipboardText();
bool WriteClipboardText(std::wstring_view text);
// Offers the files to file managers and the text to everything else; false without a usable path.
bool WriteClipboardFiles(const std::vector<std::filesystem::path>& paths, std::wstring_view text);

// The clipboard as ReadClipboardMedia sees it, so that its limits can be checked without a display.
class ClipboardSource {
public:
    struct ItemData {
        // The data exceeds the byte budget it was read with; data is then empty.
        bool tooLarge = false;
        std::vector<uint8_t> data;
    };

    virtual ~ClipboardSource() = default;
    virtual int64_t ChangeCount() = 0;
    // Paths of the file URLs on the clipboard, in order.
    virtual std::vector<std::filesystem::path> FileUrls() = 0;
    // The types each item offers, item by item.
    virtual std::vector<std::vector<std::string>> ItemTypes() = 0;
    virtual ItemData ReadItem(size_t item, const std::string& type, uint64_t budget) = 0;
    virtual std::optional<std::string> PlainTextUtf8() = 0;
};

// The media types in order of preference, with the file name each is given.
struct ClipboardMediaType {
    const char* type;
    const wchar_t* fileName;
};
const std::vector<ClipboardMediaType>& ClipboardMediaTypes();

inline constexpr size_t kMaxClipboardFiles = 32;
inline constexpr size_t kMaxClipboardItems = 32;
inline constexpr uint64_t kMaxClipboardMediaBytes = 536'870'912;
inline constexpr size_t kMaxClipboardTextUnits = 8'388'608;

ClipboardMedia ReadClipboardMediaFrom(ClipboardSource& source);

}  // namespace vy::platform
