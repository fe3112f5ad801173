#include "framework/platform/AsyncLogger.h"

#include <gtest/gtest.h>

#include <sstream>

#include "framework/platform/CrashReporting.h"
#include "testing/TempDir.h"
#include "testing/Wait.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::TempDir;

struct LogLine {
    unsigned long long ms;
    std::string text;
};

std::vector<LogLine> ReadLog(const fs::path& path) {
    std::vector<LogLine> lines;
    if (!fs::exists(path)) return lines;
    std::istringstream in(kvr::testing::ReadFileBytes(path));
    std::string line;
    while (std::getline(in, line)) {
        // "[<digits>] <text>"
        const size_t close = line.find("] ");
        const bool wellFormed = line.size() > 1 && line[0] == '[' && close != std::string::npos &&
                                close > 1 && line.find_first_not_of("0123456789", 1) == close;
        if (wellFormed) {
            lines.push_back({std::stoull(line.substr(1, close - 1)), line.substr(close + 2)});
        } else {
            lines.push_back({0, "(malformed) " + line});
        }
    }
    return lines;
}

TEST(AsyncLogger, LinesBeforeThePathAreWrittenInOrderOnceItIsSet) {
    TempDir dir;
    const fs::path path = dir / "startup.log";
    kvr::testing::WriteFileBytes(path, "[1] earlier run\n");
    {
        vy::platform::AsyncLogger logger;
        logger.Write(L"KVR starting");
        logger.Write(L"caf\u00e9");
        logger.SetPath(path);
        logger.Write(L"third");
        EXPECT_TRUE(kvr::testing::WaitUntil([&] { return ReadLog(path).size() == 4; }));
    }
    const std::vector<LogLine> lines = ReadLog(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "earlier run");
    EXPECT_EQ(lines[1].text, "KVR starting");
    EXPECT_EQ(lines[2].text, "caf\xC3\xA9");
    EXPECT_EQ(lines[3].text, "third");
    EXPECT_LE(lines[1].ms, lines[2].ms);
    EXPECT_LE(lines[2].ms, lines[3].ms);
}

TEST(AsyncLogger, DestructionWritesWhatIsQueued) {
    TempDir dir;
    const fs::path path = dir / "startup.log";
    {
        vy::platform::AsyncLogger logger;
        logger.SetPath(path);
        for (int i = 0; i < 100; ++i) logger.Write(L"line " + std::to_wstring(i));
        logger.Write(L"KVR exited cleanly");
    }
    const std::vector<LogLine> lines = ReadLog(path);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.back().text, "KVR exited cleanly");
}

TEST(AsyncLogger, WithoutAPathNothingIsWrittenAndDestructionReturns) {
    TempDir dir;
    {
        vy::platform::AsyncLogger logger;
        logger.Write(L"never written");
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(AsyncLogger, EveryLineIsAlsoANoteForCrashReports) {
    vy::platform::AsyncLogger logger;
    logger.Write(L"opened project");
    const std::vector<std::wstring> notes = vy::platform::RecentDiagnostics();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], L"opened project");
}

TEST(AsyncLogger, AMissingFolderLosesTheBatchButNotLaterOnes) {
    TempDir dir;
    const fs::path path = dir / "later" / "startup.log";
    {
        vy::platform::AsyncLogger logger;
        logger.SetPath(path);
        logger.Write(L"lost");
    }
    EXPECT_FALSE(fs::exists(dir / "later"));
    fs::create_directory(dir / "later");
    {
        vy::platform::AsyncLogger logger;
        logger.SetPath(path);
        logger.Write(L"kept");
    }
    const std::vector<LogLine> lines = ReadLog(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "kept");
}

TEST(AsyncLogger, ManyThreadsLogWithoutLosingLines) {
    TempDir dir;
    const fs::path path = dir / "startup.log";
    {
        vy::platform::AsyncLogger logger;
        logger.SetPath(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < 250; ++i)
                    logger.Write(L"t" + std::to_wstring(t) + L" " + std::to_wstring(i));
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(ReadLog(path).size(), 1000u);
}

}  // namespace
