#include "framework/platform/SystemSnapshot.h"

#include <cwchar>
#include <string_view>

namespace vy::platform {
namespace {

constexpr double kGiB = 1073741824.0;

void Line(std::wstring& out, std::wstring_view label, std::wstring_view value) {
    if (value.empty()) return;
    out += L"  ";
    out += label;
    out += L": ";
    out += value;
    out += L'\n';
}

template <typename... Args>
std::wstring Format(const wchar_t* format, Args... args) {
    wchar_t buffer[128];
    const int length = std::swprintf(buffer, std::size(buffer), format, args...);
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(length));
}

void AppendDetail(std::wstring& details, std::wstring_view part) {
    if (!details.empty()) details += L", ";
    details += part;
}

std::wstring WithDetails(std::wstring value, const std::wstring& details) {
    if (!details.empty()) value += L" (" + details + L")";
    return value;
}

}  // namespace

std::wstring FormatSystemSnapshot(const SystemSnapshot& s) {
    std::wstring out;
    out.reserve(1024);

    std::wstring os = s.os;
    if (!s.osVersion.empty()) {
        if (!os.empty()) os += L' ';
        os += s.osVersion;
    }
    Line(out, L"OS", os);
    Line(out, L"Architecture", s.architecture);
    Line(out, L"Computer", s.computer);

    std::wstring cpu = s.cpu;
    if (s.physicalCores != 0 || s.logicalThreads != 0) {
        cpu += Format(L"%ls%u cores, %u threads)", s.cpu.empty() ? L"(" : L" (", s.physicalCores,
                      s.logicalThreads);
    }
    Line(out, L"CPU", cpu);

    if (s.memoryInstalled != 0) {
        std::wstring memory =
            Format(L"%.1f GB", static_cast<double>(s.memoryInstalled) / kGiB) + L" installed";
        if (s.memoryAvailable != 0) {
            memory +=
                L", " + Format(L"%.1f GB", static_cast<double>(s.memoryAvailable) / kGiB) + L" available";
        }
        Line(out, L"Memory", memory);
    }

    for (size_t i = 0; i < s.gpus.size(); ++i) {
        const SystemGpuInfo& gpu = s.gpus[i];
        std::wstring details;
        if (!gpu.driver.empty()) AppendDetail(details, L"driver " + gpu.driver);
        if (gpu.dedicatedMemory != 0) {
            AppendDetail(details,
                         Format(L"%.1f GB", static_cast<double>(gpu.dedicatedMemory) / kGiB) + L" dedicated");
        }
        if (gpu.vendorId != 0) AppendDetail(details, Format(L"%04X:%04X", gpu.vendorId, gpu.deviceId));
        if (gpu.software) AppendDetail(details, L"software");
        Line(out, Format(L"GPU %zu", i + 1), WithDetails(gpu.name, details));
    }

    for (size_t i = 0; i < s.displays.size(); ++i) {
        const SystemDisplayInfo& display = s.displays[i];
        std::wstring details;
        if (display.refreshHz != 0) AppendDetail(details, Format(L"%d Hz", display.refreshHz));
        if (display.primary) AppendDetail(details, L"primary");
        Line(out, Format(L"Display %zu", i + 1),
             WithDetails(Format(L"%dx%d at %d%%", display.width, display.height, display.scalePercent),
                         details));
    }

    Line(out, L"Locale", s.locale);
    return out;
}

std::wstring GpuVendorName(uint32_t vendorId) {
    switch (vendorId) {
        case 0x1002:
        case 0x1022:
            return L"AMD";
        case 0x106B:
            return L"Apple";
        case 0x10DE:
            return L"NVIDIA";
        case 0x1234:
            return L"QEMU";
        case 0x13B5:
            return L"Arm";
        case 0x1414:
            return L"Microsoft";
        case 0x15AD:
            return L"VMware";
        case 0x1AF4:
            return L"Red Hat";
        case 0x5143:
            return L"Qualcomm";
        case 0x8086:
            return L"Intel";
        default:
            return Format(L"0x%04X", vendorId);
    }
}

}  // namespace vy::platform
