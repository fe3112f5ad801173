#include "editor/gfx/EffectPacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvr::gfx {

namespace {

constexpr uint64_t kSegmentAlignment = 256;

bool IsSpecialPass(uint32_t kind) {
    return kind >= kAnalogTvKind && kind <= kSwirlBokehKind;
}

bool StartsSegment(const CompositeEffect& e) {
    const uint32_t k = e.kind;
    if (k == kDropShadowKind || k == kSharpenKind || k == kLookKind || k == kCreativeWarpKind ||
        k == kTapeKind || k == kLensKind || (k >= kFirstPostEffectKind && k <= kLastPostEffectKind)) {
        return true;
    }
    if ((k == kLumaKeyKind || k == kChromaKeyKind) && e.parameters[4] != 0.0f) return true;
    return k == kBackdropKind && e.parameters[0] >= 37.0f && e.parameters[0] <= 82.0f;
}

void CopyFour(float (&to)[4], const std::array<float, 4>& from) {
    std::memcpy(to, from.data(), sizeof to);
}

// Design tiers of the backdrops below 24: 0 keeps the size's divisor, 1 draws at full size, 2 halves
// (quarters above 1920 x 1080).
int DesignTier(int design) {
    return design < 8 ? 0 : design < 16 ? 1 : 2;
}

}  // namespace

float MixFromPercent(float percent) {
    if (!(percent > 0.0f)) return 0.0f;
    if (percent >= 100.0f) return 1.0f;
    return percent / 100.0f;
}

uint32_t BackdropPlateDivisor(const CompositeEffect& effect, int width, int height) {
    const float chosen = effect.parameters[11];
    if (std::isfinite(chosen)) {
        const int v = static_cast<int>(std::lround(std::clamp(chosen, 0.0f, 3.0f)));
        if (v >= 1) return v == 3 ? 4u : static_cast<uint32_t>(v);
    }
    const bool small = width <= 1920 && height <= 1080;
    uint32_t d = small ? 1 : 2;
    const float design = effect.parameters[0];
    if (std::isfinite(design)) {
        const int v = static_cast<int>(std::lround(std::clamp(design, 0.0f, 82.0f)));
        if (v > 23) return 1;
        const int tier = DesignTier(v);
        if (tier == 1) d = 1;
        if (tier == 2) d = small ? 2 : 4;
    }
    return d;
}

MetalEffect& EffectPacker::Record(uint64_t offset) {
    return *reinterpret_cast<MetalEffect*>(bytes_.data() + offset);
}

const MetalEffect& EffectPacker::RecordAt(uint64_t offset) const {
    return *reinterpret_cast<const MetalEffect*>(bytes_.data() + offset);
}

void EffectPacker::Reset() {
    bytes_.clear();
    count_ = 0;
    limitHit_ = false;
}

uint64_t EffectPacker::Append(size_t records) {
    const uint64_t offset = (bytes_.size() + kSegmentAlignment - 1) / kSegmentAlignment * kSegmentAlignment;
    bytes_.resize(offset + records * sizeof(MetalEffect), 0);
    return offset;
}

bool EffectPacker::CountOne() {
    if (count_ >= static_cast<uint32_t>(kMaxCompositeEffects)) {
        limitHit_ = true;
        return false;
    }
    ++count_;
    return true;
}

bool EffectPacker::PackRun(const CompositeEffect* const* run, size_t length, const CompositeLayer& layer,
                           EffectSegment* segment, std::string* error) {
    if (count_ + length > static_cast<size_t>(kMaxCompositeEffects)) {
        limitHit_ = true;
        return false;
    }
    const int width = std::max(layer.sourceWidth, 1);
    const int height = std::max(layer.sourceHeight, 1);
    const uint64_t offset = Append(length);
    segment->offset = offset;
    bool runHasParticles = false;
    for (size_t i = 0; i < length; ++i) runHasParticles |= run[i]->kind == kParticleSystemKind;
    bool plateTaken = false;
    for (size_t i = 0; i < length; ++i) {
        const CompositeEffect& e = *run[i];
        const uint64_t at = offset + i * sizeof(MetalEffect);
        MetalEffect record;
        record.header[0] = e.kind;
        record.parameters = e.parameters;
        if (e.kind == kParticleSystemKind) {
            const CompositeParticles& p = e.particles;
            record.header[0] = kGeneratedPlateKind;
            record.parameters[0] = 0.0f;
            record.parameters[1] = static_cast<float>(p.particleBlendMode);
            const uint32_t count =
                static_cast<uint32_t>(std::clamp(p.particleCount, 0, kMaxCompositeParticles));
            segment->hasParticles = true;
            segment->particleCount = count;
            segment->particleBlendMode = static_cast<uint32_t>(std::max(p.particleBlendMode, 0));
            ParticleConstants& c = segment->particleConstants;
            c = ParticleConstants{};
            c.meta[0] = count;
            c.meta[1] = static_cast<uint32_t>(std::max(p.loopMode, 0));
            c.meta[2] = static_cast<uint32_t>(std::max(p.emitterShape, 0));
            c.meta[3] = static_cast<uint32_t>(std::max(p.spriteShape, 0));
            const float fw = static_cast<float>(width);
            const float fh = static_cast<float>(height);
            const float frame[4] = {fw, fh, p.time, p.life};
            std::memcpy(c.frameTimeLife, frame, sizeof frame);
            const float seeds[4] = {p.lifeVariance, p.seed, p.emitterAngle, p.launchDirection};
            std::memcpy(c.lifeSeedAngles, seeds, sizeof seeds);
            CopyFour(c.emitterRect, p.emitterRect);
            CopyFour(c.launch, p.launch);
            CopyFour(c.forces0, p.forces0);
            CopyFour(c.forces1, p.forces1);
            CopyFour(c.appearance0, p.appearance0);
            CopyFour(c.appearance1, p.appearance1);
            CopyFour(c.appearance2, p.appearance2);
            const float fades[4] = {p.fadeIn, p.fadeOut, p.hueVariance, 0.0f};
            std::memcpy(c.appearance3, fades, sizeof fades);
            for (size_t r = 0; r < 16; ++r) CopyFour(c.ramp[r], p.colorRamp[r]);
        } else if (e.kind == kGeneratedPlateKind && runHasParticles) {
            // Plate 0 is now the particle plate, so the layer's own plates move up by one.
            record.parameters[0] = std::min(std::round(e.parameters[0]), 2.0f) + 1.0f;
        } else if (e.kind == kLookKind) {
            if (i > 0) {
                record.parameters[90] = 0.0f;
            } else if (e.parameters[90] != 0.0f) {
                segment->needsLookPyramid = true;
            }
        } else if ((e.kind == 29 || e.kind == 30) && e.parameters[0] > 0.0f &&
                   e.parameters[kCompositeEffectMixSlot] > 0.0f) {
            float threshold = -1.0f;
            if (e.kind == 29) {
                threshold = e.parameters[1] / 100.0f;
            } else if (e.parameters[3] > 0.0f) {
                threshold = e.parameters[4] / 100.0f;
            }
            if (i == 0 && threshold >= 0.0f) {
                segment->needsLookPyramid = true;
                segment->opticalThreshold = threshold;
            }
        }
        if (e.kind == kOverlayKind || e.kind == kBackdropKind) {
            const CompositeGradient& g = e.gradient;
            const float g0[4] = {static_cast<float>(g.shape), static_cast<float>(g.repeat),
                                 g.reverse ? 1.0f : 0.0f, g.dither ? 1.0f : 0.0f};
            const float g1[4] = {g.angle, g.centerX, g.centerY, g.scale};
            const float g2[4] = {g.aspect, static_cast<float>(g.colorStopCount),
                                 static_cast<float>(g.opacityStopCount),
                                 static_cast<float>(g.interpolationSpace)};
            std::memcpy(record.gradient[0], g0, sizeof g0);
            std::memcpy(record.gradient[1], g1, sizeof g1);
            std::memcpy(record.gradient[2], g2, sizeof g2);
            for (int k = 0; k < std::min(g.colorStopCount, kMaxGradientStops); ++k) {
                const auto& s = g.colorStops[static_cast<size_t>(k)];
                const float a[4] = {s.offset, s.color[0], s.color[1], s.color[2]};
                const float b[4] = {s.midpoint, static_cast<float>(s.interpolation), 0.0f, 0.0f};
                std::memcpy(record.colorStops[2 * k], a, sizeof a);
                std::memcpy(record.colorStops[2 * k + 1], b, sizeof b);
            }
            for (int k = 0; k < std::min(g.opacityStopCount, kMaxGradientStops); ++k) {
                const auto& s = g.opacityStops[static_cast<size_t>(k)];
                const float a[4] = {s.offset, s.alpha, s.midpoint, static_cast<float>(s.interpolation)};
                std::memcpy(record.opacityStops[k], a, sizeof a);
            }
        }
        if (e.kind == kBackdropKind) {
            const uint32_t d = BackdropPlateDivisor(e, width, height);
            record.header[1] = d;
            if (!plateTaken) {
                plateTaken = true;
                record.header[2] = 1;
                record.header[3] = blendSpace_ == CompositeBlendSpace::Gamma ? 1 : 0;
                segment->backdropOffset = at;
                segment->plateSize[0] = (static_cast<uint32_t>(width) + d - 1) / d;
                segment->plateSize[1] = (static_cast<uint32_t>(height) + d - 1) / d;
                if (!surfaces_ || !slot_) return false;
                if (e.parameters[95] >= 0.5f) {
                    bool reused = false;
                    CompositorSurfaces::HeldEntry* entry = surfaces_->AcquireHeldBackdrop(
                        e, segment->plateSize[0], segment->plateSize[1], blendSpace_, &reused, error);
                    if (!entry) return false;
                    segment->heldEntry = entry;
                    segment->plate = entry->texture;
                    segment->drawPlate = !reused;
                    segment->heldPlateDrawn = !reused;
                } else {
                    segment->plate = surfaces_->AcquireAnimatedBackdrop(*slot_, segment->plateSize[0],
                                                                        segment->plateSize[1], d, error);
                    if (!segment->plate) return false;
                    segment->drawPlate = true;
                }
            }
        }
        std::memcpy(&Record(at), &record, sizeof record);
    }
    segment->count = static_cast<uint32_t>(length);
    count_ += static_cast<uint32_t>(length);
    return true;
}

bool EffectPacker::PackLayer(const CompositeLayer& layer, std::vector<EffectSegment>* segments,
                             const CompositeEffect** aperture, std::string* error) {
    segments->clear();
    if (aperture) *aperture = nullptr;
    std::vector<const CompositeEffect*> stack;
    stack.reserve(layer.effects.size());
    for (const CompositeEffect& e : layer.effects) {
        if (e.kind == kApertureKind) {
            if (aperture) *aperture = &e;
        } else {
            stack.push_back(&e);
        }
    }
    size_t start = 0;
    for (size_t m = 0; m < stack.size(); ++m) {
        const CompositeEffect& e = *stack[m];
        const bool pending = m > start;
        const bool consumes = e.kind == kGaussianBlurKind || IsSpecialPass(e.kind);
        const bool cut = consumes || (pending && (e.kind == kTransformKind || StartsSegment(e)));
        if (!cut) continue;
        EffectSegment segment;
        if (!PackRun(stack.data() + start, m - start, layer, &segment, error)) return false;
        if (consumes) {
            if (!CountOne()) return false;
            const float mix = MixFromPercent(e.parameters[kCompositeEffectMixSlot]);
            if (e.kind == kGaussianBlurKind) {
                segment.blur = true;
                segment.blurRadius = e.parameters[0];
                segment.blurRepeatEdges = e.parameters[1] >= 0.5f;
                segment.blurMix = mix;
            } else {
                segment.analogTv = e.kind == kAnalogTvKind;
                segment.filmEmulation = e.kind == kFilmEmulationKind;
                segment.receiver = e.kind == kReceiverKind;
                segment.chromaticZoom = e.kind == kChromaticZoomKind;
                segment.pictureTube = e.kind == kPictureTubeKind;
                segment.swirlBokeh = e.kind == kSwirlBokehKind;
                segment.special.mix = mix;
                segment.special.lookParams = e.parameters;
                if (e.kind == kFilmEmulationKind) {
                    segment.special.lookParams[24] =
                        static_cast<float>(static_cast<uint32_t>(layer.sourceTransfer));
                    segment.special.lookParams[25] =
                        static_cast<float>(static_cast<uint32_t>(layer.sourcePrimaries));
                }
            }
        }
        segments->push_back(std::move(segment));
        start = consumes ? m + 1 : m;
    }
    EffectSegment last;
    if (!PackRun(stack.data() + start, stack.size() - start, layer, &last, error)) return false;
    segments->push_back(std::move(last));
    EffectSegment& first = segments->front();
    if (layer.solid && first.needsLookPyramid) {
        // A solid layer's input is one colour, so its pyramid would show nothing.
        first.needsLookPyramid = false;
        if (first.count > 0) Record(first.offset).parameters[90] = 0.0f;
    }
    return true;
}

bool EffectPacker::PackOutputSteps(const CompositeRequest& request, std::vector<EffectSegment>* segments) {
    segments->clear();
    auto step = [&](uint32_t kind, const std::array<float, kCompositeEffectSlots>* slots,
                    const float(*first)[4]) {
        if (count_ >= static_cast<uint32_t>(kMaxCompositeEffects)) return false;
        EffectSegment segment;
        segment.offset = Append(1);
        segment.count = 1;
        MetalEffect record;
        record.header[0] = kind;
        if (slots) record.parameters = *slots;
        if (first) std::memcpy(record.parameters.data(), *first, sizeof *first);
        std::memcpy(&Record(segment.offset), &record, sizeof record);
        segment.needsLookPyramid = slots && (*slots)[90] != 0.0f;
        ++count_;
        segments->push_back(std::move(segment));
        return true;
    };
    if (request.toneMappingEnabled) {
        const float first[4] = {request.toneMappingExposure, request.toneMappingHighlightSaturation,
                                request.toneMappingKnee, static_cast<float>(request.toneMappingMethod)};
        if (!step(kToneMappingKind, nullptr, &first)) return false;
    }
    if (request.outputLookEnabled && !step(kLookKind, &request.outputLook.parameters, nullptr)) return false;
    if (request.sdrConformEnabled) {
        const float first[4] = {request.sdrConformBrightness, request.sdrConformContrast,
                                request.sdrConformSoftKnee, 0.0f};
        if (!step(kSdrConformKind, nullptr, &first)) return false;
    }
    return true;
}

}  // namespace kvr::gfx
