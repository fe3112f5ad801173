#include <algorithm>
#include <cmath>

#include "editor/gfx/VideoCompositorImpl.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::gfx {

namespace {

float Unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint32_t TransferCode(CompositeTransfer t) {
    const auto v = static_cast<uint32_t>(t);
    return v >= 1 && v <= 5 ? v : 0;
}

uint32_t PrimariesCode(CompositePrimaries p) {
    const auto v = static_cast<uint32_t>(p);
    return v >= 1 && v <= 3 ? v : 0;
}

// A texture of this compositor's device, or null.
vk::Texture* Own(const CompositeTextureRef& ref, const vk::Context* context) {
    auto* t = static_cast<vk::Texture*>(ref.texture);
    return t && &t->context() == context && !t->Is3D() ? t : nullptr;
}

// Marks the constants as describing a picture already converted into the working space.
void DescribeConverted(MetalLayerConstants& c, uint32_t outputPrimaries) {
    c.sourcePremultiplied = 1;
    c.sourceTransfer = 3;
    c.sourcePrimaries = outputPrimaries;
    c.frameBlend = 0;
    c.sourceFieldOrder = 0;
    c.ignoreSourceAlpha = 0;
}

// Binds the fused chain's optional textures (stamp 4, plates 5 to 8, backdrop plate 9, pyramid levels 10
// to 16, alpha mask 17, film 18), `fill` standing in for those absent, and pushes the mask of those bound.
void BindChainTextures(vk::ComputeEncoder& encoder, vk::Texture& fill, const CompositeLayer& layer,
                       const EffectSegment& segment, vk::Texture* particlePlate,
                       const CompositorSurfaces::EffectSurfaces* pyramid, vk::Texture* mask,
                       vk::Texture* film, const vk::Context* own) {
    uint32_t bound = 0;
    auto bind = [&](int index, vk::Texture* texture, int bit) {
        encoder.SetTexture(index, texture ? *texture : fill);
        if (texture && bit >= 0) bound |= 1u << bit;
    };
    bind(4, Own(layer.stamp, own), 0);
    int plate = 0;
    if (segment.hasParticles) {
        bind(5, particlePlate, 1);
        plate = 1;
    }
    const int generated = std::clamp(layer.generatedPlateCount, 0, CompositeLayer::kMaxGeneratedPlates);
    for (int i = 0; i < generated && plate < 4; ++i, ++plate) {
        bind(5 + plate, Own(layer.generatedPlates[static_cast<size_t>(i)], own), 1 + plate);
    }
    for (; plate < 4; ++plate) bind(5 + plate, nullptr, -1);
    bind(9, segment.plate.get(), 5);
    for (int k = 0; k < CompositorSurfaces::kReducedLevels; ++k) {
        bind(10 + k, pyramid ? pyramid->levels[static_cast<size_t>(k)].get() : nullptr, -1);
    }
    bind(17, mask, -1);
    bind(18, film, -1);
    encoder.SetPushConstants(&bound, sizeof bound);
}

}  // namespace

MetalLayerConstants FillLayerConstants(const CompositeRequest& request, const CompositeLayer& layer,
                                       bool shuttered, bool hasFrameBlend, bool hasMask) {
    MetalLayerConstants c;
    c.outputSize[0] = static_cast<uint32_t>(request.width);
    c.outputSize[1] = static_cast<uint32_t>(request.height);
    c.sourceSize[0] = static_cast<uint32_t>(std::max(layer.sourceWidth, 1));
    c.sourceSize[1] = static_cast<uint32_t>(std::max(layer.sourceHeight, 1));
    std::copy(layer.position.begin(), layer.position.end(), c.position);
    std::copy(layer.anchor.begin(), layer.anchor.end(), c.anchor);
    const float sx = std::fabs(layer.scale[0]), sy = std::fabs(layer.scale[1]);
    c.inverseScale[0] = 1.0f / std::max(sx, 0.0001f);
    c.inverseScale[1] = 1.0f / std::max(sy, 0.0001f);
    c.rotationSinCos[0] = std::sin(layer.rotation * 0.017453292f);
    c.rotationSinCos[1] = std::cos(layer.rotation * 0.017453292f);
    for (size_t k = 0; k < 4; ++k) c.crop[k] = Unit(layer.crop[k]);
    c.opacity = Unit(layer.opacity);
    c.blendMode = layer.blendMode;
    c.revealMode = static_cast<uint32_t>(layer.revealMode);
    c.revealProgress =
        c.revealMode == 48 || c.revealMode == 49 ? layer.revealProgress : Unit(layer.revealProgress);
    c.solidLayer = !layer.solid ? 0 : layer.sourceWidth < 1 || layer.sourceHeight < 1 ? 1 : 2;
    std::copy(layer.solidColor.begin(), layer.solidColor.end(), c.solidColor);
    c.sourcePremultiplied = shuttered || layer.sourcePremultiplied ? 1 : 0;
    c.sourceTransfer = shuttered ? 3 : TransferCode(layer.sourceTransfer);
    c.sourcePrimaries = PrimariesCode(layer.sourcePrimaries);
    c.outputTransfer = TransferCode(request.outputTransfer);
    c.outputPrimaries = PrimariesCode(request.outputPrimaries);
    c.blendInGamma = request.blendSpace == CompositeBlendSpace::Gamma ? 1 : 0;
    c.frameBlend = layer.frameBlendWeight > 0.0f && hasFrameBlend ? 1 : 0;
    c.frameBlendWeight = layer.frameBlendWeight;
    c.ignoreSourceAlpha = layer.ignoreSourceAlpha ? 1 : 0;
    c.sourceFieldOrder = layer.sourceFieldOrder;
    const uint32_t base = request.highQualityResampling ? 2 : 1;
    const bool resampled = std::max(std::min(sx, sy), 0.0001f) < 0.85f || std::max(sx, sy) > 1.15f;
    c.sampleKernel = layer.sampling == 2 ? 3 : layer.sampling == 1 || resampled ? base : 0;
    const float a = Unit(layer.backgroundAlpha);
    for (size_t k = 0; k < 3; ++k) c.background[k] = SrgbToLinear(layer.backgroundColor[k]) * a;
    c.background[3] = a;
    c.revealParams[0] = layer.revealAmount;
    c.revealParams[1] = layer.revealDirection;
    c.revealParams[3] = Unit(layer.revealMotionBlur);
    c.revealVariant = static_cast<uint32_t>(std::max(layer.revealVariant, 0));
    c.uvEnabled = layer.uvEnabled ? 1 : 0;
    c.uvWrap = layer.uvWrap;
    std::copy(layer.uvOffsetTile.begin(), layer.uvOffsetTile.end(), c.uvOffsetTile);
    c.alphaMaskEnabled = hasMask ? 1 : 0;
    c.uvRotationSinCos[0] = std::sin(layer.uvRotation * 0.017453292f);
    c.uvRotationSinCos[1] = std::cos(layer.uvRotation * 0.017453292f);
    const float w = static_cast<float>(layer.sourceWidth) * sx,
                h = static_cast<float>(layer.sourceHeight) * sy;
    c.uvAspect = w > 0.0001f && h > 0.0001f ? w / h : 1.0f;
    if (layer.borderEnabled) {
        c.borderEnabled = 1;
        c.borderInset = layer.borderInset ? 1 : 0;
        c.borderShadowInside = layer.borderShadowInside ? 1 : 0;
        c.borderThickness = std::max(layer.borderThickness, 0.0f);
        c.borderRadius = std::max(layer.borderRadius, 0.0f);
        c.borderFeather = std::max(layer.borderFeather, 0.0f);
        c.borderOffset = layer.borderOffset;
        c.borderOpacity = Unit(layer.borderOpacity);
        c.borderColorR = layer.borderColor[0];
        c.borderColorG = layer.borderColor[1];
        c.borderColorB = layer.borderColor[2];
        c.borderShadowBlur = std::max(layer.borderShadowBlur, 0.0f);
        c.borderShadowSpread = layer.borderShadowSpread;
        c.borderShadowOpacity = Unit(layer.borderShadowOpacity);
        const float d = std::max(layer.borderShadowDistance, 0.0f);
        const float angle = (layer.borderShadowAngle - layer.rotation) * 0.017453292f;
        c.borderShadowOffsetX = d * std::cos(angle);
        c.borderShadowOffsetY = d * std::sin(angle);
    }
    return c;
}

bool VideoCompositor::Impl::DrawLayer(vk::CommandBuffer& commands, const CompositeRequest& request,
                                      const CompositeLayer& layer, const std::vector<EffectSegment>& segments,
                                      CompositorSurfaces::Slot& slot, const CompositeEffect* aperture,
                                      vk::Texture* working[2], int& current) {
    const vk::Context* own = context.get();
    const EffectSegment& last = segments.back();
    if (last.hasParticles && !DrawParticles(commands, *slot.particlePlate, last)) {
        return Fail("Vulkan could not encode the Particle source.");
    }
    vk::Texture* picture = nullptr;
    if (layer.adjustment) {
        picture = working[current];
    } else if (!layer.solid) {
        picture = Own(layer.source, own);
        if (!picture) return Fail("A compositor layer is not a completed Vulkan RGB surface.");
    }
    vk::Texture* neighbour = Own(layer.frameBlend, own);
    vk::Texture* mask = Own(layer.alphaMask, own);

    // Slow shutter: the samples of the source's size among the first sixteen.
    bool shuttered = false;
    if (!layer.adjustment && !layer.solid && layer.temporalSampleCount >= 1) {
        std::vector<vk::Texture*> kept;
        const uint32_t count =
            std::min<uint32_t>(layer.temporalSampleCount, CompositeLayer::kMaxTemporalSamples);
        for (uint32_t i = 0; i < count; ++i) {
            vk::Texture* sample = Own(layer.temporalSamples[i], own);
            if (sample && sample->Width() == picture->Width() && sample->Height() == picture->Height()) {
                kept.push_back(sample);
            }
        }
        if (!kept.empty()) {
            picture = EncodeSlowShutter(commands, layer, kept, *picture);
            if (!picture) return false;
            shuttered = true;
        }
    }

    MetalLayerConstants constants =
        FillLayerConstants(request, layer, shuttered, neighbour != nullptr, mask != nullptr);
    // A solid that covers the output has no source size of its own: when its stack needs passes of its own,
    // they run at the output's size and the result is placed as a full-frame picture.
    const bool covering =
        layer.solid && (layer.sourceWidth < 1 || layer.sourceHeight < 1) && segments.size() > 1;
    if (covering) {
        constants.sourceSize[0] = constants.outputSize[0];
        constants.sourceSize[1] = constants.outputSize[1];
    }
    const int sourceWidth = static_cast<int>(constants.sourceSize[0]);
    const int sourceHeight = static_cast<int>(constants.sourceSize[1]);
    // Passes at source resolution read the picture plainly.
    auto sourcePass = [&](MetalLayerConstants c, uint32_t effectCount) {
        c.outputSize[0] = constants.sourceSize[0];
        c.outputSize[1] = constants.sourceSize[1];
        c.inverseScale[0] = c.inverseScale[1] = 1.0f;
        c.sampleKernel = 0;
        c.effectCount = effectCount;
        return c;
    };
    vk::Texture* filmTexture = film ? static_cast<vk::Texture*>(film->NativeTexture()) : nullptr;
    auto runSegment = [&](const MetalLayerConstants& c, vk::Texture& input, vk::Texture* blendWith,
                          vk::Texture& output, const EffectSegment& segment,
                          const CompositorSurfaces::EffectSurfaces* pyramid) {
        vk::ComputeEncoder encoder = commands.BeginCompute(*pipelines.effectSegmentPass);
        encoder.SetTexture(0, input);
        encoder.SetTexture(1, blendWith ? *blendWith : input);
        BindChainTextures(encoder, input, layer, segment, slot.particlePlate.get(), pyramid, nullptr,
                          filmTexture, own);
        const uint64_t offset = segment.offset;
        encoder.SetStorageTexture(0, output);
        encoder.SetBuffer(0, *slot.effectBuffer, static_cast<int64_t>(offset));
        if (!encoder.SetBytes(1, &c, sizeof c)) return false;
        Dispatch(encoder, sourceWidth, sourceHeight);
        return true;
    };

    CompositorSurfaces::EffectSurfaces* set = nullptr;
    bool inSurface = false;
    if (!layer.adjustment && !layer.solid && !shuttered) {
        set = surfaces->AcquireEffectSurfaces(slot, sourceWidth, sourceHeight, &lastError);
        if (!set) return false;
        if (!runSegment(sourcePass(constants, 0), *picture, neighbour, *set->full0, EffectSegment{},
                        nullptr)) {
            return Fail(lastError.empty() ? "Vulkan could not encode the linear ingest pass." : lastError);
        }
        picture = set->full0.get();
        inSurface = true;
        DescribeConverted(constants, constants.outputPrimaries);
        neighbour = nullptr;
    }

    if (segments.size() > 1) {
        const int w = covering ? sourceWidth : layer.sourceWidth;
        const int h = covering ? sourceHeight : layer.sourceHeight;
        if (!set || set->width != static_cast<uint32_t>(w) || set->height != static_cast<uint32_t>(h)) {
            set = surfaces->AcquireEffectSurfaces(slot, w, h, &lastError);
            if (!set) return false;
        }
        MetalLayerConstants c = constants;
        // A solid has no picture: its first segment reads its colour, and the free texture stands in.
        if (!picture) picture = set->full1.get();
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            const EffectSegment& segment = segments[i];
            vk::Texture* output = picture == set->full0.get() ? set->full1.get() : set->full0.get();
            if (segment.hasParticles && !DrawParticles(commands, *slot.particlePlate, segment)) {
                return Fail("Vulkan could not encode an ordered Particle segment.");
            }
            if (segment.needsLookPyramid &&
                !EncodeLookPyramid(&commands, set, picture, neighbour ? neighbour : picture, sourcePass(c, 0),
                                   true, segment.opticalThreshold)) {
                return false;
            }
            MetalLayerConstants pass = sourcePass(c, segment.count);
            if (i > 0) pass.solidLayer = 0;
            if (!runSegment(pass, *picture, i == 0 ? neighbour : nullptr, *output, segment,
                            segment.needsLookPyramid ? set : nullptr)) {
                return Fail("Vulkan could not encode an ordered effect segment.");
            }
            picture = output;
            if (segment.blur || segment.analogTv || segment.filmEmulation || segment.receiver ||
                segment.chromaticZoom || segment.pictureTube || segment.swirlBokeh) {
                vk::Texture* next = picture == set->full0.get() ? set->full1.get() : set->full0.get();
                bool ok;
                if (segment.blur) {
                    ok = EncodeGaussianBlur(&commands, set, picture, next, segment.blurRadius,
                                            segment.blurRepeatEdges, segment.blurMix);
                } else {
                    const SpecialPass pass = segment.analogTv        ? kAnalogTv
                                             : segment.filmEmulation ? kFilmEmulation
                                             : segment.receiver      ? kReceiver
                                             : segment.chromaticZoom ? kChromaticZoom
                                             : segment.pictureTube   ? kPictureTube
                                                                     : kSwirlBokeh;
                    ok = EncodeSpecialPass(pass, &commands, picture, next, segment.special, sourceWidth,
                                           sourceHeight);
                }
                if (!ok) return false;
                picture = next;
            }
            DescribeConverted(c, constants.outputPrimaries);
            c.solidLayer = 0;
            neighbour = nullptr;
        }
        constants = c;
        inSurface = true;
        if (covering) {
            constants.position[0] = constants.anchor[0] = static_cast<float>(sourceWidth) / 2;
            constants.position[1] = constants.anchor[1] = static_cast<float>(sourceHeight) / 2;
            constants.inverseScale[0] = constants.inverseScale[1] = 1.0f;
            constants.rotationSinCos[0] = 0.0f;
            constants.rotationSinCos[1] = 1.0f;
            std::fill(std::begin(constants.crop), std::end(constants.crop), 0.0f);
        }
    }
    // Earlier segments may have drawn their own systems into the one particle plate.
    if (segments.size() > 1 && last.hasParticles && !DrawParticles(commands, *slot.particlePlate, last)) {
        return Fail("Vulkan could not restore the final Particle segment.");
    }
    CompositorSurfaces::EffectSurfaces* pyramid = nullptr;
    if (last.needsLookPyramid) {
        pyramid = surfaces->AcquireEffectSurfaces(slot, sourceWidth, sourceHeight, &lastError);
        if (!pyramid || !EncodeLookPyramid(&commands, pyramid, picture ? picture : working[current],
                                           neighbour ? neighbour
                                           : picture ? picture
                                                     : working[current],
                                           constants, true, last.opticalThreshold)) {
            return Fail(lastError.empty() ? "Vulkan could not encode the Look blur pyramid." : lastError);
        }
    }
    if (inSurface && picture && picture->MipLevels() > 1 &&
        std::min(std::fabs(layer.scale[0]), std::fabs(layer.scale[1])) < 1.0f &&
        !commands.GenerateMipmaps(*picture, nullptr)) {
        return Fail("Vulkan could not prefilter a minified layer.");
    }
    constants.effectCount = last.count;

    // The in-place shortcut for plain layers, over their bounding box only.
    const bool simple = pipelines.compositeSimplePlate && !layer.solid && last.count == 0 &&
                        layer.blendMode == 0 && request.blendSpace == CompositeBlendSpace::Linear &&
                        layer.revealMode == CompositeRevealMode::None && !layer.borderEnabled &&
                        !layer.uvEnabled && !mask && !(layer.backgroundAlpha > 0.0f) && !aperture &&
                        constants.inverseScale[0] != 0.0f && constants.inverseScale[1] != 0.0f;
    if (simple) {
        const float xs[2] = {constants.crop[0] * sourceWidth, (1.0f - constants.crop[2]) * sourceWidth};
        const float ys[2] = {constants.crop[1] * sourceHeight, (1.0f - constants.crop[3]) * sourceHeight};
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        bool finite = true;
        for (float x : xs) {
            for (float y : ys) {
                const float lx = (x - constants.anchor[0]) / constants.inverseScale[0];
                const float ly = (y - constants.anchor[1]) / constants.inverseScale[1];
                const float s = constants.rotationSinCos[0], k = constants.rotationSinCos[1];
                const float px = constants.position[0] + k * lx - s * ly;
                const float py = constants.position[1] + s * lx + k * ly;
                finite = finite && std::isfinite(px) && std::isfinite(py);
                lo[0] = std::min(lo[0], px);
                lo[1] = std::min(lo[1], py);
                hi[0] = std::max(hi[0], px);
                hi[1] = std::max(hi[1], py);
            }
        }
        if (finite) {
            const int x0 = static_cast<int>(
                std::clamp(std::floor(lo[0] - 1.0f), 0.0f, static_cast<float>(request.width)));
            const int y0 = static_cast<int>(
                std::clamp(std::floor(lo[1] - 1.0f), 0.0f, static_cast<float>(request.height)));
            const int x1 = static_cast<int>(
                std::clamp(std::ceil(hi[0] + 1.0f), 0.0f, static_cast<float>(request.width)));
            const int y1 = static_cast<int>(
                std::clamp(std::ceil(hi[1] + 1.0f), 0.0f, static_cast<float>(request.height)));
            if (x1 <= x0 || y1 <= y0) return true;
            vk::ComputeEncoder encoder = commands.BeginCompute(*pipelines.compositeSimplePlate);
            encoder.SetTexture(1, *picture);
            encoder.SetTexture(2, neighbour ? *neighbour : *picture);
            encoder.SetStorageTexture(1, *working[current]);
            if (!encoder.SetBytes(1, &constants, sizeof constants))
                return Fail("Vulkan could not encode the layer.");
            const uint32_t origin[2] = {static_cast<uint32_t>(x0), static_cast<uint32_t>(y0)};
            encoder.SetPushConstants(origin, sizeof origin);
            Dispatch(encoder, x1 - x0, y1 - y0);
            return true;
        }
    }

    vk::Texture* read = picture ? picture : working[current];
    // The layer kernel from `previous` into working[1 - current].
    auto composite = [&](vk::Texture& previous, vk::Texture& from, vk::Texture* blendWith, vk::Texture* alpha,
                         const MetalLayerConstants& c, const EffectSegment& segment,
                         const CompositorSurfaces::EffectSurfaces* levels) {
        vk::ComputeEncoder encoder = commands.BeginCompute(*pipelines.compositeLayerWithEffects);
        encoder.SetTexture(0, previous);
        encoder.SetTexture(1, from);
        encoder.SetTexture(2, blendWith ? *blendWith : from);
        BindChainTextures(encoder, from, layer, segment, slot.particlePlate.get(), levels, alpha, filmTexture,
                          own);
        encoder.SetStorageTexture(0, *working[1 - current]);
        encoder.SetBuffer(0, *slot.effectBuffer, static_cast<int64_t>(segment.offset));
        if (!encoder.SetBytes(1, &c, sizeof c)) return false;
        Dispatch(encoder, request.width, request.height);
        return true;
    };
    if (!aperture) {
        if (!composite(*working[current], *read, neighbour, mask, constants, last, pyramid)) {
            return Fail("Vulkan could not encode the layer.");
        }
        current = 1 - current;
        return true;
    }

    // Aperture: the layer alone over a transparent destination, framed into the placement surface, then
    // laid over the frame so far as a full-frame picture at full opacity.
    if (!EnsureAperturePipeline() || !surfaces->EnsureZeroDestination(commands, &lastError) ||
        !surfaces->EnsurePlacementSurface(request.width, request.height, &lastError)) {
        return false;
    }
    if (!composite(*surfaces->zeroDestination(), *read, neighbour, mask, constants, last, pyramid)) {
        return Fail("Vulkan could not encode the layer.");
    }
    MetalAnalogTvConstants carrier;
    const float wet = aperture->parameters[kCompositeEffectMixSlot];
    carrier.mix = !(wet > 0.0f) ? 0.0f : wet >= 100.0f ? 1.0f : wet / 100.0f;
    carrier.lookParams = aperture->parameters;
    vk::Texture& placement = *surfaces->placementSurface();
    if (!EncodeSpecialPass(kAperture, &commands, working[1 - current], &placement, carrier, request.width,
                           request.height)) {
        return false;
    }
    CompositeLayer full;
    full.sourceWidth = request.width;
    full.sourceHeight = request.height;
    full.position =
        full.anchor = {static_cast<float>(request.width) / 2, static_cast<float>(request.height) / 2};
    full.blendMode = layer.blendMode;
    MetalLayerConstants placed = FillLayerConstants(request, full, false, false, false);
    DescribeConverted(placed, placed.outputPrimaries);
    if (!composite(*working[current], placement, nullptr, nullptr, placed, EffectSegment{}, nullptr)) {
        return Fail("Vulkan could not encode the Aperture composite pass.");
    }
    current = 1 - current;
    return true;
}

}  // namespace kvr::gfx
