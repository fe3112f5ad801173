#include "framework/gpu/ShaderLibrary.h"

#include <shaderc/shaderc.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "framework/platform/AtomicFile.h"

namespace vy::gpu::vk {

namespace {

constexpr uint32_t kSpirvMagic = 0x07230203;

std::atomic<uint64_t> gCompileCount{0};

struct MemoryCache {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::vector<uint32_t>> entries;
};

MemoryCache& Cache() {
    static MemoryCache cache;
    return cache;
}

void Mix(uint64_t* hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        *hash ^= c;
        *hash *= 0x100000001b3ull;
    }
    // A separator, so that ("ab", "c") and ("a", "bc") differ.
    *hash ^= 0xff;
    *hash *= 0x100000001b3ull;
}

shaderc_shader_kind KindOf(ShaderStage stage) {
    switch (stage) {
        case ShaderStage::Vertex:
            return shaderc_vertex_shader;
        case ShaderStage::Fragment:
            return shaderc_fragment_shader;
        case ShaderStage::Compute:
            break;
    }
    return shaderc_compute_shader;
}

bool CompileText(const std::string& source, ShaderStage stage, const std::vector<ShaderDefine>& defines,
                 std::vector<uint32_t>* spirv, std::string* error) {
    shaderc_compiler_t compiler = shaderc_compiler_initialize();
    shaderc_compile_options_t options = shaderc_compile_options_initialize();
    shaderc_compile_options_set_target_env(options, shaderc_target_env_vulkan,
                                           shaderc_env_version_vulkan_1_3);
    shaderc_compile_options_set_optimization_level(options, shaderc_optimization_level_zero);
    for (const auto& d : defines) {
        shaderc_compile_options_add_macro_definition(options, d.name.data(), d.name.size(), d.value.data(),
                                                     d.value.size());
    }
    shaderc_compilation_result_t result = shaderc_compile_into_spv(compiler, source.data(), source.size(),
                                                                   KindOf(stage), "library", "main", options);
    const bool ok = shaderc_result_get_compilation_status(result) == shaderc_compilation_status_success;
    if (ok && spirv) {
        const size_t length = shaderc_result_get_length(result);
        spirv->resize(length / 4);
        std::memcpy(spirv->data(), shaderc_result_get_bytes(result), length / 4 * 4);
    } else if (!ok && error) {
        *error = std::string("Vulkan could not compile the shader library: ") +
                 shaderc_result_get_error_message(result);
        while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
    }
    shaderc_result_release(result);
    shaderc_compile_options_release(options);
    shaderc_compiler_release(compiler);
    return ok;
}

std::vector<uint32_t> ReadCacheFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size < 20 || size % 4 != 0) return {};
    std::vector<uint32_t> words(static_cast<size_t>(size / 4));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(words.data()), size);
    if (!in || words[0] != kSpirvMagic) return {};
    return words;
}

void WriteCacheFile(const std::filesystem::path& path, const std::vector<uint32_t>& words) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // A second writer of the same entry is refused, which is fine: it writes the same bytes.
    vy::platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(words.data()),
                  static_cast<std::streamsize>(words.size() * 4));
        out.flush();
        return static_cast<bool>(out);
    });
}

}  // namespace

std::shared_ptr<ShaderLibrary> ShaderLibrary::Compile(std::string text, ShaderStage stage,
                                                      std::vector<ShaderDefine> defines,
                                                      std::filesystem::path cacheFolder, std::string* error) {
    std::shared_ptr<ShaderLibrary> library(new ShaderLibrary());
    library->text_ = std::move(text);
    library->stage_ = stage;
    library->defines_ = std::move(defines);
    library->cacheFolder_ = std::move(cacheFolder);
    // glslang type-checks every function, so the whole library is checked here with an empty main.
    if (!CompileText(library->Assemble({}), stage, library->defines_, nullptr, error)) return nullptr;
    return library;
}

std::string ShaderLibrary::Assemble(std::string_view entry) const {
    std::string source = "#version 460\n#extension GL_EXT_samplerless_texture_functions : require\n";
    if (stage_ == ShaderStage::Compute) source += "layout(local_size_x_id = 0, local_size_y_id = 1) in;\n";
    source += "#line 1\n";
    source += text_;
    source += "\nvoid main() {";
    if (!entry.empty()) {
        source += ' ';
        source += entry;
        source += "(); ";
    }
    source += "}\n";
    return source;
}

bool ShaderLibrary::HasFunction(std::string_view name) const {
    if (name.empty()) return false;
    return text_.find("void " + std::string(name) + "(") != std::string::npos;
}

std::vector<uint32_t> ShaderLibrary::EntrySpirv(std::string_view name, std::string* error) const {
    if (!HasFunction(name)) {
        if (error) *error = "The shader library has no function named " + std::string(name) + ".";
        return {};
    }
    const std::string source = Assemble(name);
    unsigned version = 0;
    unsigned revision = 0;
    shaderc_get_spv_version(&version, &revision);
    uint64_t key = 0xcbf29ce484222325ull;
    Mix(&key, source);
    Mix(&key, std::to_string(static_cast<int>(stage_)));
    for (const auto& d : defines_) {
        Mix(&key, d.name);
        Mix(&key, d.value);
    }
    Mix(&key, std::to_string(version) + "." + std::to_string(revision));

    MemoryCache& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.entries.find(key);
        if (it != cache.entries.end()) return it->second;
    }
    char name16[17];
    std::snprintf(name16, sizeof name16, "%016llx", static_cast<unsigned long long>(key));
    const std::filesystem::path file =
        cacheFolder_.empty() ? std::filesystem::path() : cacheFolder_ / (std::string(name16) + ".spv");
    std::vector<uint32_t> words;
    if (!file.empty()) words = ReadCacheFile(file);
    if (words.empty()) {
        if (!CompileText(source, stage_, defines_, &words, error)) return {};
        ++gCompileCount;
        if (!file.empty()) WriteCacheFile(file, words);
    }
    std::lock_guard lock(cache.mutex);
    cache.entries[key] = words;
    return words;
}

uint64_t ShaderLibrary::CompileCountForTesting() {
    return gCompileCount;
}

void ShaderLibrary::ClearMemoryCacheForTesting() {
    MemoryCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

}  // namespace vy::gpu::vk
