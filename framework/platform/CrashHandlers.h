#pragma once

#include "framework/platform/CrashReporting.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vy::platform {

// Configures crash reporting and, once per process, prunes old reports, installs the handlers of
// fatal signals and std::terminate, and arms the crash test the environment asks for.
void InstallCrashReporting(CrashReportingConfig config);
// Reads VY_CRASH_TEST, VY_CRASH_TEST_THREAD and VY_CRASH_TEST_DELAY_MS.
void ArmCrashTestFromEnvironment();
// "av", "throw", "abort", "invalid" or "terminate"; anything else does nothing.
void RaiseCrashTest(std::wstring_view mode);
// Names a Windows structured-exception code.
std::wstring DescribeExceptionCode(uint32_t code);

namespace crash {

// Schedules RaiseCrashTest of the mode: on the main loop (GLib's default context) or on a thread
// of its own, after the delay.
void PlatformArmCrashTest(std::wstring mode, bool onMainThread, uint32_t delayMs);
void PlatformInstallCrashHandlers();
// True when this thread is to handle the crash, false when it already is; any other thread never
// returns.
bool BeginCrash(uint64_t threadId);
// Writes the report, tells standard error and shows the dialog when configured.
void HandleCrash(CrashDetails& details);
std::wstring Demangle(const char* name);

}  // namespace crash
}  // namespace vy::platform
