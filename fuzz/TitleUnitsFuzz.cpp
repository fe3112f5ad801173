// Title animation over arbitrary text, settings and times: unit schedules, unit programs, the
// typing reveal, entrances and the marquee must never fault and must keep their shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/project/TitleAnimation.h"
#include "editor/project/TitleUnitFrames.h"
#include "editor/project/TitleUnitProgram.h"
#include "framework/core/TimeBase.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace kvr::project;
using kvr::fuzz::FuzzInput;

// The title reader keeps every tick within this distance of zero.
constexpr std::int64_t kTickLimit = 100LL * 86400 * vy::kTicksPerSecond;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::wstring Text(FuzzInput& in) {
    static constexpr wchar_t kPalette[] = {L'a',      L'B',      L' ',      L'\n',     L'\t', L'\u3000',
                                           L'\u03A3', L'\u03C2', L'\u0401', L'\u0130', L',',  L'\u00A0'};
    std::wstring text(in.Below(300), L' ');
    for (wchar_t& c : text) {
        const auto pick = in.Take<std::uint8_t>();
        c = pick < 240 ? kPalette[pick % std::size(kPalette)]
                       : static_cast<wchar_t>(in.Take<std::uint32_t>());
    }
    return text;
}

UnitMotion Motion(FuzzInput& in) {
    UnitMotion m;
    m.preset = static_cast<TitleAnimationPreset>(in.Below(21));
    m.ease = static_cast<std::uint32_t>(in.Below(5));
    m.preState = static_cast<std::uint32_t>(in.Below(3));
    m.order = static_cast<std::uint32_t>(in.Below(6));
    m.seed = in.Take<std::uint32_t>();
    m.overlap = in.Real();
    m.syncOffset = in.Within(kTickLimit);
    m.unitDuration = in.Within(kTickLimit);
    for (double* field : {&m.offsetX, &m.offsetY, &m.scaleX, &m.scaleY, &m.rotation, &m.skewX, &m.skewY,
                          &m.opacity, &m.colorMix}) {
        if (in.Bool()) *field = in.Real();
    }
    return m;
}

std::vector<std::int64_t> Marks(FuzzInput& in) {
    std::vector<std::int64_t> marks(in.Below(6));
    for (auto& mark : marks) mark = in.Within(kTickLimit);
    return marks;
}

TitleUnitGroup Group(FuzzInput& in, const std::wstring& text) {
    TitleUnitGroup g;
    switch (in.Below(3)) {
        case 0:
            for (std::uint64_t n = in.Below(4); n > 0; --n) {
                const std::uint64_t limit = in.Bool() ? text.size() + 3 : ~std::uint64_t{0};
                g.spans.push_back({in.Below(limit), in.Below(limit)});
            }
            break;
        case 1:
            if (!text.empty()) {
                const std::uint64_t begin = in.Below(text.size());
                g.match = text.substr(begin, in.Below(8));
            }
            break;
        default:
            g.unit = static_cast<TitleAnimationUnit>(in.Below(4));
            break;
    }
    g.treatment.colorEnabled = in.Bool();
    if (in.Bool()) g.treatment.opacity = in.Real();
    if (in.Bool()) g.treatment.scale = in.Real();
    for (std::uint64_t n = in.Below(4); n > 0; --n) {
        TitleUnitSegment s;
        s.begin = in.Within(kTickLimit);
        s.end = in.Within(kTickLimit);
        s.timing = static_cast<std::uint32_t>(in.Below(3));
        s.marks = Marks(in);
        s.shape = static_cast<std::uint32_t>(in.Below(3));
        s.repeat = static_cast<std::uint32_t>(in.Below(6));
        s.period = in.Bool() ? in.Within(kTickLimit) : static_cast<std::int64_t>(in.Below(1000));
        s.motion = Motion(in);
        g.segments.push_back(std::move(s));
    }
    return g;
}

void CheckCoversText(const std::vector<TitleProgramUnit>& units, const std::wstring& text) {
    if (units.empty()) return;
    Check(units.front().begin == 0 && units.back().end == text.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        Check(units[i].begin < units[i].end);
        if (i > 0) Check(units[i].begin == units[i - 1].end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::wstring text = Text(in);

    TitleAnimation a;
    a.enabled = in.Below(8) != 0;
    a.preset = static_cast<TitleAnimationPreset>(in.Below(21));
    a.unit = static_cast<TitleAnimationUnit>(in.Below(4));
    a.entranceDuration = static_cast<std::int64_t>(in.Below(kTickLimit + 1));
    a.begin = in.Within(kTickLimit);
    a.end = in.Within(kTickLimit);
    a.timing = static_cast<std::uint32_t>(in.Below(3));
    a.marks = Marks(in);
    a.motion = Motion(in);
    a.marquee.direction = static_cast<std::uint32_t>(in.Below(5));
    a.marquee.cadence = static_cast<std::uint32_t>(in.Below(5));
    a.marquee.speed = in.Real();
    a.marquee.pauseSeconds = in.Real();
    a.marquee.rotation = in.Real();
    for (std::uint64_t n = in.Below(5); n > 0; --n) a.program.Mutable().groups.push_back(Group(in, text));

    const std::int64_t clip = static_cast<std::int64_t>(in.Below(kTickLimit + 1));
    const std::int64_t time = in.Within(kTickLimit);

    const std::wstring visible = EvaluateTitleAnimationText(text, a, time, clip);
    Check(text.compare(0, visible.size(), visible) == 0);

    EvaluateTitleEntrance(a, time, clip);
    EvaluateTitleMarquee(text, a, time, clip, static_cast<int>(in.Within(5000)),
                         static_cast<int>(in.Within(5000)), in.Real());

    const auto units = TitleAnimationUnitSpans(text, a.unit);
    const auto frames = EvaluateTitleUnitFrames(text, a, time, clip);
    Check(frames.empty() || frames.size() == units.size());

    const TitleUnitInterval window{in.Within(kTickLimit), in.Within(kTickLimit)};
    const auto schedule = in.Bool() ? MakeMarksSchedule(units.size(), a.motion, a.marks, window)
                                    : MakeStaggerSchedule(units.size(), a.motion, window);
    for (const TitleUnitInterval& i : schedule.intervals) Check(i.begin <= i.end);
    EvaluateTitleUnitFrames(text, a.unit, schedule, a.motion, time);

    CheckCoversText(EvaluateTitleUnitProgram(text, a, time, clip), text);
    if (const TitleUnitProgram* program = a.program.get()) {
        CheckCoversText(EvaluateTitleUnitFrames(text, *program, window, time), text);
    }
    return 0;
}
