#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"

namespace kvr::testing {

// One A2B10G10R10 word: red in bits 0-9, opaque alpha.
inline std::uint32_t PackRgb10A2(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return (red & 0x3ff) | (green & 0x3ff) << 10 | (blue & 0x3ff) << 20 | 3u << 30;
}

// A texture of the GPU layer holding tightly packed pixels, uploaded and complete on return. The graphics
// device makes no 10-bit texture, so tests of 10-bit surfaces make theirs here.
inline std::shared_ptr<vy::gpu::vk::Texture> MakeFilledTexture(
    const std::shared_ptr<vy::gpu::vk::Context>& context, vy::gpu::vk::Format format, int width, int height,
    const void* pixels, std::string* error) {
    namespace vk = vy::gpu::vk;
    auto texture = vk::Texture::Create(context, vk::TextureDesc{format, width, height}, error);
    if (!texture) return nullptr;
    vk::Queue queue(context);
    auto commands = queue.MakeCommandBuffer(error);
    if (!commands || !commands->Upload(*texture, pixels, 0, error) || !commands->Commit(error))
        return nullptr;
    commands->WaitUntilCompleted();
    return texture;
}

}  // namespace kvr::testing
