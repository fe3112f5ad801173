#include "framework/base/ThemeSelection.h"

#include <utility>

namespace vy {
namespace {
std::string& Stored() {
    static std::string id = "default";
    return id;
}
}  // namespace

const std::string& SelectedThemeId() { return Stored(); }
void SetSelectedThemeId(std::string id) { Stored() = std::move(id); }

}  // namespace vy
