#include "editor/project/CaptionEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "editor/project/Clip.h"
#include "editor/project/MakeEffect.h"
#include "editor/project/Saturating.h"
#include "editor/project/Sequence.h"
#include "editor/project/TokenTable.h"
#include "editor/project/Track.h"

namespace kvr::project {
namespace {

constexpr double kTicksPerSecond = 254'016'000'000.0;

using Options = std::span<const wchar_t* const>;
constexpr std::array<const wchar_t*, 4> kAlignOptions{L"Left", L"Center", L"Right", L"Justify"};
constexpr std::array<const wchar_t*, 3> kVerticalOptions{L"Top", L"Middle", L"Bottom"};
constexpr std::array<const wchar_t*, 3> kFitOptions{L"Box", L"Text", L"Lines"};
constexpr std::array<const wchar_t*, 4> kAnchorOptions{L"Bottom Center", L"Top Center", L"Lower Left",
                                                       L"Custom"};
constexpr std::array<const wchar_t*, 3> kDisplayOptions{L"Line", L"Word", L"Rolling Words"};
constexpr std::array<const wchar_t*, 4> kCaseOptions{L"As Written", L"Uppercase", L"Title Case",
                                                     L"Lowercase"};

using ChannelNames = std::array<const wchar_t*, 4>;
constexpr ChannelNames kFillNames{L"Fill/Red", L"Fill/Green", L"Fill/Blue", L"Fill/Alpha"};
constexpr ChannelNames kOutlineNames{L"Outline Color/Red", L"Outline Color/Green", L"Outline Color/Blue",
                                     L"Outline Color/Alpha"};
constexpr ChannelNames kShadowNames{L"Shadow Color/Red", L"Shadow Color/Green", L"Shadow Color/Blue",
                                    L"Shadow Color/Alpha"};
constexpr ChannelNames kBackgroundNames{L"Background Color/Red", L"Background Color/Green",
                                        L"Background Color/Blue", L"Background Color/Alpha"};
constexpr ChannelNames kActiveNames{L"Active Word Color/Red", L"Active Word Color/Green",
                                    L"Active Word Color/Blue", L"Active Word Color/Alpha"};
constexpr ChannelNames kPreviousNames{L"Previous Word Color/Red", L"Previous Word Color/Green",
                                      L"Previous Word Color/Blue", L"Previous Word Color/Alpha"};

// Rows 4 to 64 in list order; Style is CaptionStyle or its const form, so one walk both builds the
// rows and reads them back.
template <typename Style, typename Visitor>
void VisitStyleRows(Style& s, Visitor& v) {
    auto& look = s.look;
    auto& place = s.placement;
    auto& highlight = s.highlight;
    v.Number(L"Size", 0.1, 100, s.fontSizeFraction, 100);
    v.Number(L"Opacity", 0, 100, s.opacity, 1);
    v.Flag(L"Bold", look.bold);
    v.Flag(L"Italic", look.italic);
    v.Number(L"Tracking", -1000, 1000, look.tracking, 1);
    v.Number(L"Line Height", 0.1, 10, look.lineHeight, 1);
    v.Flag(L"Word Wrap", look.wordWrap);
    v.Choice(L"Alignment", kAlignOptions, look.align);
    v.Choice(L"Vertical Alignment", kVerticalOptions, look.verticalAlign);
    v.Number(L"Padding Left", 0, 1000, look.paddingLeft, 1);
    v.Number(L"Padding Top", 0, 1000, look.paddingTop, 1);
    v.Number(L"Padding Right", 0, 1000, look.paddingRight, 1);
    v.Number(L"Padding Bottom", 0, 1000, look.paddingBottom, 1);
    v.Color(kFillNames, look.fill);
    v.Flag(L"Outline", look.strokeEnabled);
    v.Number(L"Outline Width", 0, 1000, look.strokeWidth, 1);
    v.Color(kOutlineNames, look.strokeColor);
    v.Flag(L"Shadow", look.shadowEnabled);
    v.Number(L"Shadow X", -2000, 2000, look.shadowOffsetX, 1);
    v.Number(L"Shadow Y", -2000, 2000, look.shadowOffsetY, 1);
    v.Number(L"Shadow Blur", 0, 1000, look.shadowBlur, 1);
    v.Number(L"Shadow Opacity", 0, 100, look.shadowOpacity, 1);
    v.Color(kShadowNames, look.shadowColor);
    v.Flag(L"Background", look.backgroundEnabled);
    v.Color(kBackgroundNames, look.backgroundColor);
    v.Number(L"Corner Radius", 0, 1000, look.backgroundRadius, 1);
    v.Choice(L"Background Fit", kFitOptions, look.backgroundFit);
    v.Choice(L"Anchor", kAnchorOptions, place.anchor);
    v.Number(L"Margin", 0, 50, place.marginFraction, 100);
    v.Number(L"Side Margin", -100, 50, place.sideMarginFraction, 100);
    v.Number(L"Width", 0, 100, place.widthFraction, 100);
    v.Number(L"Height", 0, 100, place.heightFraction, 100);
    v.Number(L"Position X", -100, 200, place.customX, 100);
    v.Number(L"Position Y", -100, 200, place.customY, 100);
    v.Flag(L"Highlight Active Word", highlight.enabled);
    v.Color(kActiveNames, highlight.spokenFill);
    v.Color(kPreviousNames, highlight.saidFill);
    v.Number(L"Future Word Opacity", 0, 100, highlight.comingOpacity, 100);
    v.Number(L"Active Word Scale", 1, 400, highlight.spokenScale, 100);
    v.Attack(L"Highlight Attack", highlight.attack);
    v.Choice(L"Display", kDisplayOptions, s.window);
    v.Integer(L"Rolling Words", 2, 8, s.runWords);
    v.Choice(L"Text Case", kCaseOptions, s.textCase);
}

// Rows 66 to 71.
template <typename Rules, typename Visitor>
void VisitRuleRows(Rules& r, Visitor& v) {
    v.Integer(L"Characters Per Line", 1, 1000, r.charsPerLine);
    v.Integer(L"Lines", 1, 100, r.maxLines);
    v.Seconds(L"Minimum Cue Duration", 0, 60, r.minDuration);
    v.Seconds(L"Maximum Cue Duration", 0.01, 600, r.maxDuration);
    v.Seconds(L"Minimum Cue Gap", 0, 60, r.minGap);
    v.Number(L"Reading Speed", 1, 1000, r.charsPerSecond, 1);
}

template <typename Enum>
double EnumValue(Enum value) {
    if constexpr (std::is_enum_v<Enum>) {
        return static_cast<double>(static_cast<std::underlying_type_t<Enum>>(value));
    } else {
        return static_cast<double>(value);
    }
}

double AttackMilliseconds(std::int64_t ticks) {
    return static_cast<double>(ticks) * 1000.0 / kTicksPerSecond;
}

// Rows that carry no number keep the parameter's starting range.
EffectParam FixedRow(const wchar_t* name, EffectParamKind kind) {
    EffectParam row = DefaultEffectParam(name);
    row.kind = kind;
    row.value = vy::Curve{0, {}};
    row.minimum = 0;
    row.maximum = 1;
    row.step = 0.01;
    row.defaultValue = 0;
    return row;
}

EffectParam NumberRow(const wchar_t* name, double minimum, double maximum, double value) {
    EffectParam row = DefaultEffectParam(name);
    row.kind = EffectParamKind::Number;
    row.value = vy::Curve{value, {}};
    row.minimum = minimum;
    row.maximum = maximum;
    row.step = (maximum - minimum) / 500;
    row.defaultValue = value;
    return row;
}

class RowBuilder {
public:
    explicit RowBuilder(std::vector<EffectParam>& rows) : rows_(rows) {}

    void Number(const wchar_t* name, double minimum, double maximum, double field, double scale) {
        rows_.push_back(NumberRow(name, minimum, maximum, field * scale));
    }
    void Flag(const wchar_t* name, bool field) { rows_.push_back(NumberRow(name, 0, 1, field ? 1 : 0)); }
    void Color(const ChannelNames& names, const vy::Color& color) {
        const std::array<float, 4> channels{color.r, color.g, color.b, color.a};
        for (std::size_t i = 0; i < 4; ++i) rows_.push_back(NumberRow(names[i], 0, 1, channels[i]));
    }
    template <typename Enum>
    void Choice(const wchar_t* name, Options options, Enum field) {
        EffectParam row = DefaultEffectParam(name);
        row.kind = EffectParamKind::Choice;
        row.value = vy::Curve{EnumValue(field), {}};
        row.minimum = 0;
        row.maximum = static_cast<double>(options.size() - 1);
        row.step = 0;
        row.defaultValue = row.value.constant;
        row.options.assign(options.begin(), options.end());
        rows_.push_back(std::move(row));
    }
    void Integer(const wchar_t* name, double minimum, double maximum, std::int32_t field) {
        rows_.push_back(NumberRow(name, minimum, maximum, field));
    }
    void Attack(const wchar_t* name, std::int64_t ticks) {
        rows_.push_back(NumberRow(name, 0, 10000, AttackMilliseconds(ticks)));
    }
    void Seconds(const wchar_t* name, double minimum, double maximum, std::int64_t ticks) {
        rows_.push_back(NumberRow(name, minimum, maximum, static_cast<double>(ticks) / kTicksPerSecond));
    }

private:
    std::vector<EffectParam>& rows_;
};

// Halves away from zero, held at the limits of T; the value is never NaN here.
template <typename T>
T RoundSaturating(double value) {
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(rounded);
}

float NarrowChannel(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::min(std::max(value, -kLargest), kLargest));
}

// Reads rows in list order with one name comparison each; a row out of place is found by name.
class RowReader {
public:
    RowReader(const Effect& effect, std::int64_t time, std::size_t position)
        : effect_(effect), time_(time), position_(position) {}

    void Skip() { ++position_; }

    double Read(std::wstring_view name, double fallback) {
        const auto& params = effect_.params;
        const EffectParam* param = position_ < params.size() && params[position_].name == name
                                       ? &params[position_]
                                       : effect_.Find(name);
        ++position_;
        if (!param) return fallback;
        double value = param->value.Evaluate(time_);
        // Keys and ranges come from files: a value that is not finite never reaches a cast.
        if (!std::isfinite(value)) return fallback;
        if (value < param->minimum) value = param->minimum;
        if (value > param->maximum) value = param->maximum;
        return value;
    }

    void Number(const wchar_t* name, double, double, double& field, double scale) {
        field = scale == 1 ? Read(name, field) : Read(name, field * scale) / scale;
    }
    void Flag(const wchar_t* name, bool& field) { field = Read(name, field ? 1 : 0) >= 0.5; }
    void Color(const ChannelNames& names, vy::Color& color) {
        const std::array<float*, 4> channels{&color.r, &color.g, &color.b, &color.a};
        for (std::size_t i = 0; i < 4; ++i) *channels[i] = NarrowChannel(Read(names[i], *channels[i]));
    }
    template <typename Enum>
    void Choice(const wchar_t* name, Options, Enum& field) {
        using Underlying = std::conditional_t<std::is_enum_v<Enum>, std::underlying_type<Enum>,
                                              std::type_identity<Enum>>::type;
        field = static_cast<Enum>(RoundSaturating<Underlying>(Read(name, EnumValue(field))));
    }
    void Integer(const wchar_t* name, double, double, std::int32_t& field) {
        field = RoundSaturating<std::int32_t>(Read(name, field));
    }
    void Attack(const wchar_t* name, std::int64_t& ticks) {
        const double milliseconds = Read(name, AttackMilliseconds(ticks));
        ticks = RoundSaturating<std::int64_t>(milliseconds / (1000.0 / kTicksPerSecond));
    }
    void Seconds(const wchar_t* name, double, double, std::int64_t& ticks) {
        const double seconds = Read(name, static_cast<double>(ticks) / kTicksPerSecond);
        const double scaled = seconds * kTicksPerSecond + (seconds < 0 ? -0.5 : 0.5);
        ticks = RoundSaturating<std::int64_t>(std::trunc(scaled));
    }

private:
    const Effect& effect_;
    std::int64_t time_;
    std::size_t position_;
};

constexpr std::size_t kSizePosition = 3;

std::vector<EffectParam> MakeCaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules) {
    std::vector<EffectParam> rows;
    rows.reserve(kCaptionEffectParamCount);
    rows.push_back(FixedRow(L"Source Track", EffectParamKind::Reference));
    EffectParam font = FixedRow(L"Font", EffectParamKind::Text);
    font.text = style.look.fontFamily;
    rows.push_back(std::move(font));
    EffectParam fontMedia = FixedRow(L"Font Media", EffectParamKind::Reference);
    fontMedia.reference = style.look.fontMediaId;
    rows.push_back(std::move(fontMedia));
    RowBuilder builder(rows);
    VisitStyleRows(style, builder);
    EffectParam animation = FixedRow(L"Animation", EffectParamKind::Animation);
    animation.animation = EffectAnimationValue(std::make_shared<const TitleAnimation>(style.look.animation));
    rows.push_back(std::move(animation));
    VisitRuleRows(rules, builder);
    return rows;
}

const EffectParam* SourceTrackParam(const Effect& effect) {
    return effect.type == EffectType::Captions ? effect.Find(L"Source Track") : nullptr;
}

}  // namespace

std::vector<EffectParam> CaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules) {
    static const std::vector<EffectParam> reference =
        MakeCaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::Broadcast), TranscriptRules{});
    std::vector<EffectParam> rows = MakeCaptionEffectParams(style, rules);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].defaultValue = reference[i].defaultValue;
    return rows;
}

CaptionEffectValues EvaluateCaptionEffect(const Effect& effect, std::int64_t time) {
    CaptionEffectValues out;
    RowReader reader(effect, time, kSizePosition);
    VisitStyleRows(out.style, reader);
    if (const EffectParam* font = effect.Find(L"Font")) out.style.look.fontFamily = font->text;
    if (const EffectParam* media = effect.Find(L"Font Media")) out.style.look.fontMediaId = media->reference;
    if (const EffectParam* animation = effect.Find(L"Animation"); animation && animation->animation) {
        out.style.look.animation = *animation->animation.get();
    }
    reader.Skip();
    VisitRuleRows(out.rules, reader);
    out.rules.maxDuration = std::max(out.rules.maxDuration, out.rules.minDuration);
    SanitizeCaptionStyle(&out.style);
    return out;
}

void SetCaptionEffectAppearance(Effect& effect, const CaptionStyle& style, const TranscriptRules& rules) {
    if (effect.type != EffectType::Captions) return;
    const CaptionEffectValues shown = EvaluateCaptionEffect(effect, 0);
    const std::vector<EffectParam> old = CaptionEffectParams(shown.style, shown.rules);
    std::vector<EffectParam> fresh = CaptionEffectParams(style, rules);
    for (EffectParam& row : fresh) {
        const EffectParam* current = effect.Find(row.name);
        if (!current) continue;
        if (row.name == L"Source Track") {
            row = *current;
            continue;
        }
        const auto before =
            std::find_if(old.begin(), old.end(), [&row](const EffectParam& p) { return p.name == row.name; });
        if (before != old.end() && row == *before) row = *current;
    }
    effect.params = std::move(fresh);
}

CaptionEffectSourceResolution ResolveCaptionEffectSource(const Sequence& sequence, const Effect& effect,
                                                         std::int64_t time) {
    using Status = CaptionEffectSourceStatus;
    CaptionEffectSourceResolution out;
    const EffectParam* source = SourceTrackParam(effect);
    if (!source || source->reference == 0) return out;
    if (source->referenceScope != 0 && source->referenceScope != sequence->id) {
        out.status = Status::OtherSequence;
        return out;
    }
    out.track = sequence.FindTrack(source->reference);
    if (!out.track || (*out.track)->kind != TrackKind::Transcript) {
        out.status = Status::MissingTrack;
        return out;
    }
    if (!(*out.track)->enabled) {
        out.status = Status::TrackDisabled;
        return out;
    }
    const Clip* clip = out.track->ClipAt(time);
    if (clip && clip->kind == ClipKind::Transcript) out.clip = clip;
    if (out.track->Clips().empty()) {
        out.status = Status::NoWords;
    } else if (!out.clip) {
        out.status = Status::NoClipAtTime;
    } else if (!out.clip->enabled) {
        out.status = Status::ClipDisabled;
    } else if (out.clip->transcript.words.empty()) {
        out.status = Status::NoWords;
    } else {
        out.status = Status::Usable;
    }
    return out;
}

const wchar_t* CaptionEffectSourceMessage(CaptionEffectSourceStatus status) {
    static constexpr std::array<const wchar_t*, 9> kMessages = {
        L"The captions follow this transcript track.",
        L"Choose a Transcript track.",
        L"Missing transcript track. Choose a replacement source.",
        L"The transcript belongs to another sequence. Choose a source in this sequence.",
        L"The source transcript track is disabled.",
        L"This transcript track has no words yet.",
        L"No caption at the playhead.",
        L"The source transcript clip is disabled.",
        L"Transcript clips overlap. Move or trim them before displaying captions.",
    };
    return detail::TokenAt(kMessages, status, kMessages[1]);
}

std::optional<TranscriptRules> CaptionTrackReadingRules(const Sequence& sequence, std::uint64_t effectClipId,
                                                        std::uint64_t effectId, std::uint64_t trackId,
                                                        std::int64_t time) {
    const Track* track = sequence.FindTrack(trackId);
    const Clip* clip = sequence.FindClip(effectClipId);
    const Effect* effect = clip ? clip->FindEffect(effectId) : nullptr;
    const EffectParam* source = effect ? SourceTrackParam(*effect) : nullptr;
    if (!track || (*track)->kind != TrackKind::Transcript || !source || source->reference != (*track)->id ||
        (source->referenceScope != 0 && source->referenceScope != sequence->id)) {
        return std::nullopt;
    }
    return EvaluateCaptionEffect(*effect, detail::SaturatingSub(time, clip->timelineStart)).rules;
}

std::optional<TranscriptRules> CaptionEffectReadingRules(const Sequence& sequence, std::uint64_t effectClipId,
                                                         std::uint64_t effectId,
                                                         std::uint64_t transcriptClipId, std::int64_t time) {
    const Track* track = sequence.FindTrackOfClip(transcriptClipId);
    if (!track) return std::nullopt;
    return CaptionTrackReadingRules(sequence, effectClipId, effectId, (*track)->id, time);
}

}  // namespace kvr::project
