#include "framework/core/Shortcut.h"

namespace vy {

// Ctrl carries the primary modifier here, so shortcuts are shown with Ctrl and Alt.
ShortcutPlatform CurrentShortcutPlatform() {
    return ShortcutPlatform::Other;
}

}  // namespace vy
