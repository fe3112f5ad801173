#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Color.h"

namespace kvr::project {

enum class TextAlign : std::uint32_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class TextVerticalAlign : std::uint32_t { Top = 0, Middle = 1, Bottom = 2 };

enum class TitleAnimationPreset : std::uint32_t {
    None = 0,
    Typewriter,
    FadeUnits,
    Pop,
    Bounce,
    SlideUp,
    Marquee,
    WordPop,
    WordWave,
    WordTumble,
    SkewSlide,
    ShearSnap,
    JellyMorph,
    CuteHop,
    HeartbeatWords,
    RainbowMorph,
    CandyPop,
    ConfettiToss,
    NeonPulse,
};

enum class TitleAnimationUnit : std::uint32_t { Character = 0, Word = 1, Line = 2 };

// How each unit of an animated title moves. Enumerated fields whose tokens belong to the
// title animation model are kept as plain numbers here.
struct UnitMotion {
    TitleAnimationPreset preset = TitleAnimationPreset::None;
    std::uint32_t ease = 0;      // linear, outCubic, outBack, inOutCubic
    std::uint32_t preState = 0;  // entrance, neutral
    std::uint32_t order = 0;     // forward, reverse, centerOut, edgesIn, shuffled
    std::uint32_t seed = 0;
    double overlap = 0.55;
    std::int64_t syncOffset = 0;
    std::int64_t unitDuration = 0;  // 0 = the preset's own length
    double offsetX = 0;
    double offsetY = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double skewX = 0;
    double skewY = 0;
    double opacity = 1;
    double colorMix = 0;
    vy::Color color{1, 1, 1, 1};

    bool operator==(const UnitMotion&) const = default;
};

struct TitleMarquee {
    std::uint32_t direction = 0;  // left, right, up, down
    std::uint32_t cadence = 0;    // pixel, character, word, sentence
    std::uint32_t alignment = 1;  // start, center, end
    double speed = 0.2;
    double pauseSeconds = 0;
    double rotation = 0;

    bool operator==(const TitleMarquee&) const = default;
};

struct TitleUnitSpan {
    std::int64_t begin = 0;
    std::int64_t end = 0;

    bool operator==(const TitleUnitSpan&) const = default;
};

struct TitleUnitSegment {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::uint32_t timing = 0;  // as TitleAnimation::timing
    std::vector<std::int64_t> marks;
    std::uint32_t shape = 0;  // once, cycle
    std::int32_t repeat = 0;
    std::int64_t period = 0;
    UnitMotion motion;  // its preset names the segment's preset

    bool operator==(const TitleUnitSegment&) const = default;
};

struct TitleUnitGroup {
    std::vector<TitleUnitSpan> spans;
    TitleAnimationUnit unit = TitleAnimationUnit::Character;
    std::wstring match;
    bool colorEnabled = false;
    vy::Color color{};
    double opacity = 0;
    double scale = 0;
    std::vector<TitleUnitSegment> segments;

    bool operator==(const TitleUnitGroup&) const = default;
};

// Most titles carry no unit program, so the groups live behind one pointer that stays null
// until a program exists; that keeps copying an ordinary title cheap.
class TitleUnitProgramBox {
public:
    TitleUnitProgramBox() = default;
    explicit TitleUnitProgramBox(std::vector<TitleUnitGroup> groups);
    TitleUnitProgramBox(const TitleUnitProgramBox& other);
    TitleUnitProgramBox& operator=(const TitleUnitProgramBox& other);
    TitleUnitProgramBox(TitleUnitProgramBox&&) noexcept = default;
    TitleUnitProgramBox& operator=(TitleUnitProgramBox&&) noexcept = default;
    ~TitleUnitProgramBox() = default;

    // Null when there is no program.
    const std::vector<TitleUnitGroup>* get() const { return groups_.get(); }
    // Creates an empty program when there is none.
    std::vector<TitleUnitGroup>& Mutable();
    void Reset() { groups_.reset(); }
    bool Empty() const { return !groups_ || groups_->empty(); }

    // An absent program and one without groups mean the same.
    bool operator==(const TitleUnitProgramBox& other) const;

private:
    std::unique_ptr<std::vector<TitleUnitGroup>> groups_;
};

struct TitleAnimation {
    bool enabled = false;
    TitleAnimationPreset preset = TitleAnimationPreset::None;
    TitleAnimationUnit unit = TitleAnimationUnit::Character;
    std::int64_t entranceDuration = 0;  // never negative
    std::int64_t begin = 0;
    // Not after begin: the span is entranceDuration long from begin.
    std::int64_t end = 0;
    std::uint32_t timing = 0;  // stagger, marks
    std::vector<std::int64_t> marks;
    UnitMotion motion;
    TitleMarquee marquee;
    TitleUnitProgramBox program;

    bool operator==(const TitleAnimation&) const = default;
};

// The (begin, end) span an animation plays in: its end when after begin, else begin plus the entrance
// length, else until the clip ends (at least one tick).
std::pair<std::int64_t, std::int64_t> ResolveTitleAnimationWindow(const TitleAnimation& animation,
                                                                  std::int64_t clipDuration);

struct TitleText {
    std::wstring text = L"Title";
    std::wstring fontFamily = L"Urbanist";
    std::uint64_t fontMediaId = 0;  // 0 = no font file from the project
    double fontSize = 72;
    bool bold = false;
    bool italic = false;
    double tracking = 0;
    double lineHeight = 1.2;
    bool multiline = true;
    bool wordWrap = true;
    double boxX = 0;
    double boxY = 0;
    double boxWidth = 0;
    double boxHeight = 0;
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    double paddingLeft = 24;
    double paddingTop = 12;
    double paddingRight = 24;
    double paddingBottom = 12;
    bool hugText = false;
    vy::Color fill{1, 1, 1, 1};
    bool strokeEnabled = false;
    double strokeWidth = 4;
    vy::Color strokeColor{0, 0, 0, 1};
    bool shadowEnabled = false;
    double shadowOffsetX = 0;
    double shadowOffsetY = 6;
    double shadowBlur = 8;
    double shadowOpacity = 60;
    vy::Color shadowColor{0, 0, 0, 1};
    bool backgroundEnabled = false;
    vy::Color backgroundColor{0, 0, 0, 192.0f / 255.0f};
    double backgroundRadius = 0;
    std::uint32_t backgroundFit = 0;  // box, text, lines
    TitleAnimation animation;

    bool operator==(const TitleText&) const = default;
};

}  // namespace kvr::project
