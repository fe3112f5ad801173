#include "framework/platform/ThreadPriority.h"

#include "testing/ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

int CurrentThreadNice() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Runs the steps on a fresh thread, reading the thread's nice value after each.
std::vector<int> NiceAfterEach(const std::vector<std::function<void()>>& steps) {
    std::vector<int> nice;
    std::thread([&] {
        for (const auto& step : steps) {
            step();
            nice.push_back(CurrentThreadNice());
        }
    }).join();
    return nice;
}

TEST(ThreadPriority, EachClassSetsItsNiceValueOnTheCallingThreadOnly) {
    if (CurrentThreadNice() != 0) GTEST_SKIP() << "the test process already runs below normal priority";
    using namespace vy::platform;
    EXPECT_EQ(NiceAfterEach({SetCurrentThreadUtilityPriority}), std::vector<int>{4});
    EXPECT_EQ(NiceAfterEach({SetCurrentThreadBackgroundPriority}), std::vector<int>{10});
    EXPECT_EQ(NiceAfterEach({SetCurrentThreadNormalPriority}), std::vector<int>{0});
    EXPECT_EQ(NiceAfterEach({SetCurrentThreadInteractivePriority}), std::vector<int>{0});
    EXPECT_EQ(CurrentThreadNice(), 0);
}

TEST(ThreadPriority, ARefusedRaiseIsIgnored) {
    if (CurrentThreadNice() != 0) GTEST_SKIP() << "the test process already runs below normal priority";
    // A child without the right to raise priority again: no nice allowance, and not root.
    const int status = kvr::testing::RunInChildProcess([] {
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NICE, &none) != 0) return 2;
        if (getuid() == 0 && setuid(65534) != 0) return 3;
        vy::platform::SetCurrentThreadBackgroundPriority();
        if (CurrentThreadNice() != 10) return 4;
        vy::platform::SetCurrentThreadInteractivePriority();
        vy::platform::SetCurrentThreadNormalPriority();
        vy::platform::SetCurrentThreadUtilityPriority();
        return CurrentThreadNice() == 10 ? 0 : 5;
    });
    EXPECT_TRUE(kvr::testing::ExitedWith(status, 0)) << status;
}

}  // namespace
