#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "framework/base/Text.h"
#include "framework/platform/SystemLanguage.h"
#include "framework/platform/SystemSnapshot.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\n' ||
                             text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimEnd(text);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

std::wstring ReadLineText(const fs::path& path) {
    const std::optional<std::string> text = ReadText(path);
    return text ? vy::ToWide(Trim(*text)) : std::wstring();
}

uint32_t ReadHex(const fs::path& path) {
    const std::optional<std::string> text = ReadText(path);
    return text ? static_cast<uint32_t>(std::strtoul(text->c_str(), nullptr, 16)) : 0;
}

// The value of "key" in os-release syntax, with one level of quotes removed.
std::string OsReleaseValue(const std::string& text, std::string_view key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view entry = Trim(line);
        if (entry.size() <= key.size() || entry.substr(0, key.size()) != key || entry[key.size()] != '=')
            continue;
        std::string_view value = entry.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        std::string result;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            result.push_back(value[i]);
        }
        return result;
    }
    return {};
}

// Counts the processors of a kernel CPU list such as "0-3,6,8-9".
uint32_t CountCpuList(std::string_view list) {
    uint32_t count = 0;
    list = Trim(list);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string range(list.substr(0, comma));
        unsigned first = 0;
        unsigned last = 0;
        const int fields = std::sscanf(range.c_str(), "%u-%u", &first, &last);
        if (fields == 2 && last >= first) {
            count += last - first + 1;
        } else if (fields >= 1) {
            ++count;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return count;
}

// The value of a "Key: 123 kB" line of a proc file, in bytes.
std::optional<uint64_t> KibField(std::string_view text, std::string_view key) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            const std::string_view rest = line.substr(key.size() + 1);
            uint64_t value = 0;
            bool digits = false;
            for (char c : rest) {
                if (c >= '0' && c <= '9') {
                    value = value * 10 + static_cast<uint64_t>(c - '0');
                    digits = true;
                } else if (digits) {
                    break;
                }
            }
            if (!digits) return std::nullopt;
            return value * 1024;
        }
        at = end + 1;
    }
    return std::nullopt;
}

// Probes are polled, so they read into the stack rather than allocating.
size_t ReadSmallFile(const char* path, char* buffer, size_t capacity) {
    buffer[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t total = 0;
    while (total + 1 < capacity) {
        const ssize_t got = ::read(fd, buffer + total, capacity - 1 - total);
        if (got <= 0) break;
        total += static_cast<size_t>(got);
    }
    ::close(fd);
    buffer[total] = '\0';
    return total;
}

void CollectCpu(const SystemFactRoots& roots, SystemSnapshot& snapshot) {
    const std::optional<std::string> cpuinfo = ReadText(roots.proc / "cpuinfo");
    if (cpuinfo) {
        std::set<std::pair<std::string, std::string>> cores;
        std::string physicalId;
        std::istringstream lines(*cpuinfo);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string_view key = Trim(std::string_view(line).substr(0, colon));
            const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
            if (key == "model name" && snapshot.cpu.empty()) {
                snapshot.cpu = vy::ToWide(value);
            } else if (key == "physical id") {
                physicalId = value;
            } else if (key == "core id") {
                cores.emplace(physicalId, std::string(value));
            }
        }
        snapshot.physicalCores = static_cast<uint32_t>(cores.size());
    }
    if (const std::optional<std::string> online = ReadText(roots.sys / "devices/system/cpu/online")) {
        snapshot.logicalThreads = CountCpuList(*online);
    }
}

void CollectGpus(const SystemFactRoots& roots, SystemSnapshot& snapshot) {
    std::vector<std::pair<unsigned, fs::path>> cards;
    std::error_code ec;
    for (fs::directory_iterator it(roots.sys / "class/drm", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        unsigned number = 0;
        char rest = 0;
        // Connectors ("card0-HDMI-A-1") and render nodes are not devices of their own.
        if (std::sscanf(name.c_str(), "card%u%c", &number, &rest) == 1)
            cards.emplace_back(number, it->path());
    }
    std::sort(cards.begin(), cards.end());
    for (const auto& [number, card] : cards) {
        const fs::path device = card / "device";
        SystemGpuInfo gpu;
        gpu.vendorId = ReadHex(device / "vendor");
        gpu.deviceId = ReadHex(device / "device");
        if (gpu.vendorId == 0) continue;
        gpu.name = GpuVendorName(gpu.vendorId);
        std::error_code linkError;
        const fs::path driver = fs::read_symlink(device / "driver", linkError);
        if (!linkError) gpu.driver = vy::ToWide(driver.filename().string());
        if (const std::optional<std::string> vram = ReadText(device / "mem_info_vram_total")) {
            gpu.dedicatedMemory = std::strtoull(vram->c_str(), nullptr, 10);
        }
        snapshot.gpus.push_back(std::move(gpu));
    }
}

int32_t RefreshHz(const XRRScreenResources* resources, RRMode mode) {
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& info = resources->modes[i];
        if (info.id != mode) continue;
        double lines = info.vTotal;
        if (info.modeFlags & RR_DoubleScan) lines *= 2;
        if (info.modeFlags & RR_Interlace) lines /= 2;
        if (info.hTotal == 0 || lines <= 0) return 0;
        return static_cast<int32_t>(static_cast<double>(info.dotClock) / (info.hTotal * lines) + 0.5);
    }
    return 0;
}

void CollectDisplays(SystemSnapshot& snapshot) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    Display* display = XOpenDisplay(name);
    if (!display) return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Monitors need RandR 1.5; an older server would end the process on the unknown request.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        const Window root = DefaultRootWindow(display);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        for (int i = 0; monitors && i < count; ++i) {
            SystemDisplayInfo info;
            info.width = monitors[i].width;
            info.height = monitors[i].height;
            info.primary = monitors[i].primary != 0;
            if (resources && monitors[i].noutput > 0) {
                if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, monitors[i].outputs[0])) {
                    if (output->crtc != 0) {
                        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                            info.refreshHz = RefreshHz(resources, crtc->mode);
                            XRRFreeCrtcInfo(crtc);
                        }
                    }
                    XRRFreeOutputInfo(output);
                }
            }
            snapshot.displays.push_back(info);
        }
        // Without a primary output the first monitor is the main one, as toolkits take it.
        const auto primary = std::find_if(snapshot.displays.begin(), snapshot.displays.end(),
                                          [](const SystemDisplayInfo& d) { return d.primary; });
        if (primary == snapshot.displays.end() && !snapshot.displays.empty())
            snapshot.displays.front().primary = true;
        if (resources) XRRFreeScreenResources(resources);
        if (monitors) XRRFreeMonitors(monitors);
    }
    XCloseDisplay(display);
}

}  // namespace

SystemSnapshot CollectSystemSnapshot(const SystemFactRoots& roots) {
    SystemSnapshot snapshot;
    snapshot.os = L"Linux";
    const std::wstring release = ReadLineText(roots.proc / "sys/kernel/osrelease");
    std::string pretty;
    if (const std::optional<std::string> osRelease = ReadText(roots.etc / "os-release")) {
        pretty = OsReleaseValue(*osRelease, "PRETTY_NAME");
    }
    snapshot.osVersion = release;
    if (!pretty.empty()) {
        if (!snapshot.osVersion.empty()) snapshot.osVersion += L' ';
        snapshot.osVersion += L"(" + vy::ToWide(pretty) + L")";
    }
#if defined(__x86_64__)
    snapshot.architecture = L"x86_64";
#elif defined(__aarch64__)
    snapshot.architecture = L"arm64";
#else
    snapshot.architecture = L"unknown";
#endif
    snapshot.computer = ReadLineText(roots.sys / "class/dmi/id/product_name");
    CollectCpu(roots, snapshot);
    if (const std::optional<std::string> meminfo = ReadText(roots.proc / "meminfo")) {
        snapshot.memoryInstalled = KibField(*meminfo, "MemTotal").value_or(0);
        snapshot.memoryAvailable = KibField(*meminfo, "MemAvailable").value_or(0);
    }
    CollectGpus(roots, snapshot);
    if (roots.readDisplays) CollectDisplays(snapshot);
    snapshot.locale = SystemLocaleCode();
    return snapshot;
}

PowerState ReadPowerState(const std::filesystem::path& sysfsRoot) {
    PowerState state;
    state.known = true;
    char path[4096];
    char value[64];
    const char* root = sysfsRoot.c_str();

    std::snprintf(path, sizeof path, "%s/firmware/acpi/platform_profile", root);
    ReadSmallFile(path, value, sizeof value);
    state.lowPowerMode = TrimEnd(value) == "low-power";

    // On battery: a battery is discharging and no mains or USB supply is online. A machine
    // without supplies (a desktop, a server) runs on mains.
    std::snprintf(path, sizeof path, "%s/class/power_supply", root);
    DIR* supplies = ::opendir(path);
    if (!supplies) return state;
    bool discharging = false;
    bool externalOnline = false;
    const auto supplyValue = [&](const char* supply, const char* file) {
        std::snprintf(path, sizeof path, "%s/class/power_supply/%s/%s", root, supply, file);
        ReadSmallFile(path, value, sizeof value);
        return TrimEnd(value);
    };
    while (const dirent* entry = ::readdir(supplies)) {
        if (entry->d_name[0] == '.') continue;
        const std::string_view type = supplyValue(entry->d_name, "type");
        if (type == "Battery") {
            discharging = discharging || supplyValue(entry->d_name, "status") == "Discharging";
        } else if (type == "Mains" || type == "USB") {
            externalOnline = externalOnline || supplyValue(entry->d_name, "online") == "1";
        }
    }
    ::closedir(supplies);
    state.onBattery = discharging && !externalOnline;
    return state;
}

ProcessCpuTime CurrentProcessCpuTime() {
    ProcessCpuTime time;
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0) {
        time.valid = true;
        time.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1000000.0;
        time.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1000000.0;
    }
    return time;
}

ProcessMemory CurrentProcessMemory(const std::filesystem::path& procRoot) {
    ProcessMemory memory;
    char path[4096];
    char text[8192];
    std::snprintf(path, sizeof path, "%s/self/status", procRoot.c_str());
    if (const size_t size = ReadSmallFile(path, text, sizeof text); size > 0) {
        const std::string_view status(text, size);
        if (const std::optional<uint64_t> rss = KibField(status, "VmRSS")) {
            memory.valid = true;
            memory.residentBytes = *rss;
            memory.privateBytes = KibField(status, "RssAnon").value_or(0);
            memory.peakResidentBytes = KibField(status, "VmHWM").value_or(0);
        }
    }
    std::snprintf(path, sizeof path, "%s/meminfo", procRoot.c_str());
    if (const size_t size = ReadSmallFile(path, text, sizeof text); size > 0) {
        const std::string_view meminfo(text, size);
        if (const std::optional<uint64_t> total = KibField(meminfo, "MemTotal")) {
            memory.valid = true;
            memory.physicalBytes = *total;
        }
        memory.availableBytes = KibField(meminfo, "MemAvailable").value_or(0);
    }
    return memory;
}

}  // namespace vy::platform
