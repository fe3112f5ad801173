#include "framework/platform/ThreadPriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NICE, &none) != 0) _exit(2);
        if (getuid() == 0 && setuid(65534) != 0) _exit(3);
        vy::platform::SetCurrentThreadBackgroundPriority();
        if (CurrentThreadNice() != 10) _exit(4);
        vy::platform::SetCurrentThreadInteractivePriority();
        vy::platform::SetCurrentThreadNormalPriority();
        vy::platform::SetCurrentThreadUtilityPriority();
        _exit(CurrentThreadNice() == 10 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
