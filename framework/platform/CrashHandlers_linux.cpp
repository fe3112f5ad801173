#include "framework/platform/CrashHandlers.h"

#include "framework/base/Text.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <glib.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <vector>

namespace vy::platform::crash {

namespace {

constexpr size_t kAlternateStackBytes = 262144;
constexpr int kMaxAddresses = 72;
constexpr size_t kMaxFrames = 64;

alignas(16) unsigned char gAlternateStack[kAlternateStackBytes];

std::wstring& CrashTestMode() {
    static std::wstring mode;
    return mode;
}

const wchar_t* SignalName(int signal) {
    switch (signal) {
        case SIGILL:
            return L"SIGILL";
        case SIGTRAP:
            return L"SIGTRAP";
        case SIGABRT:
            return L"SIGABRT";
        case SIGFPE:
            return L"SIGFPE";
        case SIGBUS:
            return L"SIGBUS";
        case SIGSEGV:
            return L"SIGSEGV";
        default:
            return L"signal";
    }
}

std::wstring Hex16(uint64_t value) {
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

// The GNU build id of the ELF image whose header is mapped at base, in lower-case hexadecimal;
// empty when it has none. The image is mapped, so its headers and notes are read in place.
std::wstring BuildId(const void* base) {
    const auto* header = static_cast<const ElfW(Ehdr)*>(base);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    const auto* phdrs = reinterpret_cast<const ElfW(Phdr)*>(static_cast<const char*>(base) + header->e_phoff);
    // The load bias: where the image's first loaded segment landed, less its link-time address.
    uintptr_t bias = reinterpret_cast<uintptr_t>(base);
    for (int i = 0; i < header->e_phnum; ++i) {
        if (phdrs[i].p_type == PT_LOAD) {
            bias -= phdrs[i].p_vaddr & ~static_cast<uintptr_t>(phdrs[i].p_align ? phdrs[i].p_align - 1 : 0);
            break;
        }
    }
    for (int i = 0; i < header->e_phnum; ++i) {
        if (phdrs[i].p_type != PT_NOTE) continue;
        const char* note = reinterpret_cast<const char*>(bias + phdrs[i].p_vaddr);
        const char* end = note + phdrs[i].p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto* nhdr = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const char* name = note + sizeof(ElfW(Nhdr));
            const char* desc = name + ((nhdr->n_namesz + 3) & ~3u);
            if (nhdr->n_type == NT_GNU_BUILD_ID && nhdr->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                std::wstring hex;
                for (uint32_t b = 0; b < nhdr->n_descsz; ++b) {
                    wchar_t pair[4];
                    std::swprintf(pair, std::size(pair), L"%02x", static_cast<unsigned char>(desc[b]));
                    hex += pair;
                }
                return hex;
            }
            note = desc + ((nhdr->n_descsz + 3) & ~3u);
        }
    }
    return {};
}

// skip counts from this function's own frame. Interceptors (the address sanitizer wraps backtrace)
// may add frames above it, so its frame is found from its return address first.
[[gnu::noinline]] void CaptureFrames(CrashDetails& details, int skip) {
    void* addresses[kMaxAddresses];
    const int count = ::backtrace(addresses, kMaxAddresses);
    int own = 0;
    for (int i = 0; i + 1 < count; ++i) {
        if (addresses[i + 1] == __builtin_return_address(0)) {
            own = i;
            break;
        }
    }
    std::vector<const void*> seenBases;
    for (int i = own + skip; i < count && details.frames.size() < kMaxFrames; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(addresses[i]);
        Dl_info info{};
        if (::dladdr(addresses[i], &info) == 0 || info.dli_fname == nullptr) {
            details.frames.push_back(Hex16(address));
            continue;
        }
        const char* slash = std::strrchr(info.dli_fname, '/');
        const std::wstring module = vy::ToWide(slash ? slash + 1 : info.dli_fname);
        if (std::find(seenBases.begin(), seenBases.end(), info.dli_fbase) == seenBases.end()) {
            seenBases.push_back(info.dli_fbase);
            std::wstring line = module + L"  base " + Hex16(reinterpret_cast<uintptr_t>(info.dli_fbase));
            if (const std::wstring id = BuildId(info.dli_fbase); !id.empty()) line += L" build-id " + id;
            details.modules.push_back(std::move(line));
        }
        std::wstring frame = module;
        uintptr_t offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
        if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
            frame += L"!" + Demangle(info.dli_sname);
            offset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
        }
        wchar_t text[32];
        std::swprintf(text, std::size(text), L"+0x%llX", static_cast<unsigned long long>(offset));
        details.frames.push_back(frame + text);
    }
    if (details.location.empty() && !details.frames.empty()) details.location = details.frames.front();
}

// Ends the process by the signal, as if nothing had caught it.
[[noreturn]] void RaiseDefault(int signal, int fallbackStatus) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    ::_exit(fallbackStatus);
}

void SignalHandler(int signal, siginfo_t* info, void*) {
    if (!BeginCrash(CurrentThreadIdentifier())) ::_exit(128 + signal);
    CrashDetails details;
    wchar_t kind[96];
    std::swprintf(kind, std::size(kind), L"Signal %d (%ls)", signal, SignalName(signal));
    details.kind = kind;
    if (signal == SIGABRT) {
        details.details = L"abort() was called: a failed assertion or a runtime check ended the process";
    } else if (info != nullptr) {
        wchar_t text[64];
        std::swprintf(text, std::size(text), L"fault address 0x%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info->si_addr)));
        details.details = text;
    }
    CaptureFrames(details, 3);
    HandleCrash(details);
    RaiseDefault(signal, 128 + signal);
}

void TerminateHandler() {
    if (!BeginCrash(CurrentThreadIdentifier())) ::_exit(134);
    CrashDetails details;
    details.kind = L"Unhandled C++ exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            details.details = vy::ToWide(error.what());
            details.kind += L" (" + Demangle(typeid(error).name()) + L")";
        } catch (...) {
            details.details = L"the exception is not derived from std::exception";
        }
    } else {
        details.kind = L"std::terminate was called";
    }
    CaptureFrames(details, 1);
    HandleCrash(details);
    RaiseDefault(SIGABRT, 134);
}

gboolean FireMainThreadTest(gpointer) {
    RaiseCrashTest(CrashTestMode());
    return G_SOURCE_REMOVE;
}

}  // namespace

void PlatformInstallCrashHandlers() {
    // The first call loads the unwinder and allocates; do that now rather than inside a handler.
    void* warm[1];
    ::backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = kAlternateStackBytes;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);

    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT}) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_sigaction = SignalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction(signal, &action, nullptr);
    }
    std::set_terminate(TerminateHandler);
}

void PlatformArmCrashTest(std::wstring mode, bool onMainThread, uint32_t delayMs) {
    CrashTestMode() = std::move(mode);
    if (onMainThread) {
        // Fires once the main thread runs its loop, which drives GLib's default context.
        g_timeout_add(delayMs, FireMainThreadTest, nullptr);
        return;
    }
    try {
        std::thread([delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            RaiseCrashTest(CrashTestMode());
        }).detach();
    } catch (const std::system_error&) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread constructor failed");
    }
}

}  // namespace vy::platform::crash
