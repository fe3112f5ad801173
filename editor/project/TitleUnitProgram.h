#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/TitleText.h"
#include "editor/project/TitleUnitFrames.h"

namespace kvr::project {

// A half-open range of characters and the frame they are drawn with.
struct TitleProgramUnit {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    TitleUnitFrame frame;

    bool operator==(const TitleProgramUnit&) const = default;
};

// The group's units in the text: its explicit spans, every occurrence of its match, or the
// text's units of its kind.
std::vector<TitleUnitSpan> ResolveTitleUnitGroupSpans(const std::wstring& text, const TitleUnitGroup& group);

bool TitleUnitProgramActs(const TitleUnitProgram& program);
bool TitleAnimationHasUnitProgram(const TitleAnimation& animation);

// Consecutive ranges covering the whole text, each with one frame; empty when every part of
// the text is neutral at that time.
std::vector<TitleProgramUnit> EvaluateTitleUnitFrames(const std::wstring& text,
                                                      const TitleUnitProgram& program,
                                                      TitleUnitInterval window, std::int64_t time);
std::vector<TitleProgramUnit> EvaluateTitleUnitProgram(const std::wstring& text,
                                                       const TitleAnimation& animation, std::int64_t time,
                                                       std::int64_t clipDuration);

}  // namespace kvr::project
