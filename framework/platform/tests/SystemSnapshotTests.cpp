#include "framework/platform/SystemSnapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/base/Text.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::TempDir;
using vy::platform::SystemSnapshot;

void Put(const TempDir& root, const std::string& relative, const std::string& text) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    kvr::testing::WriteFileBytes(path, text);
}

TEST(SystemSnapshot, FormatWritesEveryFactInItsLine) {
    SystemSnapshot s;
    s.os = L"Linux";
    s.osVersion = L"6.1.0 (Debian GNU/Linux 12 (bookworm))";
    s.architecture = L"x86_64";
    s.computer = L"ThinkPad X1";
    s.cpu = L"Intel(R) Core(TM) i7";
    s.physicalCores = 4;
    s.logicalThreads = 8;
    s.memoryInstalled = 16ull << 30;
    s.memoryAvailable = 3ull << 29;
    s.gpus = {{L"Intel", L"i915", 0x8086, 0x3e9b, 0, false},
              {L"", L"", 0, 0, 0, false},
              {L"llvmpipe", L"", 0x10005, 0, 2ull << 30, true}};
    s.displays = {{2560, 1440, 200, 60, true}, {1920, 1080, 100, 0, false}};
    s.locale = L"de_AT";
    EXPECT_EQ(vy::platform::FormatSystemSnapshot(s),
              L"  OS: Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))\n"
              L"  Architecture: x86_64\n"
              L"  Computer: ThinkPad X1\n"
              L"  CPU: Intel(R) Core(TM) i7 (4 cores, 8 threads)\n"
              L"  Memory: 16.0 GB installed, 1.5 GB available\n"
              L"  GPU 1: Intel (driver i915, 8086:3E9B)\n"
              L"  GPU 3: llvmpipe (2.0 GB dedicated, 10005:0000, software)\n"
              L"  Display 1: 2560x1440 at 200% (60 Hz, primary)\n"
              L"  Display 2: 1920x1080 at 100%\n"
              L"  Locale: de_AT\n");
}

TEST(SystemSnapshot, FormatLeavesOutWhatIsUnknown) {
    struct Case {
        const char* label;
        SystemSnapshot snapshot;
        const wchar_t* text;
    };
    auto with = [](auto change) {
        SystemSnapshot s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"nothing known", {}, L""},
        {"version without os", with([](SystemSnapshot& s) { s.osVersion = L"6.1"; }), L"  OS: 6.1\n"},
        {"counts without brand", with([](SystemSnapshot& s) { s.logicalThreads = 2; }),
         L"  CPU: (0 cores, 2 threads)\n"},
        {"brand without counts", with([](SystemSnapshot& s) { s.cpu = L"Arm"; }), L"  CPU: Arm\n"},
        {"available without installed", with([](SystemSnapshot& s) { s.memoryAvailable = 1ull << 30; }), L""},
        {"installed without available", with([](SystemSnapshot& s) { s.memoryInstalled = 1ull << 30; }),
         L"  Memory: 1.0 GB installed\n"},
        {"device id alone is not printed", with([](SystemSnapshot& s) {
             s.gpus = {{L"GPU", L"", 0, 0x1234, 0, false}};
         }),
         L"  GPU 1: GPU\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vy::platform::FormatSystemSnapshot(c.snapshot), c.text);
    }
}

TEST(SystemSnapshot, GpuVendorNamesComeFromTheTableOrTheId) {
    EXPECT_EQ(vy::platform::GpuVendorName(0x1002), L"AMD");
    EXPECT_EQ(vy::platform::GpuVendorName(0x1022), L"AMD");
    EXPECT_EQ(vy::platform::GpuVendorName(0x8086), L"Intel");
    EXPECT_EQ(vy::platform::GpuVendorName(0x10DE), L"NVIDIA");
    EXPECT_EQ(vy::platform::GpuVendorName(0xab), L"0x00AB");
    EXPECT_EQ(vy::platform::GpuVendorName(0x1ab2c), L"0x1AB2C");
}

TEST(SystemSnapshot, CollectReadsTheKernelAndDistributionFacts) {
    TempDir root;
    Put(root, "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    Put(root, "etc/os-release",
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    Put(root, "sys/class/dmi/id/product_name", "ThinkPad X1 Carbon  \n");
    Put(root, "proc/cpuinfo",
        "processor\t: 0\nmodel name\t: Test CPU @ 3.0GHz\nphysical id\t: 0\ncore id\t\t: 0\n\n"
        "processor\t: 1\nmodel name\t: Test CPU @ 3.0GHz\nphysical id\t: 0\ncore id\t\t: 0\n\n"
        "processor\t: 2\nmodel name\t: Test CPU @ 3.0GHz\nphysical id\t: 0\ncore id\t\t: 1\n\n"
        "processor\t: 3\nmodel name\t: Test CPU @ 3.0GHz\nphysical id\t: 1\ncore id\t\t: 0\n");
    Put(root, "sys/devices/system/cpu/online", "0-2,5\n");
    Put(root, "proc/meminfo", "MemTotal:       16384000 kB\nMemFree:  1 kB\nMemAvailable:    8192000 kB\n");
    Put(root, "sys/class/drm/card1/device/vendor", "0x1002\n");
    Put(root, "sys/class/drm/card1/device/device", "0x73bf\n");
    Put(root, "sys/class/drm/card1/device/mem_info_vram_total", "17163091968\n");
    Put(root, "sys/class/drm/card0/device/vendor", "0x8086\n");
    Put(root, "sys/class/drm/card0/device/device", "0x3e9b\n");
    Put(root, "sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    fs::create_directories(root / "drivers/i915");
    fs::create_directory_symlink(root / "drivers/i915", root / "sys/class/drm/card0/device/driver");
    kvr::testing::ScopedEnv lang("LANG", "de_AT.UTF-8");
    kvr::testing::ScopedEnv language("LANGUAGE", std::nullopt);
    kvr::testing::ScopedEnv all("LC_ALL", std::nullopt);
    kvr::testing::ScopedEnv messages("LC_MESSAGES", std::nullopt);

    const SystemSnapshot s = vy::platform::CollectSystemSnapshot(
        {root / "proc", root / "sys", root / "etc", /*readDisplays=*/false});
    EXPECT_EQ(s.os, L"Linux");
    EXPECT_EQ(s.osVersion, L"6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))");
    EXPECT_FALSE(s.architecture.empty());
    EXPECT_EQ(s.computer, L"ThinkPad X1 Carbon");
    EXPECT_EQ(s.cpu, L"Test CPU @ 3.0GHz");
    EXPECT_EQ(s.physicalCores, 3u);
    EXPECT_EQ(s.logicalThreads, 4u);
    EXPECT_EQ(s.memoryInstalled, 16384000ull * 1024);
    EXPECT_EQ(s.memoryAvailable, 8192000ull * 1024);
    ASSERT_EQ(s.gpus.size(), 2u);
    EXPECT_EQ(s.gpus[0].name, L"Intel");
    EXPECT_EQ(s.gpus[0].driver, L"i915");
    EXPECT_EQ(s.gpus[0].deviceId, 0x3e9bu);
    EXPECT_EQ(s.gpus[1].vendorId, 0x1002u);
    EXPECT_EQ(s.gpus[1].dedicatedMemory, 17163091968ull);
    EXPECT_TRUE(s.displays.empty());
    EXPECT_EQ(s.locale, L"de_AT");
}

TEST(SystemSnapshot, CollectFromAnEmptyTreeKnowsOnlyTheConstants) {
    TempDir root;
    const SystemSnapshot s =
        vy::platform::CollectSystemSnapshot({root / "proc", root / "sys", root / "etc", false});
    EXPECT_EQ(s.os, L"Linux");
    EXPECT_TRUE(s.osVersion.empty());
    EXPECT_TRUE(s.cpu.empty());
    EXPECT_EQ(s.logicalThreads, 0u);
    EXPECT_EQ(s.memoryInstalled, 0u);
    EXPECT_TRUE(s.gpus.empty());
}

TEST(SystemSnapshot, CollectOnThisMachineNamesTheSystem) {
    const SystemSnapshot s = vy::platform::CollectSystemSnapshot();
    EXPECT_FALSE(s.osVersion.empty());
    EXPECT_GT(s.logicalThreads, 0u);
    EXPECT_GT(s.memoryInstalled, 0u);
    EXPECT_NE(vy::platform::FormatSystemSnapshot(s).find(L"  OS: Linux "), std::wstring::npos);
}

TEST(PowerState, BatteryMainsAndNoSupplies) {
    struct Supply {
        const char* name;
        const char* type;
        const char* file;
        const char* value;
    };
    struct Case {
        const char* label;
        std::vector<Supply> supplies;
        const char* profile;
        bool onBattery;
        bool lowPower;
    };
    const Case cases[] = {
        {"no supplies is mains", {}, nullptr, false, false},
        {"discharging battery", {{"BAT0", "Battery", "status", "Discharging\n"}}, nullptr, true, false},
        {"charging battery", {{"BAT0", "Battery", "status", "Charging\n"}}, nullptr, false, false},
        {"discharging but mains online",
         {{"BAT0", "Battery", "status", "Discharging\n"}, {"AC", "Mains", "online", "1\n"}},
         "balanced\n",
         false,
         false},
        {"mains offline",
         {{"BAT0", "Battery", "status", "Discharging\n"}, {"AC", "Mains", "online", "0\n"}},
         "low-power\n",
         true,
         true},
        {"usb supply online",
         {{"BAT1", "Battery", "status", "Discharging\n"}, {"ucsi", "USB", "online", "1\n"}},
         nullptr,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir root;
        fs::create_directories(root / "class/power_supply");
        for (const Supply& supply : c.supplies) {
            Put(root, std::string("class/power_supply/") + supply.name + "/type",
                std::string(supply.type) + "\n");
            Put(root, std::string("class/power_supply/") + supply.name + "/" + supply.file, supply.value);
        }
        if (c.profile) Put(root, "firmware/acpi/platform_profile", c.profile);
        const vy::platform::PowerState state = vy::platform::ReadPowerState(root.path());
        EXPECT_TRUE(state.known);
        EXPECT_EQ(state.onBattery, c.onBattery);
        EXPECT_EQ(state.lowPowerMode, c.lowPower);
    }
}

TEST(ProcessProbes, MemoryFromStatusAndMeminfo) {
    TempDir root;
    Put(root, "self/status", "Name:\tkvr\nVmHWM:\t  2048 kB\nVmRSS:\t  1024 kB\nRssAnon:\t   512 kB\n");
    Put(root, "meminfo", "MemTotal: 4096 kB\nMemAvailable: 1000 kB\n");
    const vy::platform::ProcessMemory memory = vy::platform::CurrentProcessMemory(root.path());
    EXPECT_TRUE(memory.valid);
    EXPECT_EQ(memory.residentBytes, 1024u * 1024);
    EXPECT_EQ(memory.privateBytes, 512u * 1024);
    EXPECT_EQ(memory.peakResidentBytes, 2048u * 1024);
    EXPECT_EQ(memory.physicalBytes, 4096u * 1024);
    EXPECT_EQ(memory.availableBytes, 1000u * 1024);
}

TEST(ProcessProbes, MemoryWithoutProcessFiguresIsStillValidFromTheMachine) {
    TempDir root;
    Put(root, "meminfo", "MemTotal: 4096 kB\n");
    const vy::platform::ProcessMemory memory = vy::platform::CurrentProcessMemory(root.path());
    EXPECT_TRUE(memory.valid);
    EXPECT_EQ(memory.residentBytes, 0u);
    EXPECT_EQ(memory.physicalBytes, 4096u * 1024);

    TempDir empty;
    EXPECT_FALSE(vy::platform::CurrentProcessMemory(empty.path()).valid);
}

TEST(ProcessProbes, ThisProcessHasMemoryAndCpuTime) {
    volatile double sink = 0;
    for (int i = 0; i < 5000000; ++i) sink = sink + i * 0.5;
    const vy::platform::ProcessCpuTime time = vy::platform::CurrentProcessCpuTime();
    EXPECT_TRUE(time.valid);
    EXPECT_GT(time.userSeconds + time.systemSeconds, 0.0);
    const vy::platform::ProcessMemory memory = vy::platform::CurrentProcessMemory();
    EXPECT_TRUE(memory.valid);
    EXPECT_GT(memory.residentBytes, 0u);
    EXPECT_GE(memory.peakResidentBytes, memory.residentBytes);
}

TEST(SystemSnapshot, DisplaysComeFromTheXServer) {
    kvr::testing::VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb could not be started";
    kvr::testing::ScopedEnv env("DISPLAY", display.name());
    TempDir root;
    const SystemSnapshot s =
        vy::platform::CollectSystemSnapshot({root / "proc", root / "sys", root / "etc", true});
    ASSERT_EQ(s.displays.size(), 1u);
    EXPECT_EQ(s.displays[0].width, 1280);
    EXPECT_EQ(s.displays[0].height, 720);
    EXPECT_EQ(s.displays[0].scalePercent, 100);
    EXPECT_TRUE(s.displays[0].primary);
}

TEST(SystemSnapshot, WithoutAnXServerThereAreNoDisplays) {
    kvr::testing::ScopedEnv env("DISPLAY", ":9999");
    TempDir root;
    EXPECT_TRUE(vy::platform::CollectSystemSnapshot({root / "proc", root / "sys", root / "etc", true})
                    .displays.empty());
}

}  // namespace
