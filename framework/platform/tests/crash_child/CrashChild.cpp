// A program that installs crash reporting and then crashes as its arguments and the crash-test
// variables ask, for the crash handler tests, which watch it from outside.
//
//   vy_crash_child <report folder> run <milliseconds>   install, then run a main loop that long
//   vy_crash_child <report folder> throw-int            install, then throw an int nobody catches
//   vy_crash_child <report folder> two-threads          install, then fault on two threads at once
//   vy_crash_child <report folder> reinstall            install twice; print the product and reports

#include "framework/base/AppInfo.h"
#include "framework/platform/CrashHandlers.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

vy::platform::CrashReportingConfig Config(const char* folder, const wchar_t* product, uint64_t maxReports) {
    vy::platform::CrashReportingConfig config;
    config.productName = product;
    config.reportDirectory = folder;
    config.logPath = std::filesystem::path(folder) / "startup.log";
    config.maxReports = maxReports;
    return config;
}

[[gnu::noinline]] void Fault() {
    vy::platform::RaiseCrashTest(L"av");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    vy::AppInfo info;
    info.shortName = L"KVR";
    info.displayName = L"Kelvaro";
    vy::SetAppInfo(info);
    const std::string action = argv[2];
    vy::platform::InstallCrashReporting(Config(argv[1], L"Kelvaro", 10));

    if (action == "run") {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(argc > 3 ? std::atoi(argv[3]) : 0);
        while (std::chrono::steady_clock::now() < until) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }
    if (action == "throw-int") throw 7;
    if (action == "two-threads") {
        std::atomic<bool> go{false};
        auto body = [&] {
            while (!go) std::this_thread::yield();
            Fault();
        };
        std::thread a(body);
        std::thread b(body);
        go = true;
        a.join();
        b.join();
        return 0;
    }
    if (action == "reinstall") {
        vy::platform::InstallCrashReporting(Config(argv[1], L"Renamed", 1));
        size_t reports = 0;
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            if (entry.path().extension() == ".log" && entry.path().filename() != "startup.log") ++reports;
        }
        std::printf(
            "%s %zu\n",
            vy::platform::CrashReportingConfiguration().productName == L"Renamed" ? "renamed" : "kept",
            reports);
        return 0;
    }
    return 3;
}
