#include "framework/platform/Json.h"

#include "framework/platform/AtomicFile.h"
#include "framework/platform/FileFacts.h"
#include "framework/platform/StagingPaths.h"

#include <array>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotUsable = "not usable by this version";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool Fail(std::string* error, std::string_view text) {
    if (error) *error = text;
    return false;
}

// A path whose status cannot be queried counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

bool IsCanceled(const std::string& error, const std::function<bool()>& cancel) {
    return error.rfind("canceled", 0) == 0 || (cancel && cancel());
}

// Keeps the first unreadable version only: a later failure must not overwrite the evidence.
void PreserveUnreadable(const fs::path& file) {
    const fs::path copy = PathWithSuffix(file, L".unreadable");
    std::error_code ec;
    const fs::file_status status = detail::QueryPathStatus(copy, &ec);
    if (ec || status.type() != fs::file_type::not_found) return;
    CopyFileDurable(file, copy);
}

}  // namespace

bool Json::ReadFile(const fs::path& file, Json* out, std::string* error, const std::function<bool()>& cancel,
                    size_t maxBytes) {
    if (cancel && cancel()) return Fail(error, "canceled");
    if (!Exists(file)) return Fail(error, "file not found");
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    if (!stream) return Fail(error, "cannot open file");
    std::string text;
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(file, sizeError);
    if (!sizeError) {
        if (size > maxBytes) return Fail(error, "file exceeds the read size limit");
        text.reserve(static_cast<size_t>(size));
    }
    std::array<char, 8192> block;
    for (;;) {
        const size_t read = std::fread(block.data(), 1, block.size(), stream.get());
        if (read == 0) break;
        if (read > maxBytes - text.size()) return Fail(error, "file exceeds the read size limit");
        text.append(block.data(), read);
        if (cancel && cancel()) return Fail(error, "canceled");
    }
    if (std::ferror(stream.get())) return Fail(error, "cannot read complete file");
    stream.reset();
    return Parse(text, out, error, cancel, {}, false);
}

Json::Load Json::ReadFileWithBackup(const fs::path& file, Json* out,
                                    const std::function<bool(const Json&)>& accept,
                                    const std::function<bool()>& cancel, size_t maxBytes) {
    Load result;
    if (!out) return result;
    auto finish = [&result](Load::Status status) {
        result.status = status;
        return result;
    };
    if (cancel && cancel()) return finish(Load::Status::Canceled);
    // Reads one of the two files; *error says why it is not used.
    auto readAccepted = [&](const fs::path& path, std::string* error) {
        Json value;
        if (!ReadFile(path, &value, error, cancel, maxBytes)) return false;
        if (accept && !accept(value)) {
            if (error->empty()) *error = kNotUsable;
            return false;
        }
        error->clear();
        *out = std::move(value);
        return true;
    };

    const fs::path backup = BackupPathFor(file);
    const bool mainExists = Exists(file);
    const bool backupExists = Exists(backup);
    if (!mainExists && !backupExists) return result;

    if (mainExists) {
        if (readAccepted(file, &result.primaryError)) return finish(Load::Status::Loaded);
        if (IsCanceled(result.primaryError, cancel)) return finish(Load::Status::Canceled);
        if (!backupExists) {
            PreserveUnreadable(file);
            return finish(Load::Status::Unreadable);
        }
    }
    if (readAccepted(backup, &result.backupError)) {
        if (mainExists) PreserveUnreadable(file);
        RestoreFile(backup, file);
        return finish(Load::Status::Recovered);
    }
    if (IsCanceled(result.backupError, cancel)) return finish(Load::Status::Canceled);
    if (mainExists) PreserveUnreadable(file);
    PreserveUnreadable(backup);
    return finish(Load::Status::Unreadable);
}

bool Json::WriteFile(const fs::path& file, const Json& value, int indent) {
    return CommitTextFile(file, value.Write(indent));
}

}  // namespace vy::platform
