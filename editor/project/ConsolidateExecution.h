#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/project/ConsolidatePlan.h"

namespace kvr::project {

struct ConsolidateProgress {
    std::int64_t bytesDone = 0;  // advances by whole files
    std::int64_t bytesTotal = 0;
    std::int32_t filesDone = 0;
    std::int32_t filesTotal = 0;  // pending items of the plan
    std::wstring currentName;     // empty in the final report
    bool running = false;         // true until the final report
    bool canceled = false;        // final report: the run was canceled
};

using ConsolidateProgressCallback = std::function<void(const ConsolidateProgress&)>;

// Copies (or moves) every pending file of the plan to its planned destination, one at a time in plan
// order, and reports the final status of every item. Runs on a worker thread and touches no project.
// A file is never written over unless the plan chose to replace it, a source is removed only after
// its copy is flushed to storage, and a failed copy leaves its source as it was. The cancel flag
// (may be null) is honoured between files; the callback (may be empty) runs on the calling thread
// before and after each transfer and once at the end.
ConsolidateReport ExecuteConsolidate(const ConsolidatePlan& plan, ConsolidateTransfer transfer,
                                     const std::atomic<bool>* cancel,
                                     const ConsolidateProgressCallback& progress);

}  // namespace kvr::project
