#include "editor/media/MediaFileKind.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <fstream>
#include <string_view>
#include <system_error>

#include "editor/project/MediaWatchFolderStore.h"
#include "framework/base/Text.h"

namespace kvr::media {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::wstring_view, 28> kMediaExtensions = {
    L".mp4", L".mov", L".mxf", L".mkv", L".avi",  L".webm", L".mts",    L".m2ts", L".mpg",  L".mpeg",
    L".wav", L".mp3", L".m4a", L".aac", L".flac", L".ogg",  L".opus",   L".aif",  L".aiff", L".m4v",
    L".caf", L".ttf", L".otf", L".ttc", L".otc",  L".json", L".lottie", L".gif"};

constexpr std::array<std::wstring_view, 28> kStillImageExtensions = {
    L".png",  L".jpg",  L".jpeg", L".jfif", L".jpe", L".jfi",   L".tif", L".tiff", L".exr", L".bmp",
    L".heic", L".heif", L".svg",  L".webp", L".tga", L".targa", L".dpx", L".jp2",  L".j2k", L".ppm",
    L".pgm",  L".pnm",  L".pam",  L".pbm",  L".qoi", L".pcx",   L".sgi", L".dds"};

constexpr std::array<std::wstring_view, 13> kVideoExtensions = {
    L".mp4", L".mov", L".mxf",  L".mkv",  L".avi",  L".mts",   L".mpg",
    L".m4v", L".gif", L".webm", L".m2ts", L".mpeg", L".lottie"};

constexpr std::array<std::wstring_view, 10> kAudioExtensions = {
    L".flac", L".opus", L".aiff", L".wav", L".mp3", L".m4a", L".aac", L".ogg", L".aif", L".caf"};

constexpr std::array<std::wstring_view, 4> kFontExtensions = {L".ttf", L".otf", L".ttc", L".otc"};

template <std::size_t N>
bool OneOf(const std::array<std::wstring_view, N>& list, std::wstring_view extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

std::wstring LowerExtension(const fs::path& path) {
    std::wstring extension = vy::ToWide(path.extension().string());
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return extension;
}

bool LooksLikeLottieJson(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size == 0) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string head(static_cast<std::size_t>(std::min<std::uintmax_t>(size, 8192)), '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    // A packaged animation stored under ".json".
    if (head.starts_with(std::string_view("PK\x03\x04", 4))) return true;
    return head.find("\"layers\"") != std::string::npos && head.find("\"fr\"") != std::string::npos;
}

bool IsMediaRegularFile(const fs::directory_entry& entry) {
    std::error_code error;
    const bool regular = entry.is_regular_file(error);
    return !error && regular && ClassifyMediaFile(entry.path()) != MediaFileKind::None;
}

// False when the walk cannot start or stops on an error.
template <typename Walk>
bool CollectMediaFiles(const fs::path& root, std::vector<fs::path>* found) {
    std::error_code error;
    Walk walk(root, fs::directory_options::skip_permission_denied, error);
    const Walk end;
    while (!error && walk != end) {
        if (IsMediaRegularFile(*walk)) found->push_back(walk->path());
        walk.increment(error);
    }
    return !error;
}

}  // namespace

const std::vector<std::wstring>& SupportedMediaExtensions() {
    static const std::vector<std::wstring> list = [] {
        std::vector<std::wstring> all(kMediaExtensions.begin(), kMediaExtensions.end());
        all.insert(all.end(), kStillImageExtensions.begin(), kStillImageExtensions.end());
        return all;
    }();
    return list;
}

const std::vector<std::wstring>& SupportedStillImageExtensions() {
    static const std::vector<std::wstring> list(kStillImageExtensions.begin(), kStillImageExtensions.end());
    return list;
}

MediaFileKind ClassifyMediaFile(const fs::path& path) {
    const std::wstring extension = LowerExtension(path);
    if (OneOf(kVideoExtensions, extension)) return MediaFileKind::Video;
    if (extension == L".json" && IsLottiePath(path)) return MediaFileKind::Video;
    if (OneOf(kAudioExtensions, extension)) return MediaFileKind::Audio;
    if (OneOf(kStillImageExtensions, extension)) return MediaFileKind::StillImage;
    if (OneOf(kFontExtensions, extension)) return MediaFileKind::Font;
    return MediaFileKind::None;
}

bool IsLottiePath(const fs::path& path) {
    const std::wstring extension = LowerExtension(path);
    if (extension == L".lottie") return true;
    return extension == L".json" && LooksLikeLottieJson(path);
}

bool IsSvgPath(const fs::path& path) {
    return LowerExtension(path) == L".svg";
}
bool IsAnimatedGifPath(const fs::path& path) {
    return LowerExtension(path) == L".gif";
}
bool IsFontPath(const fs::path& path) {
    return ClassifyMediaFile(path) == MediaFileKind::Font;
}
bool IsStillImagePath(const fs::path& path) {
    return ClassifyMediaFile(path) == MediaFileKind::StillImage;
}

int RotationForExifOrientation(int orientation) {
    switch (orientation) {
        case 3:
        case 4:
            return 180;
        case 5:
        case 8:
            return 270;
        case 6:
        case 7:
            return 90;
        default:
            return 0;
    }
}

MediaFolderExpansion ExpandMediaFolders(const std::vector<fs::path>& paths, std::uint64_t limit) {
    MediaFolderExpansion result;
    for (const fs::path& given : paths) {
        std::error_code error;
        if (!fs::is_directory(fs::status(given, error)) || error) {
            result.paths.push_back(given);
            continue;
        }
        ++result.folderCount;
        const std::size_t before = result.paths.size();
        fs::recursive_directory_iterator walk(given, fs::directory_options::skip_permission_denied, error);
        const fs::recursive_directory_iterator end;
        while (!error && walk != end) {
            if (result.paths.size() >= limit) {
                result.truncated = true;
                break;
            }
            if (IsMediaRegularFile(*walk)) result.paths.push_back(walk->path());
            walk.increment(error);
        }
        std::sort(result.paths.begin() + static_cast<std::ptrdiff_t>(before), result.paths.end());
        if (result.paths.size() == before && !result.truncated) result.emptyFolders.push_back(given);
        if (result.truncated) break;
    }
    return result;
}

std::optional<std::uint64_t> ScanWatchFolder(kvr::project::MediaWatchFolderStore& store,
                                             std::uint64_t folderId) {
    const kvr::project::MediaWatchFolder* folder = store.FindFolder(folderId);
    if (!folder || !folder->enabled) return std::nullopt;
    const fs::path root = folder->path;
    std::vector<fs::path> found;
    const bool complete = folder->recursive
                              ? CollectMediaFiles<fs::recursive_directory_iterator>(root, &found)
                              : CollectMediaFiles<fs::directory_iterator>(root, &found);
    if (!complete) return std::nullopt;

    store.ClearItemsForFolder(folderId);
    std::uint64_t count = 0;
    for (const fs::path& path : found) {
        const std::uint64_t id = store.IndexItem(folderId, path);
        if (id != 0 && store.MarkReady(id, true)) ++count;
    }
    return count;
}

}  // namespace kvr::media
