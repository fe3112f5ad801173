#pragma once

#include "framework/base/AppInfo.h"

#include <string>

namespace kvr::testing {

// Installs application information named like the editor's for one test and restores the previous one.
class ScopedAppInfo {
public:
    explicit ScopedAppInfo(std::wstring shortName = L"KVR") : saved_(vy::GetAppInfo()) {
        vy::AppInfo info;
        info.shortName = std::move(shortName);
        vy::SetAppInfo(std::move(info));
    }
    explicit ScopedAppInfo(vy::AppInfo info) : saved_(vy::GetAppInfo()) { vy::SetAppInfo(std::move(info)); }
    ~ScopedAppInfo() { vy::SetAppInfo(saved_); }
    ScopedAppInfo(const ScopedAppInfo&) = delete;
    ScopedAppInfo& operator=(const ScopedAppInfo&) = delete;

private:
    vy::AppInfo saved_;
};

}  // namespace kvr::testing
