#include "framework/platform/NativeAlert.h"

#include "framework/base/Text.h"
#include "framework/platform/GtkHost_linux.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace vy::platform {

namespace {

GtkMessageType MessageType(AlertStyle style) {
    switch (style) {
        case AlertStyle::Warning:
            return GTK_MESSAGE_WARNING;
        case AlertStyle::Critical:
            return GTK_MESSAGE_ERROR;
        case AlertStyle::Informational:
        case AlertStyle::SystemDefault:
            break;
    }
    return GTK_MESSAGE_INFO;
}

AlertResult ShowGtkAlert(void* nativeWindow, const AlertRequest& request, const AlertPlan& plan) {
    const std::string message = vy::ToUtf8(request.message);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(plan.style),
                                               GTK_BUTTONS_NONE, "%s", message.c_str());
    if (!request.detail.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 vy::ToUtf8(request.detail).c_str());
    }
    // Responses are button indexes; Escape and closing give GTK's negative responses, which answer None.
    for (size_t n = 0; n < plan.buttons.size(); ++n) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), vy::ToUtf8(plan.buttons[n].title).c_str(),
                              static_cast<int>(n));
    }
    if (plan.buttons.empty()) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_NONE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NONE);
    } else if (plan.returnButton >= 0) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), plan.returnButton);
    }
    gtk::SetTransientForNativeWindow(dialog, nativeWindow);
    gtk::RaiseNativeWindow(nativeWindow);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    gtk::DrainGtkEvents();
    return AlertResultAt(plan, response);
}

// Without a display GTK cannot start; SDL may still reach a message box of the system.
AlertResult ShowSdlAlert(const AlertRequest& request, const AlertPlan& plan) {
    const std::string title = vy::ToUtf8(request.message);
    const std::string text = vy::ToUtf8(request.detail);
    std::vector<std::string> titles;
    for (const AlertButtonPlan& button : plan.buttons) titles.push_back(vy::ToUtf8(button.title));
    if (titles.empty()) titles.push_back("OK");
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t n = 0; n < titles.size(); ++n) {
        Uint32 flags = static_cast<int>(n) == plan.returnButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        buttons.push_back({flags, static_cast<int>(n), titles[n].c_str()});
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (plan.style == AlertStyle::Warning) flags = SDL_MESSAGEBOX_WARNING;
    if (plan.style == AlertStyle::Critical) flags = SDL_MESSAGEBOX_ERROR;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = title.c_str();
    data.message = text.empty() ? title.c_str() : text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return AlertResult::None;
    return AlertResultAt(plan, pressed);
}

}  // namespace

AlertResult ShowNativeAlert(void* nativeWindow, const AlertRequest& request) {
    const AlertPlan plan = PlanAlert(request);
    if (gtk::EnsureGtk()) return ShowGtkAlert(nativeWindow, request, plan);
    return ShowSdlAlert(request, plan);
}

}  // namespace vy::platform
