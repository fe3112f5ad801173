#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/gpu/Context.h"

namespace vy::gpu::vk {

// A CPU-visible, coherent buffer usable as a storage buffer and as a copy source or destination.
class Buffer : public std::enable_shared_from_this<Buffer> {
public:
    struct Impl;
    // Refuses sizes below 1.
    static std::shared_ptr<Buffer> Create(std::shared_ptr<Context> context, int64_t size, std::string* error);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    int64_t Size() const;
    void* Data() const;
    Context& context() const;
    Impl& impl() const { return *impl_; }

private:
    explicit Buffer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vy::gpu::vk
