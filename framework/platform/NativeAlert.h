#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vy::platform {

// Values outside the list add no buttons; the system's own single button then answers None.
enum class AlertButtons : int32_t { Ok = 0, YesNo = 1, YesNoCancel = 2, OkCancel = 3 };
// Values outside the list keep the system's default style.
enum class AlertKind : int32_t { Info = 0, Warning = 1, Error = 2, Caution = 3 };
enum class AlertResult : int32_t { None = 0, Ok = 1, Yes = 2, No = 3, Cancel = 4 };

struct AlertRequest {
    // Shown unchanged: callers translate.
    std::wstring message;
    std::wstring detail;
    AlertButtons buttons = AlertButtons::Ok;
    AlertKind kind = AlertKind::Info;
    // Which button answers Return: 1 the second, 2 the third, anything else the first.
    int32_t defaultButton = 0;
    // Replace the standard (untranslated) button titles by position.
    std::vector<std::wstring> labels;
};

// Modal, on the main thread; nativeWindow is the program's window and may be null.
AlertResult ShowNativeAlert(void* nativeWindow, const AlertRequest& request);
// A one-button alert whose answer does not matter.
void ShowNotice(void* nativeWindow, std::wstring title, std::wstring text, AlertKind kind);

// What an alert shows, worked out before any window exists.
enum class AlertStyle { SystemDefault, Informational, Warning, Critical };
struct AlertButtonPlan {
    std::wstring title;
    AlertResult result = AlertResult::None;
};
struct AlertPlan {
    AlertStyle style = AlertStyle::SystemDefault;
    std::vector<AlertButtonPlan> buttons;
    // Index of the button that answers Return; -1 for none.
    int returnButton = -1;
};
AlertPlan PlanAlert(const AlertRequest& request);
// The answer of the button at index; None for an index outside the plan (the alert closed otherwise).
AlertResult AlertResultAt(const AlertPlan& plan, int index);

}  // namespace vy::platform
