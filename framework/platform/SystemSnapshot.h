#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vy::platform {

struct SystemGpuInfo {
    std::wstring name;
    std::wstring driver;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint64_t dedicatedMemory = 0;
    bool software = false;
};

struct SystemDisplayInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scalePercent = 100;
    int32_t refreshHz = 0;
    bool primary = false;
};

// The machine's facts for crash reports and diagnostics packages.
struct SystemSnapshot {
    std::wstring os;
    std::wstring osVersion;
    std::wstring architecture;
    std::wstring computer;
    std::wstring cpu;
    uint32_t physicalCores = 0;
    uint32_t logicalThreads = 0;
    uint64_t memoryInstalled = 0;
    uint64_t memoryAvailable = 0;
    std::vector<SystemGpuInfo> gpus;
    std::vector<SystemDisplayInfo> displays;
    std::wstring locale;
};

struct PowerState {
    bool known = false;
    bool onBattery = false;
    bool lowPowerMode = false;
};

struct ProcessCpuTime {
    bool valid = false;
    double userSeconds = 0.0;
    double systemSeconds = 0.0;
};

struct ProcessMemory {
    bool valid = false;
    uint64_t residentBytes = 0;
    uint64_t privateBytes = 0;
    uint64_t peakResidentBytes = 0;
    uint64_t physicalBytes = 0;
    uint64_t availableBytes = 0;
};

// Where the kernel's and the distribution's facts are read; tests point them at fixture trees.
struct SystemFactRoots {
    std::filesystem::path proc = "/proc";
    std::filesystem::path sys = "/sys";
    std::filesystem::path etc = "/etc";
    // Displays come from the X server named by DISPLAY, outside any root.
    bool readDisplays = true;
};

// Never fails: what cannot be read stays empty or zero.
SystemSnapshot CollectSystemSnapshot(const SystemFactRoots& roots = {});
// Indented lines ("  Label: value\n"); facts that are empty or zero leave their line out.
std::wstring FormatSystemSnapshot(const SystemSnapshot& snapshot);
std::wstring GpuVendorName(uint32_t vendorId);

// Cheap probes meant to be polled from any thread.
PowerState ReadPowerState(const std::filesystem::path& sysfsRoot = "/sys");
ProcessCpuTime CurrentProcessCpuTime();
ProcessMemory CurrentProcessMemory(const std::filesystem::path& procRoot = "/proc");

}  // namespace vy::platform
