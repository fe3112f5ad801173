// The core media probe over arbitrary bytes held in memory: it must never fault, and a probe that
// succeeds must report a sane record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/media/CoreMediaProbe.h"
#include "editor/media/MediaLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the name, so that the still-picture orientation path is reached too.
    static const char* const kNames[] = {"fuzz.mp4", "fuzz.png", "fuzz.jpg", "fuzz.gif"};
    const char* name = kNames[size > 0 ? data[0] % 4 : 0];
    kvr::media::QuietMediaLibraryLogOnce();
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    const auto result = kvr::media::ProbeMediaCore(name, bytes);
    if (result.width < 0 || result.height < 0 || result.rotationDegrees < 0 || result.rotationDegrees > 359 ||
        result.fileSize != size || (result.error.empty() && result.offline))
        std::abort();
    return 0;
}
