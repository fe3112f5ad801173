#include "framework/core/SupportedUiLanguage.h"

#include <algorithm>
#include <string_view>

#include "framework/platform/SystemLanguage.h"

namespace vy {

std::wstring ResolveSupportedUiLanguage() {
    static constexpr std::wstring_view kTranslated[] = {L"fr", L"de", L"zh", L"ko", L"ja",
                                                        L"ru", L"it", L"pl", L"nl", L"sv"};
    std::wstring code = platform::SystemLanguageCode();
    if (std::find(std::begin(kTranslated), std::end(kTranslated), code) == std::end(kTranslated))
        return L"en";
    return code;
}

}  // namespace vy
