#pragma once

// The hardware video devices shared per graphics device; private to this library.

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVBufferRef;

namespace kvr::media::detail {

// A new reference to the graphics device's shared VA-API device, or null. Entries of destroyed graphics
// devices are swept first. A device whose creation failed is remembered as missing and never retried.
AVBufferRef* AcquireSharedHardwareDevice(const std::shared_ptr<const void>& graphicsDevice);
std::size_t SharedHardwareDeviceCount();
// How many times a hardware device was created or tried, for tests of the never-retry rule.
std::uint64_t SharedHardwareDeviceCreationAttempts();

}  // namespace kvr::media::detail
