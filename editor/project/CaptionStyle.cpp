#include "editor/project/CaptionStyle.h"

#include "editor/project/TokenTable.h"

namespace kvr::project {

const char* CaptionWindowToken(CaptionWindow window) {
    static constexpr std::array<const char*, 3> kTokens = {"line", "word", "run"};
    return detail::TokenAt(kTokens, window, kTokens[0]);
}

const char* CaptionTextCaseToken(CaptionTextCase textCase) {
    static constexpr std::array<const char*, 4> kTokens = {"asWritten", "uppercase", "titleCase",
                                                           "lowercase"};
    return detail::TokenAt(kTokens, textCase, kTokens[0]);
}

const char* CaptionAnchorToken(CaptionAnchor anchor) {
    static constexpr std::array<const char*, 4> kTokens = {"bottom", "top", "lowerThird", "custom"};
    return detail::TokenAt(kTokens, anchor, kTokens[0]);
}

}  // namespace kvr::project
