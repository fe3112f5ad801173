#include "editor/project/TitleText.h"

#include <algorithm>
#include <utility>

#include "editor/project/Saturating.h"

namespace kvr::project {

bool UnitMotion::Animates() const {
    return offsetX != 0 || offsetY != 0 || rotation != 0 || skewX != 0 || skewY != 0 || colorMix != 0 ||
           scaleX != 1 || scaleY != 1 || opacity != 1;
}

TitleUnitGroup::~TitleUnitGroup() = default;
TitleUnitProgram::~TitleUnitProgram() = default;

TitleUnitProgramBox::TitleUnitProgramBox(TitleUnitProgram program)
    : program_(std::make_unique<TitleUnitProgram>(std::move(program))) {}

TitleUnitProgramBox::TitleUnitProgramBox(const TitleUnitProgramBox& other)
    : program_(other.program_ ? std::make_unique<TitleUnitProgram>(*other.program_) : nullptr) {}

TitleUnitProgramBox& TitleUnitProgramBox::operator=(const TitleUnitProgramBox& other) {
    if (this != &other) {
        // Copy first so a throwing copy leaves this box as it was.
        TitleUnitProgramBox copy(other);
        program_ = std::move(copy.program_);
    }
    return *this;
}

TitleUnitProgram& TitleUnitProgramBox::Mutable() {
    if (!program_) program_ = std::make_unique<TitleUnitProgram>();
    return *program_;
}

bool TitleUnitProgramBox::operator==(const TitleUnitProgramBox& other) const {
    if (Empty() || other.Empty()) return Empty() && other.Empty();
    return *program_ == *other.program_;
}

TitleUnitInterval ResolveTitleAnimationWindow(const TitleAnimation& animation, std::int64_t clipDuration) {
    const std::int64_t begin = animation.begin;
    if (animation.end > begin) return {begin, animation.end};
    if (animation.entranceDuration >= 1)
        return {begin, detail::SaturatingAdd(begin, animation.entranceDuration)};
    return {begin, std::max(clipDuration, detail::SaturatingAdd(begin, 1))};
}

}  // namespace kvr::project
