#include "editor/project/TitleText.h"

#include <algorithm>
#include <utility>

#include "editor/project/Saturating.h"

namespace kvr::project {

TitleUnitProgramBox::TitleUnitProgramBox(std::vector<TitleUnitGroup> groups)
    : groups_(std::make_unique<std::vector<TitleUnitGroup>>(std::move(groups))) {}

TitleUnitProgramBox::TitleUnitProgramBox(const TitleUnitProgramBox& other)
    : groups_(other.groups_ ? std::make_unique<std::vector<TitleUnitGroup>>(*other.groups_) : nullptr) {}

TitleUnitProgramBox& TitleUnitProgramBox::operator=(const TitleUnitProgramBox& other) {
    if (this != &other) {
        // Copy first so a throwing copy leaves this box as it was.
        TitleUnitProgramBox copy(other);
        groups_ = std::move(copy.groups_);
    }
    return *this;
}

std::vector<TitleUnitGroup>& TitleUnitProgramBox::Mutable() {
    if (!groups_) groups_ = std::make_unique<std::vector<TitleUnitGroup>>();
    return *groups_;
}

bool TitleUnitProgramBox::operator==(const TitleUnitProgramBox& other) const {
    if (Empty() || other.Empty()) return Empty() && other.Empty();
    return *groups_ == *other.groups_;
}

std::pair<std::int64_t, std::int64_t> ResolveTitleAnimationWindow(const TitleAnimation& animation,
                                                                  std::int64_t clipDuration) {
    const std::int64_t begin = animation.begin;
    if (animation.end > begin) return {begin, animation.end};
    if (animation.entranceDuration > 0)
        return {begin, detail::SaturatingAdd(begin, animation.entranceDuration)};
    return {begin, std::max(detail::SaturatingAdd(begin, 1), clipDuration)};
}

}  // namespace kvr::project
