#pragma once

#include <string>

namespace vy {

// One user override of an action's keyboard shortcut. The action registry validates a list of them
// when it applies it; storing and loading only moves the two fields.
struct ShortcutOverride {
    std::wstring commandId;
    std::wstring shortcut;  // as the user set it; empty allowed
};

}  // namespace vy
