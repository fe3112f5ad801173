#pragma once

#include <chrono>
#include <functional>

namespace kvr::testing {

// Polls the condition until it holds or the timeout passes; for outcomes of other processes that
// offer nothing to wait on. Returns the condition's last answer.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace kvr::testing
