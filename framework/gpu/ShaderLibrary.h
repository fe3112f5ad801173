#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vy::gpu::vk {

enum class ShaderStage : uint32_t { Compute = 0, Vertex = 1, Fragment = 2 };

struct ShaderDefine {
    std::string name;
    std::string value;
};

// GLSL 4.60 text whose kernels are plain `void name()` functions; each entry compiles to SPIR-V on first
// use with `void main() { name(); }` appended. SPIR-V is cached in memory and, when a folder is given,
// on disk, keyed by the text, entry, stage, defines and compiler version.
class ShaderLibrary {
public:
    // Check-compiles the whole text with an empty main, so errors surface here with the compiler's text.
    static std::shared_ptr<ShaderLibrary> Compile(std::string text, ShaderStage stage,
                                                  std::vector<ShaderDefine> defines,
                                                  std::filesystem::path cacheFolder, std::string* error);

    ShaderStage stage() const { return stage_; }
    // The text declares `void name(`.
    bool HasFunction(std::string_view name) const;
    // Empty with a message when the function is missing or does not compile.
    std::vector<uint32_t> EntrySpirv(std::string_view name, std::string* error) const;

    // Entries compiled by the compiler (not found in a cache) since the process started.
    static uint64_t CompileCountForTesting();
    // Forgets the in-memory cache, so the next look-up reads the cache folder.
    static void ClearMemoryCacheForTesting();

private:
    ShaderLibrary() = default;
    std::string Assemble(std::string_view entry) const;

    std::string text_;
    ShaderStage stage_ = ShaderStage::Compute;
    std::vector<ShaderDefine> defines_;
    std::filesystem::path cacheFolder_;
};

}  // namespace vy::gpu::vk
