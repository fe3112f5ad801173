#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

// The values of the enumerated unit-animation fields below, which stay plain numbers so that
// any stored value survives a round trip.
enum class TitleUnitTiming : std::uint32_t { Stagger = 0, Marks = 1 };
enum class TitleUnitOrder : std::uint32_t {
    Forward = 0,
    Reverse = 1,
    CenterOut = 2,
    EdgesIn = 3,
    Shuffled = 4
};
enum class TitleUnitEase : std::uint32_t { Linear = 0, OutCubic = 1, OutBack = 2, InOutCubic = 3 };
enum class TitleUnitPreState : std::uint32_t { Entrance = 0, Neutral = 1 };
enum class TitleMarqueeDirection : std::uint32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class TitleMarqueeCadence : std::uint32_t { Pixel = 0, Character = 1, Word = 2, Sentence = 3 };
enum class TitleMarqueeAlignment : std::uint32_t { Start = 0, Center = 1, End = 2 };

// How each unit of an animated title moves: where a unit starts; every unit ends neutral.
struct UnitMotion {
    TitleAnimationPreset preset = TitleAnimationPreset::None;
    std::uint32_t ease = 0;      // TitleUnitEase
    std::uint32_t preState = 0;  // TitleUnitPreState
    std::uint32_t order = 0;     // TitleUnitOrder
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

    // Whether the custom start state differs from neutral.
    bool Animates() const;

    bool operator==(const UnitMotion&) const = default;
};

struct TitleMarquee {
    std::uint32_t direction = 0;  // TitleMarqueeDirection
    std::uint32_t cadence = 0;    // TitleMarqueeCadence
    std::uint32_t alignment = 1;  // TitleMarqueeAlignment
    double speed = 0.2;
    double pauseSeconds = 0;
    double rotation = 0;

    bool operator==(const TitleMarquee&) const = default;
};

// Half-open range of character indexes into the wide text.
struct TitleUnitSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    bool operator==(const TitleUnitSpan&) const = default;
};

// Half-open range of animation times.
struct TitleUnitInterval {
    std::int64_t begin = 0;
    std::int64_t end = 0;

    bool operator==(const TitleUnitInterval&) const = default;
};

struct TitleUnitSegment {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::uint32_t timing = 0;  // TitleUnitTiming
    std::vector<std::int64_t> marks;
    std::uint32_t shape = 0;   // once, cycle
    std::uint32_t repeat = 1;  // 0 = until the segment ends
    std::int64_t period = 0;   // 0 = each unit's own interval
    UnitMotion motion;         // its preset names the segment's preset

    bool operator==(const TitleUnitSegment&) const = default;
};

struct TitleUnitTreatment {
    bool colorEnabled = false;
    vy::Color color{1, 1, 1, 1};
    double opacity = 1;
    double scale = 1;

    bool operator==(const TitleUnitTreatment&) const = default;
};

struct TitleUnitGroup {
    TitleUnitGroup() = default;
    TitleUnitGroup(const TitleUnitGroup&) = default;
    TitleUnitGroup& operator=(const TitleUnitGroup&) = default;
    TitleUnitGroup(TitleUnitGroup&&) noexcept = default;
    TitleUnitGroup& operator=(TitleUnitGroup&&) noexcept = default;
    ~TitleUnitGroup();

    std::vector<TitleUnitSpan> spans;  // when present, the group's units
    TitleAnimationUnit unit = TitleAnimationUnit::Character;
    std::wstring match;  // when present without spans, every occurrence of this word
    TitleUnitTreatment treatment;
    std::vector<TitleUnitSegment> segments;

    bool operator==(const TitleUnitGroup&) const = default;
};

struct TitleUnitProgram {
    TitleUnitProgram() = default;
    TitleUnitProgram(const TitleUnitProgram&) = default;
    TitleUnitProgram& operator=(const TitleUnitProgram&) = default;
    TitleUnitProgram(TitleUnitProgram&&) noexcept = default;
    TitleUnitProgram& operator=(TitleUnitProgram&&) noexcept = default;
    ~TitleUnitProgram();

    std::vector<TitleUnitGroup> groups;

    bool operator==(const TitleUnitProgram&) const = default;
};

// Most titles carry no unit program, so it lives behind one pointer that stays null until a
// program exists; that keeps copying an ordinary title cheap.
class TitleUnitProgramBox {
public:
    TitleUnitProgramBox() = default;
    explicit TitleUnitProgramBox(TitleUnitProgram program);
    TitleUnitProgramBox(const TitleUnitProgramBox& other);
    TitleUnitProgramBox& operator=(const TitleUnitProgramBox& other);
    TitleUnitProgramBox(TitleUnitProgramBox&&) noexcept = default;
    TitleUnitProgramBox& operator=(TitleUnitProgramBox&&) noexcept = default;
    ~TitleUnitProgramBox() = default;

    // Null when there is no program.
    const TitleUnitProgram* get() const { return program_.get(); }
    // Creates an empty program when there is none.
    TitleUnitProgram& Mutable();
    void Reset() { program_.reset(); }
    bool Empty() const { return !program_ || program_->groups.empty(); }

    // An absent program and one without groups mean the same.
    bool operator==(const TitleUnitProgramBox& other) const;

private:
    std::unique_ptr<TitleUnitProgram> program_;
};

struct TitleAnimation {
    bool enabled = false;
    TitleAnimationPreset preset = TitleAnimationPreset::None;
    TitleAnimationUnit unit = TitleAnimationUnit::Character;
    std::int64_t entranceDuration = 0;  // never negative
    std::int64_t begin = 0;
    // Not after begin: the span is entranceDuration long from begin.
    std::int64_t end = 0;
    std::uint32_t timing = 0;         // TitleUnitTiming
    std::vector<std::int64_t> marks;  // at most 4096
    UnitMotion motion;
    TitleMarquee marquee;
    TitleUnitProgramBox program;

    bool operator==(const TitleAnimation&) const = default;
};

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

    // The box drawn into for a frame of width x height pixels; null outputs are skipped.
    void ResolveBox(int width, int height, double* x, double* y, double* w, double* h) const;
    // The text shown at a time of the title's own animation.
    std::wstring VisibleTextAt(std::int64_t time, std::int64_t clipDuration) const;

    void LayoutAsLowerThird(int width, int height);
    void LayoutAsCentered(int width, int height);
    void LayoutAsSubtitle(int width, int height);
    void LayoutAsCredits(int width, int height);

    bool operator==(const TitleText&) const = default;
};

// The animation times [begin, end) an animation runs in; never empty.
TitleUnitInterval ResolveTitleAnimationWindow(const TitleAnimation& animation, std::int64_t clipDuration);

}  // namespace kvr::project
