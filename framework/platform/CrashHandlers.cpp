#include "framework/platform/CrashHandlers.h"

#include "framework/base/Text.h"
#include "framework/platform/CrashDialog.h"
#include "framework/platform/CrashReportFiles.h"
#include "framework/platform/CrashReportText.h"
#include "framework/platform/CrashReportingState.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace vy::platform {
namespace fs = std::filesystem;

void InstallCrashReporting(CrashReportingConfig config) {
    ConfigureCrashReporting(std::move(config));
    crash::State& state = crash::GetState();
    fs::path folder;
    uint64_t keep = 0;
    {
        std::lock_guard lock(state.mutex);
        if (state.installed) return;
        folder = state.config.reportDirectory;
        keep = state.config.maxReports;
        state.installed = true;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    PruneCrashReports(folder, keep);
    crash::PlatformInstallCrashHandlers();
    ArmCrashTestFromEnvironment();
}

void ArmCrashTestFromEnvironment() {
    const char* modeValue = std::getenv("VY_CRASH_TEST");
    const char* threadValue = std::getenv("VY_CRASH_TEST_THREAD");
    const char* delayValue = std::getenv("VY_CRASH_TEST_DELAY_MS");
    std::wstring mode = modeValue ? vy::ToWide(modeValue) : std::wstring();
    const std::wstring thread = threadValue ? vy::ToWide(threadValue) : std::wstring();
    const uint32_t delay = delayValue ? static_cast<uint32_t>(std::atoi(delayValue)) : 3000;
    if (mode.empty()) return;
    bool onMainThread = false;
    if (thread == L"ui") {
        onMainThread = true;
    } else if (thread.empty()) {
        onMainThread = CrashReportingConfiguration().showDialog;
    }
    crash::PlatformArmCrashTest(std::move(mode), onMainThread, delay);
}

void RaiseCrashTest(std::wstring_view mode) {
    if (mode == L"av") {
        // An invalid access the compiler can neither remove nor see through.
        volatile uintptr_t address = 0x10;
        *reinterpret_cast<volatile uint32_t*>(address) = 1;
    } else if (mode == L"throw") {
        throw std::runtime_error("VY_CRASH_TEST asked for an uncaught exception");
    } else if (mode == L"abort" || mode == L"invalid") {
        std::abort();
    } else if (mode == L"terminate") {
        std::terminate();
    }
}

std::wstring DescribeExceptionCode(uint32_t code) {
    struct Name {
        uint32_t code;
        const wchar_t* text;
    };
    static constexpr Name kNames[] = {
        {0x80000003, L"Breakpoint"},
        {0x80000004, L"Single step"},
        {0xC0000005, L"Access violation"},
        {0xC0000006, L"In-page error"},
        {0xC0000008, L"Invalid handle"},
        {0xC000001D, L"Illegal instruction"},
        {0xC0000025, L"Noncontinuable exception"},
        {0xC0000026, L"Invalid disposition"},
        {0xC000008C, L"Array bounds exceeded"},
        {0xC000008D, L"Floating-point denormal operand"},
        {0xC000008E, L"Floating-point divide by zero"},
        {0xC000008F, L"Floating-point inexact result"},
        {0xC0000090, L"Floating-point invalid operation"},
        {0xC0000091, L"Floating-point overflow"},
        {0xC0000092, L"Floating-point stack check"},
        {0xC0000093, L"Floating-point underflow"},
        {0xC0000094, L"Integer divide by zero"},
        {0xC0000095, L"Integer overflow"},
        {0xC0000096, L"Privileged instruction"},
        {0xC00000FD, L"Stack overflow"},
        {0xC0000135, L"DLL not found"},
        {0xC0000142, L"DLL initialization failed"},
        {0xC0000374, L"Heap corruption"},
        {0xC0000409, L"Stack buffer overrun or fast fail"},
        {0xC0000420, L"Assertion failure"},
        {0xC0000602, L"Fail fast"},
        {0xE06D7363, L"C++ exception"},
    };
    for (const Name& name : kNames) {
        if (name.code == code) return name.text;
    }
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"Exception 0x%08X", code);
    return text;
}

namespace crash {

bool BeginCrash(uint64_t threadId) {
    uint64_t expected = 0;
    if (GetState().crashingThreadId.compare_exchange_strong(expected, threadId)) return true;
    if (expected == threadId) return false;
    // Another thread is handling a crash and will end the process.
    while (true) std::this_thread::sleep_for(std::chrono::seconds(60));
}

void HandleCrash(CrashDetails& details) {
    if (details.threadId == 0) details.threadId = CurrentThreadIdentifier();
    details.onUiThread = details.threadId == InstallingThreadId();
    const fs::path reportPath = NextCrashReportPath(L"log");
    const std::wstring text = ComposeCrashReport(details, reportPath);
    const bool written = WriteCrashReportFile(reportPath, text);
    const CrashReportingConfig& config = CrashReportingConfiguration();
    std::fprintf(stderr, "%s crashed: %s%s%s\n%s: %s\n", vy::ToUtf8(config.productName).c_str(),
                 vy::ToUtf8(details.kind).c_str(), details.details.empty() ? "" : ", ",
                 vy::ToUtf8(details.details).c_str(),
                 written ? "Crash report" : "Crash report could not be written to",
                 reportPath.string().c_str());
    std::fflush(stderr);
    if (config.showDialog) PlatformShowCrashDialog(MakeDialogContent(text, reportPath));
}

std::wstring Demangle(const char* name) {
    if (name == nullptr) return {};
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::wstring result = vy::ToWide(status == 0 && demangled != nullptr ? demangled : name);
    std::free(demangled);
    return result;
}

}  // namespace crash
}  // namespace vy::platform
