#include "framework/platform/NativeAlert.h"

#include <utility>

namespace vy::platform {

AlertPlan PlanAlert(const AlertRequest& request) {
    AlertPlan plan;
    switch (static_cast<int32_t>(request.kind)) {
        case 0:
            plan.style = AlertStyle::Informational;
            break;
        case 1:
        case 3:
            plan.style = AlertStyle::Warning;
            break;
        case 2:
            plan.style = AlertStyle::Critical;
            break;
        default:
            break;
    }
    std::vector<std::pair<const wchar_t*, AlertResult>> standard;
    switch (static_cast<int32_t>(request.buttons)) {
        case 0:
            standard = {{L"OK", AlertResult::Ok}};
            break;
        case 1:
            standard = {{L"Yes", AlertResult::Yes}, {L"No", AlertResult::No}};
            break;
        case 2:
            standard = {
                {L"Yes", AlertResult::Yes}, {L"No", AlertResult::No}, {L"Cancel", AlertResult::Cancel}};
            break;
        case 3:
            standard = {{L"OK", AlertResult::Ok}, {L"Cancel", AlertResult::Cancel}};
            break;
        default:
            break;
    }
    for (size_t n = 0; n < standard.size(); ++n) {
        plan.buttons.push_back(
            {n < request.labels.size() ? request.labels[n] : std::wstring(standard[n].first),
             standard[n].second});
    }
    const int wanted = request.defaultButton == 1 || request.defaultButton == 2 ? request.defaultButton : 0;
    plan.returnButton = wanted < static_cast<int>(plan.buttons.size()) ? wanted : -1;
    return plan;
}

AlertResult AlertResultAt(const AlertPlan& plan, int index) {
    if (index < 0 || index >= static_cast<int>(plan.buttons.size())) return AlertResult::None;
    return plan.buttons[static_cast<size_t>(index)].result;
}

void ShowNotice(void* nativeWindow, std::wstring title, std::wstring text, AlertKind kind) {
    AlertRequest request;
    request.message = std::move(title);
    request.detail = std::move(text);
    request.buttons = AlertButtons::Ok;
    request.kind = kind;
    ShowNativeAlert(nativeWindow, request);
}

}  // namespace vy::platform
