// The font name reader over arbitrary bytes: it reads nothing outside them and gives names or a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "editor/media/FontFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto probe = kvr::media::ProbeOpenTypeFontBytes(std::span<const std::uint8_t>(data, size));
    if (probe.families.empty() == probe.error.empty()) std::abort();
    return 0;
}
