#include "editor/project/TitleAnimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwctype>
#include <span>
#include <utility>

#include "editor/project/TokenTable.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {
namespace {

constexpr wchar_t kLineBreak = L'\n';

constexpr std::array<const char*, 19> kTitleAnimationKeys = {
    "none",           "typewriter",   "fadeUnits",  "pop",          "bounce",    "slideUp",    "marquee",
    "wordPop",        "wordWave",     "wordTumble", "skewSlide",    "shearSnap", "jellyMorph", "cuteHop",
    "heartbeatWords", "rainbowMorph", "candyPop",   "confettiToss", "neonPulse",
};
// Keys of presets that older documents carry; they read as the preset that replaced them and are never
// written.
constexpr std::array<const char*, 20> kRetiredTypewriterKeys = {
    "ashReveal",        "laserEtch",         "teethType",           "pixelSpawn",
    "sparkWelded",      "powerUpType",       "comboCounter",        "inkScribbleIn",
    "corruptDecode",    "copperBarType",     "alienEggHatch",       "slimeAlphabet",
    "photocopierJam",   "fractalAlphabet",   "confettiGrammar",     "waveformLetters",
    "arcadeInsertCoin", "speechBubbleFight", "cardboardPuppetType", "argumentativeSubtitle",
};
constexpr std::array<const char*, 26> kRetiredPopKeys = {
    "toonBonk",          "rubberWord",           "comicShout",          "meltingCaption",
    "flamingHeadline",   "fireExtinguisherExit", "bossTitle",           "criticalHit",
    "lowHealthSubtitle", "voxelAvalanche",       "glitchPossession",    "rasterRibbon",
    "plasmaFill",        "infiniteZoomTitle",    "kaleidoscopeKaraoke", "metaballLetters",
    "chromeScroller",    "perspectiveGridCrawl", "eyeballText",         "googlyCaption",
    "panicStamp",        "claySquish",           "drumSoloTypography",  "runawayCredits",
    "stageFright",       "tooMuchEntrance",
};

TitleLayerFrame MarqueeFrame(const std::wstring& text, const TitleAnimation& animation, std::int64_t time,
                             std::int64_t clipDuration, int frameWidth, int frameHeight, double stepPixels) {
    const TitleMarquee& marquee = animation.marquee;
    TitleLayerFrame frame;
    frame.rotation = std::isfinite(marquee.rotation) ? marquee.rotation : 0;

    double pass = 5;
    if (std::isfinite(marquee.speed)) pass = marquee.speed < 0.01 ? 100 : 1 / std::min(marquee.speed, 4.0);
    const double pause = std::isfinite(marquee.pauseSeconds) && marquee.pauseSeconds >= 0
                             ? std::min(marquee.pauseSeconds, 60.0)
                             : 0;

    const TitleUnitInterval window = ResolveTitleAnimationWindow(animation, clipDuration);
    // The clock stops one tick before the end, so the last frame still shows the scroll.
    const std::int64_t elapsed = time < window.begin ? 0 : std::min(time, window.end - 1) - window.begin;
    const double seconds = static_cast<double>(elapsed) / static_cast<double>(vy::kTicksPerSecond);
    const double phase = std::fmod(seconds, pass + pause);
    double u = phase < pass ? phase / pass : 1;

    const auto direction = static_cast<TitleMarqueeDirection>(marquee.direction);
    const bool vertical = direction == TitleMarqueeDirection::Up || direction == TitleMarqueeDirection::Down;
    const double n = vertical ? frameHeight : frameWidth;
    const bool pixelsUsable = n > 0 && std::isfinite(stepPixels) && stepPixels > 0;
    double step = 0;
    switch (static_cast<TitleMarqueeCadence>(marquee.cadence)) {
        case TitleMarqueeCadence::Sentence:
            break;
        case TitleMarqueeCadence::Character:
            if (pixelsUsable) step = stepPixels / n;
            break;
        case TitleMarqueeCadence::Word:
            if (pixelsUsable) {
                const auto words = TitleAnimationUnitSpans(text, TitleAnimationUnit::Word);
                const double average =
                    words.empty()
                        ? 1
                        : std::max(static_cast<double>(text.size()) / static_cast<double>(words.size()), 1.0);
                step = stepPixels * average / n;
            }
            break;
        default:
            if (n >= 2) step = 1 / n;
            break;
    }
    if (step > 0 && u < 1) {
        step = std::clamp(step, 0.000001, 1.0);
        u = step * std::floor(u / step + 0.000000001);
    }

    switch (direction) {
        case TitleMarqueeDirection::Right:
            frame.offsetX = u;
            break;
        case TitleMarqueeDirection::Up:
            frame.offsetY = -u;
            break;
        case TitleMarqueeDirection::Down:
            frame.offsetY = u;
            break;
        default:
            frame.offsetX = -u;
            break;
    }
    return frame;
}

double BackOut(double f) {
    const double m = f - 1;
    return 1 + 2.70158 * m * m * m + 1.70158 * m * m;
}

double BounceOut(double f) {
    constexpr double k = 7.5625;
    constexpr double d = 2.75;
    if (f < 1 / d) return k * f * f;
    if (f < 2 / d) {
        const double g = f - 1.5 / d;
        return k * g * g + 0.75;
    }
    if (f < 2.5 / d) {
        const double g = f - 2.25 / d;
        return k * g * g + 0.9375;
    }
    const double g = f - 2.625 / d;
    return k * g * g + 0.984375;
}

}  // namespace

const wchar_t* TitleAnimationPresetName(TitleAnimationPreset preset) {
    static constexpr std::array<const wchar_t*, 19> kNames = {
        L"Still",         L"Type On",    L"Reveal by Unit", L"Pop",        L"Bounce",
        L"Slide Up",      L"Marquee",    L"Word Pop",       L"Word Wave",  L"Word Tumble",
        L"Skew Slide",    L"Shear Snap", L"Jelly Morph",    L"Cute Hop",   L"Heartbeat",
        L"Rainbow Morph", L"Candy Pop",  L"Confetti Toss",  L"Neon Pulse",
    };
    return detail::TokenAt(kNames, preset, kNames[0]);
}

const wchar_t* TitleAnimationUnitName(TitleAnimationUnit unit) {
    static constexpr std::array<const wchar_t*, 3> kNames = {L"Character", L"Word", L"Line"};
    return detail::TokenAt(kNames, unit, kNames[0]);
}

const char* TitleAnimationKey(TitleAnimationPreset preset) {
    return detail::TokenAt(kTitleAnimationKeys, preset, kTitleAnimationKeys[0]);
}

bool TitleAnimationFromKey(std::string_view key, TitleAnimationPreset* preset) {
    if (detail::ReadToken(kTitleAnimationKeys, key, preset)) return true;
    if (!preset) return false;
    for (const auto& [retired, current] :
         {std::pair{std::span<const char* const>(kRetiredTypewriterKeys), TitleAnimationPreset::Typewriter},
          std::pair{std::span<const char* const>(kRetiredPopKeys), TitleAnimationPreset::Pop}}) {
        if (std::find(retired.begin(), retired.end(), key) != retired.end()) {
            *preset = current;
            return true;
        }
    }
    return false;
}

bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset) {
    return preset == TitleAnimationPreset::Typewriter;
}

bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset) {
    const auto v = static_cast<std::uint32_t>(preset);
    return preset == TitleAnimationPreset::FadeUnits || (v >= 7 && v <= 18);
}

bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset) {
    const auto v = static_cast<std::uint32_t>(preset);
    return v >= 3 && v <= 6;
}

bool TitleAnimationUsesMarquee(TitleAnimationPreset preset) {
    return preset == TitleAnimationPreset::Marquee;
}

const char* TitleUnitTimingSlug(TitleUnitTiming value) {
    static constexpr std::array<const char*, 2> kSlugs = {"stagger", "marks"};
    return detail::TokenAt(kSlugs, value, kSlugs[0]);
}

const char* TitleUnitOrderSlug(TitleUnitOrder value) {
    static constexpr std::array<const char*, 5> kSlugs = {"forward", "reverse", "center_out", "edges_in",
                                                          "shuffled"};
    return detail::TokenAt(kSlugs, value, kSlugs[0]);
}

const char* TitleUnitEaseSlug(TitleUnitEase value) {
    static constexpr std::array<const char*, 4> kSlugs = {"linear", "out_cubic", "out_back", "in_out_cubic"};
    return detail::TokenAt(kSlugs, value, kSlugs[0]);
}

const char* TitleUnitPreStateSlug(TitleUnitPreState value) {
    static constexpr std::array<const char*, 2> kSlugs = {"entrance", "neutral"};
    return detail::TokenAt(kSlugs, value, kSlugs[0]);
}

const char* TitleMarqueeDirectionSlug(TitleMarqueeDirection value) {
    static constexpr std::array<const char*, 4> kSlugs = {"left", "right", "up", "down"};
    return detail::TokenAt(kSlugs, value, kSlugs[0]);
}

const char* TitleMarqueeCadenceSlug(TitleMarqueeCadence value) {
    static constexpr std::array<const char*, 4> kSlugs = {"pixel", "character", "word", "sentence"};
    return detail::TokenAt(kSlugs, value, kSlugs[0]);
}

const char* TitleMarqueeAlignmentSlug(TitleMarqueeAlignment value) {
    static constexpr std::array<const char*, 3> kSlugs = {"start", "center", "end"};
    return detail::TokenAt(kSlugs, value, kSlugs[1]);
}

void ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset next, TitleAnimation& animation) {
    if (next == TitleAnimationPreset::Marquee || animation.preset != TitleAnimationPreset::Marquee) return;
    animation.entranceDuration = 0;
    animation.begin = 0;
    animation.end = 0;
}

bool IsTitleSpace(wchar_t c) {
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

std::vector<TitleUnitSpan> TitleAnimationUnitSpans(const std::wstring& text, TitleAnimationUnit unit) {
    std::vector<TitleUnitSpan> spans;
    const std::size_t n = text.size();
    if (unit == TitleAnimationUnit::Character) {
        spans.reserve(n);
        for (std::size_t i = 0; i < n; ++i) spans.push_back({i, i + 1});
        return spans;
    }
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t start = pos;
        if (unit == TitleAnimationUnit::Line) {
            while (pos < n && text[pos] != kLineBreak) ++pos;
            if (pos < n) ++pos;
        } else {
            while (pos < n && !IsTitleSpace(text[pos])) ++pos;
            while (pos < n && IsTitleSpace(text[pos])) {
                if (text[pos++] == kLineBreak) break;
            }
        }
        spans.push_back({start, pos});
    }
    return spans;
}

std::wstring EvaluateTitleAnimationText(const std::wstring& text, const TitleAnimation& animation,
                                        std::int64_t time, std::int64_t clipDuration) {
    if (!animation.enabled || animation.preset != TitleAnimationPreset::Typewriter || text.empty())
        return text;
    const TitleUnitInterval window = ResolveTitleAnimationWindow(animation, clipDuration);
    if (time >= window.end) return text;
    if (time <= window.begin) return {};
    const auto units = TitleAnimationUnitSpans(text, animation.unit);
    if (units.empty()) return {};
    // The smallest count not below (e / L) * n, exactly: in doubles (7/100)*100 rounds up to 8.
    using Wide = __int128;
    const Wide n = static_cast<Wide>(units.size());
    const Wide elapsed = static_cast<Wide>(time) - window.begin;
    const Wide length = static_cast<Wide>(window.end) - window.begin;
    const Wide shown = std::clamp<Wide>((elapsed * n + length - 1) / length, 1, n);
    return text.substr(0, static_cast<std::size_t>(units[static_cast<std::size_t>(shown) - 1].end));
}

std::wstring TitleText::VisibleTextAt(std::int64_t time, std::int64_t clipDuration) const {
    return EvaluateTitleAnimationText(text, animation, time, clipDuration);
}

TitleLayerFrame EvaluateTitleEntrance(const TitleAnimation& animation, std::int64_t time,
                                      std::int64_t clipDuration) {
    if (!animation.enabled) return {};
    const TitleAnimationPreset preset = animation.preset;
    if (preset == TitleAnimationPreset::Marquee)
        return MarqueeFrame({}, animation, time, clipDuration, 0, 0, 0);
    if (preset != TitleAnimationPreset::Pop && preset != TitleAnimationPreset::Bounce &&
        preset != TitleAnimationPreset::SlideUp) {
        return {};
    }
    const TitleUnitInterval window = ResolveTitleAnimationWindow(animation, clipDuration);
    const double f = std::clamp(
        static_cast<double>(time - window.begin) / static_cast<double>(window.end - window.begin), 0.0, 1.0);
    TitleLayerFrame frame;
    if (f >= 1) return frame;
    if (preset == TitleAnimationPreset::Pop) {
        frame.opacity = std::min(4 * f, 1.0);
        frame.scale = 0.55 + 0.45 * BackOut(f);
    } else if (preset == TitleAnimationPreset::Bounce) {
        const double b = BounceOut(f);
        frame.opacity = std::min(3 * f, 1.0);
        frame.scale = 0.92 + 0.08 * b;
        frame.offsetY = 0.14 * (1 - b);
    } else {
        const double g = 1 - f;
        const double c = 1 - g * g * g;
        frame.opacity = c;
        frame.offsetY = 0.14 * (1 - c);
    }
    return frame;
}

TitleLayerFrame EvaluateTitleMarquee(const std::wstring& text, const TitleAnimation& animation,
                                     std::int64_t time, std::int64_t clipDuration, int frameWidth,
                                     int frameHeight, double stepPixels) {
    if (!animation.enabled || animation.preset != TitleAnimationPreset::Marquee) return {};
    return MarqueeFrame(text, animation, time, clipDuration, frameWidth, frameHeight, stepPixels);
}

}  // namespace kvr::project
