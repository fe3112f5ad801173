#include "framework/platform/FolderAccess.h"

#include "framework/base/AppInfo.h"
#include "framework/platform/AtomicFile.h"
#include "framework/platform/Base64.h"
#include "framework/platform/FileFacts.h"
#include "framework/platform/StagingPaths.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

constexpr char kFormatVersion = '1';

fs::path LexicalForm(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    // "Clips/" and "Clips" name the same folder.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

fs::path CanonicalOrLexical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? LexicalForm(path) : LexicalForm(canonical);
}

std::string HeaderLine() {
    return vy::GetAppInfo().folderGrantKey + "\t" + kFormatVersion;
}

std::optional<FolderGrant> ParseGrantLine(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    if (fields.size() != 3) return std::nullopt;
    FolderGrant grant;
    if (fields[0] == "W") {
        grant.mode = FolderAccessMode::ReadWrite;
    } else if (fields[0] == "R") {
        grant.mode = FolderAccessMode::ReadOnly;
    } else {
        return std::nullopt;
    }
    std::vector<unsigned char> pathBytes;
    std::vector<unsigned char> bookmark;
    if (!DecodeBase64(fields[1], pathBytes) || !DecodeBase64(fields[2], bookmark)) return std::nullopt;
    if (pathBytes.empty()) return std::nullopt;
    grant.path = fs::path(std::string(pathBytes.begin(), pathBytes.end()));
    grant.bookmark.assign(bookmark.begin(), bookmark.end());
    return grant;
}

}  // namespace

bool SameGrantPath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && !ec && fs::exists(b, ec) && !ec) {
        const bool same = fs::equivalent(a, b, ec);
        if (!ec) return same;
    }
    return LexicalForm(a) == LexicalForm(b);
}

bool FolderGrantStore::LoadFrom(const fs::path& file) {
    grants.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return file == path;
    auto readLine = [&in](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    std::string line;
    if (!readLine(line) || line != HeaderLine()) return false;
    while (readLine(line)) {
        if (auto grant = ParseGrantLine(line)) grants.push_back(std::move(*grant));
    }
    return in.eof() && !in.bad();
}

bool FolderGrantStore::Load(const fs::path& file) {
    path = file;
    loadedFromBackup = false;
    if (LoadFrom(path)) return true;
    if (LoadFrom(PathWithSuffix(path, L".bak"))) {
        loadedFromBackup = true;
        Save();
        return true;
    }
    grants.clear();
    return false;
}

bool FolderGrantStore::Save() const {
    if (path.empty()) return false;
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return false;
    }
    const fs::path temporary = PathWithSuffix(path, L".tmp");
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << HeaderLine() << '\n';
    for (const FolderGrant& grant : grants) {
        const std::string& pathBytes = grant.path.native();
        out << (grant.mode == FolderAccessMode::ReadWrite ? 'W' : 'R') << '\t'
            << EncodeBase64(pathBytes.data(), pathBytes.size()) << '\t'
            << EncodeBase64(grant.bookmark.data(), grant.bookmark.size()) << '\n';
    }
    out.flush();
    if (!out) {
        out.close();
        RemoveFile(temporary);
        return false;
    }
    out.close();
    return CommitFile(temporary, path, PathWithSuffix(path, L".bak"));
}

std::optional<FolderGrant> FolderGrantStore::Find(const fs::path& grantPath) const {
    for (const FolderGrant& grant : grants) {
        if (SameGrantPath(grant.path, grantPath)) return grant;
    }
    return std::nullopt;
}

bool FolderGrantStore::Upsert(const FolderGrant& grant) {
    std::vector<FolderGrant> before = grants;
    auto existing = std::find_if(grants.begin(), grants.end(), [&](const FolderGrant& stored) {
        return SameGrantPath(stored.path, grant.path);
    });
    if (existing != grants.end()) {
        *existing = grant;
    } else {
        grants.push_back(grant);
    }
    if (Save()) return true;
    grants = std::move(before);
    return false;
}

bool FolderGrantStore::Remove(const fs::path& grantPath) {
    std::vector<FolderGrant> before = grants;
    const auto removed = std::erase_if(
        grants, [&](const FolderGrant& stored) { return SameGrantPath(stored.path, grantPath); });
    if (removed == 0) return true;
    if (Save()) return true;
    grants = std::move(before);
    return false;
}

bool FolderAccessRegistry::Load(const fs::path& file) {
    scopes.clear();
    lapsed.clear();
    if (!store.Load(file)) return false;
    std::vector<FolderGrant> refreshed;
    for (const FolderGrant& grant : store.grants) {
        auto scope = ResolveFolderGrant(grant.bookmark, grant.path, grant.mode);
        if (!scope) {
            lapsed.push_back(grant.path);
            continue;
        }
        if (scope->stale && !scope->refreshedBookmark.empty()) {
            refreshed.push_back({grant.path, scope->refreshedBookmark, grant.mode});
        }
        scopes.push_back(std::move(*scope));
    }
    bool ok = true;
    for (const FolderGrant& grant : refreshed) ok = store.Upsert(grant) && ok;
    return ok;
}

bool FolderAccessRegistry::Add(FolderGrant grant) {
    auto scope = ResolveFolderGrant(grant.bookmark, grant.path, grant.mode);
    if (!scope) return false;
    if (scope->stale && !scope->refreshedBookmark.empty()) {
        grant.path = scope->path;
        grant.bookmark = scope->refreshedBookmark;
    }
    if (!store.Upsert(grant)) return false;
    std::erase_if(scopes,
                  [&](const FolderAccessScope& held) { return SameGrantPath(held.path, scope->path); });
    scopes.push_back(std::move(*scope));
    std::erase_if(lapsed, [&](const fs::path& lapsedPath) { return SameGrantPath(lapsedPath, grant.path); });
    return true;
}

bool FolderAccessRegistry::Remove(const fs::path& grantPath) {
    if (!store.Remove(grantPath)) return false;
    std::erase_if(scopes, [&](const FolderAccessScope& held) { return SameGrantPath(held.path, grantPath); });
    const fs::path normal = LexicalForm(grantPath);
    std::erase_if(lapsed, [&](const fs::path& lapsedPath) { return LexicalForm(lapsedPath) == normal; });
    return true;
}

bool FolderAccessRegistry::HasAccess(const fs::path& query) const {
    for (const FolderAccessScope& scope : scopes) {
        if (SameGrantPath(scope.path, query)) return true;
        std::error_code ec;
        if (!fs::is_directory(scope.path, ec) || ec) continue;
        const fs::path granted = CanonicalOrLexical(scope.path);
        const fs::path asked = CanonicalOrLexical(query);
        auto askedPart = asked.begin();
        bool inside = true;
        for (const fs::path& part : granted) {
            if (askedPart == asked.end() || *askedPart != part) {
                inside = false;
                break;
            }
            ++askedPart;
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace vy::platform
