#include "framework/gpu/Pipeline.h"

#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/VkInternal.h"

namespace vy::gpu::vk {

bool CreateShaderModule(ContextCore& core, const std::vector<uint32_t>& spirv, VkShaderModule* out,
                        std::string* error) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = spirv.size() * sizeof(uint32_t);
    info.pCode = spirv.data();
    VkResult result = vkCreateShaderModule(core.device, &info, nullptr, out);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("load a compiled shader", result));
        return false;
    }
    return true;
}

namespace {

// Destroys a shader module once the pipeline made from it exists (or failed).
struct ModuleGuard {
    ContextCore& core;
    VkShaderModule module = VK_NULL_HANDLE;
    ~ModuleGuard() {
        if (module) vkDestroyShaderModule(core.device, module, nullptr);
    }
};

VkBlendFactor ToVk(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return VK_BLEND_FACTOR_ZERO;
        case BlendFactor::One:
            return VK_BLEND_FACTOR_ONE;
        case BlendFactor::SourceAlpha:
            return VK_BLEND_FACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha:
            return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestinationAlpha:
            return VK_BLEND_FACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDestinationAlpha:
            return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SourceColor:
            return VK_BLEND_FACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor:
            return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DestinationColor:
            return VK_BLEND_FACTOR_DST_COLOR;
        case BlendFactor::OneMinusDestinationColor:
            return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    }
    return VK_BLEND_FACTOR_ONE;
}

VkBlendOp ToVk(BlendOperation op) {
    switch (op) {
        case BlendOperation::Add:
            return VK_BLEND_OP_ADD;
        case BlendOperation::Subtract:
            return VK_BLEND_OP_SUBTRACT;
        case BlendOperation::ReverseSubtract:
            return VK_BLEND_OP_REVERSE_SUBTRACT;
        case BlendOperation::Min:
            return VK_BLEND_OP_MIN;
        case BlendOperation::Max:
            return VK_BLEND_OP_MAX;
    }
    return VK_BLEND_OP_ADD;
}

}  // namespace

ComputePipeline::Impl::~Impl() {
    if (pipeline) vkDestroyPipeline(context->core().device, pipeline, nullptr);
}

ComputePipeline::ComputePipeline(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ComputePipeline::~ComputePipeline() = default;
int ComputePipeline::LocalSizeX() const {
    return impl_->localX;
}
int ComputePipeline::LocalSizeY() const {
    return impl_->localY;
}

std::shared_ptr<ComputePipeline> ComputePipeline::Create(std::shared_ptr<Context> context,
                                                         const ShaderLibrary& library, std::string_view entry,
                                                         int localSizeX, int localSizeY, std::string* error) {
    if (!context || library.stage() != ShaderStage::Compute || localSizeX < 1 || localSizeY < 1 ||
        localSizeX * localSizeY > 1024) {
        SetError(error,
                 "A compute pipeline needs a device, a compute library and a local size of 1 to 1024.");
        return nullptr;
    }
    const std::vector<uint32_t> spirv = library.EntrySpirv(entry, error);
    if (spirv.empty()) return nullptr;
    ContextCore& core = context->core();
    ModuleGuard module{core};
    if (!CreateShaderModule(core, spirv, &module.module, error)) return nullptr;

    const uint32_t sizes[2] = {static_cast<uint32_t>(localSizeX), static_cast<uint32_t>(localSizeY)};
    const VkSpecializationMapEntry entries[2] = {{0, 0, 4}, {1, 4, 4}};
    VkSpecializationInfo specialization{2, entries, sizeof sizes, sizes};
    VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module.module;
    info.stage.pName = "main";
    info.stage.pSpecializationInfo = &specialization;
    info.layout = core.pipelineLayout;
    auto impl = std::make_unique<Impl>();
    impl->context = std::move(context);
    impl->localX = localSizeX;
    impl->localY = localSizeY;
    VkResult result =
        vkCreateComputePipelines(core.device, VK_NULL_HANDLE, 1, &info, nullptr, &impl->pipeline);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("build the compute pipeline " + std::string(entry), result));
        return nullptr;
    }
    return std::shared_ptr<ComputePipeline>(new ComputePipeline(std::move(impl)));
}

RenderPipeline::Impl::~Impl() {
    if (pipeline) vkDestroyPipeline(context->core().device, pipeline, nullptr);
}

RenderPipeline::RenderPipeline(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RenderPipeline::~RenderPipeline() = default;
Format RenderPipeline::colorFormat() const {
    return impl_->colorFormat;
}

std::shared_ptr<RenderPipeline> RenderPipeline::Create(std::shared_ptr<Context> context,
                                                       const RenderPipelineDesc& desc, std::string* error) {
    if (!context || !desc.vertexLibrary || !desc.fragmentLibrary ||
        desc.vertexLibrary->stage() != ShaderStage::Vertex ||
        desc.fragmentLibrary->stage() != ShaderStage::Fragment) {
        SetError(error, "A render pipeline needs a device, a vertex library and a fragment library.");
        return nullptr;
    }
    const std::vector<uint32_t> vertexSpirv = desc.vertexLibrary->EntrySpirv(desc.vertexEntry, error);
    if (vertexSpirv.empty()) return nullptr;
    const std::vector<uint32_t> fragmentSpirv = desc.fragmentLibrary->EntrySpirv(desc.fragmentEntry, error);
    if (fragmentSpirv.empty()) return nullptr;
    ContextCore& core = context->core();
    ModuleGuard vertex{core};
    ModuleGuard fragment{core};
    if (!CreateShaderModule(core, vertexSpirv, &vertex.module, error) ||
        !CreateShaderModule(core, fragmentSpirv, &fragment.module, error)) {
        return nullptr;
    }
    VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                 {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex.module;
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment.module;
    stages[1].pName = "main";

    VkPipelineVertexInputStateCreateInfo input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    VkPipelineInputAssemblyStateCreateInfo assembly{
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = desc.topology == Topology::TriangleStrip ? VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP
                                                                 : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState attachment{};
    attachment.blendEnable = desc.blend.enabled ? VK_TRUE : VK_FALSE;
    attachment.srcColorBlendFactor = ToVk(desc.blend.sourceColor);
    attachment.dstColorBlendFactor = ToVk(desc.blend.destinationColor);
    attachment.colorBlendOp = ToVk(desc.blend.colorOperation);
    attachment.srcAlphaBlendFactor = ToVk(desc.blend.sourceAlpha);
    attachment.dstAlphaBlendFactor = ToVk(desc.blend.destinationAlpha);
    attachment.alphaBlendOp = ToVk(desc.blend.alphaOperation);
    attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;
    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamics;
    const VkFormat color = ToVkFormat(desc.colorFormat);
    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &color;

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering};
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = core.pipelineLayout;
    auto impl = std::make_unique<Impl>();
    impl->context = std::move(context);
    impl->colorFormat = desc.colorFormat;
    VkResult result =
        vkCreateGraphicsPipelines(core.device, VK_NULL_HANDLE, 1, &info, nullptr, &impl->pipeline);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("build the render pipeline", result));
        return nullptr;
    }
    return std::shared_ptr<RenderPipeline>(new RenderPipeline(std::move(impl)));
}

}  // namespace vy::gpu::vk
