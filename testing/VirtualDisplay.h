#pragma once

#include <string>

#include "testing/ChildDaemon.h"

namespace kvr::testing {

// A private X server (Xvfb, one 1280x720 screen) for one test; name() is its DISPLAY value, empty
// when it could not be started. It never resets: a server that resets when its last client leaves
// turns away the next one for a moment, which a busy machine running many tests does hit.
class VirtualDisplay {
public:
    VirtualDisplay()
        : server_({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset"},
                  /*quiet=*/true) {
        if (!server_.readyLine().empty()) name_ = ":" + server_.readyLine();
    }

    const std::string& name() const { return name_; }

private:
    ChildDaemon server_;
    std::string name_;
};

}  // namespace kvr::testing
