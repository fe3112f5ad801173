#include "framework/platform/ExternalTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "testing/AppFolders.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/ThreadSync.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ReadFileBytes;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;
using kvr::testing::WriteExecutableFile;
using vy::platform::ExternalToolRequest;
using vy::platform::RunExternalTool;

class ExternalToolTest : public ::testing::Test {
protected:
    kvr::testing::ScopedAppFolders folders_;
    TempDir dir_;

    fs::path Script(const std::string& name, const std::string& body) {
        const fs::path path = dir_ / name;
        WriteExecutableFile(path, "#!/bin/sh\n" + body);
        return path;
    }
    fs::path Folder(const std::string& name) {
        fs::create_directories(dir_ / name);
        return dir_ / name;
    }
};

TEST_F(ExternalToolTest, ExecutableFileNeedsARegularFileWithExecutePermission) {
    const fs::path tool = Script("tool", "exit 0\n");
    kvr::testing::WriteFileBytes(dir_ / "plain", "text");
    EXPECT_TRUE(vy::platform::IsExecutableFile(tool));
    EXPECT_FALSE(vy::platform::IsExecutableFile(dir_ / "plain"));
    EXPECT_FALSE(vy::platform::IsExecutableFile(Folder("folder")));
    EXPECT_FALSE(vy::platform::IsExecutableFile(dir_ / "missing"));
    EXPECT_FALSE(vy::platform::IsExecutableFile({}));
}

TEST_F(ExternalToolTest, PathEntriesYieldEachToolOnceInFirstSeenNormalOrder) {
    const fs::path a = Folder("a");
    const fs::path b = Folder("b");
    Folder("empty");
    WriteExecutableFile(a / "mytool", "#!/bin/sh\n");
    WriteExecutableFile(b / "mytool", "#!/bin/sh\n");
    const std::string path = ":" + (dir_ / "empty").string() + "::" + (dir_ / "b" / "." / "").string() + ":" +
                             a.string() + ":" + b.string() + ":";
    ScopedEnv pathVariable("PATH", path);
    const auto candidates = vy::platform::ExternalToolCandidates(L"mytool", {}, {});
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], b / "mytool");
    EXPECT_EQ(candidates[1], a / "mytool");
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), b / "mytool"), 1);
    EXPECT_EQ(*vy::platform::FindExternalTool(L"mytool", {}, {}), b / "mytool");
}

TEST_F(ExternalToolTest, CandidatesWithoutExecutePermissionOrThatAreFoldersAreNotOffered) {
    const fs::path a = Folder("a");
    const fs::path b = Folder("b");
    kvr::testing::WriteFileBytes(a / "mytool", "#!/bin/sh\n");
    fs::create_directories(b / "mytool");
    ScopedEnv pathVariable("PATH", a.string() + ":" + b.string());
    EXPECT_TRUE(vy::platform::ExternalToolCandidates(L"mytool", {}, {}).empty());
    EXPECT_FALSE(vy::platform::FindExternalTool(L"mytool", {}, {}).has_value());
}

TEST_F(ExternalToolTest, ExplicitPathComesFirstAndAnotherLexicalFormOfItIsKept) {
    const fs::path a = Folder("a");
    const fs::path tool = a / "mytool";
    WriteExecutableFile(tool, "#!/bin/sh\n");
    const fs::path extra = Script("extra-tool", "exit 0\n");
    ScopedEnv pathVariable("PATH", a.string());
    fs::create_directory_symlink(a, dir_ / "link");
    const fs::path otherForm = dir_ / "link" / "." / "mytool";
    const auto candidates = vy::platform::ExternalToolCandidates(L"mytool", otherForm, {extra, tool});
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], otherForm.lexically_normal());
    EXPECT_EQ(candidates[1], tool);
    EXPECT_EQ(candidates[2], extra);
}

TEST_F(ExternalToolTest, ToolsInTheFixedSystemFoldersAreFoundWithoutPath) {
    ScopedEnv pathVariable("PATH", std::nullopt);
    const auto found = vy::platform::FindExternalTool(L"sh", {}, {});
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(*found == "/usr/local/bin/sh" || *found == "/usr/bin/sh") << *found;
}

TEST_F(ExternalToolTest, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    const fs::path tool = Script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    ExternalToolRequest request;
    request.executable = tool;
    request.arguments = {L"two words", L"$HOME", L"*", L"", L"caf\u00e9 \u4e2d"};
    request.maxOutputBytes = 1024;
    const auto result = RunExternalTool(request);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, "[two words][$HOME][*][][caf\xc3\xa9 \xe4\xb8\xad]");
}

TEST_F(ExternalToolTest, ChildStartsInTheWorkingFolder) {
    const fs::path tool = Script("where", "pwd\n");
    const fs::path folder = Folder("work place");
    ExternalToolRequest request;
    request.executable = tool;
    request.workingDirectory = folder;
    request.maxOutputBytes = 4096;
    const auto result = RunExternalTool(request);
    EXPECT_EQ(result.output, fs::canonical(folder).string() + "\n");

    request.workingDirectory.clear();
    EXPECT_EQ(RunExternalTool(request).output, fs::current_path().string() + "\n");
}

TEST_F(ExternalToolTest, ExitStatusAndSignalsBecomeTheExitCode) {
    struct Case {
        const char* body;
        int32_t exitCode;
    } cases[] = {{"exit 0\n", 0}, {"exit 3\n", 3}, {"exit 255\n", 255}, {"kill -TERM $$\n", 128 + 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ExternalToolRequest request;
        request.executable = Script("status", c.body);
        const auto result = RunExternalTool(request);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

TEST_F(ExternalToolTest, AMissingOrNonExecutableProgramDoesNotStart) {
    kvr::testing::WriteFileBytes(dir_ / "plain", "#!/bin/sh\n");
    for (const fs::path& path : {fs::path(), dir_ / "missing", dir_ / "plain", Folder("folder")}) {
        ExternalToolRequest request;
        request.executable = path;
        const auto result = RunExternalTool(request);
        EXPECT_FALSE(result.started);
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_TRUE(result.output.empty());
    }
    // A file that is executable but cannot be run.
    WriteExecutableFile(dir_ / "garbage", std::string("\x7f"
                                                      "ELF broken",
                                                      11));
    ExternalToolRequest request;
    request.executable = dir_ / "garbage";
    EXPECT_FALSE(RunExternalTool(request).started);
}

TEST_F(ExternalToolTest, AToolThatIgnoresItsTimeLimitIsKilled) {
    ExternalToolRequest request;
    request.executable = Script("slow", "echo begun\nexec sleep 60\n");
    request.timeoutMs = 300;
    request.maxOutputBytes = 100;
    const auto result = RunExternalTool(request);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.exitCode, 137);
    EXPECT_EQ(result.output, "begun\n");
}

TEST_F(ExternalToolTest, CancellationKillsTheChild) {
    const fs::path marker = dir_ / "running";
    ExternalToolRequest request;
    request.executable = Script("slow", "touch '" + marker.string() + "'\nexec sleep 60\n");
    request.cancelRequested = [&] { return fs::exists(marker); };
    const auto result = RunExternalTool(request);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 137);
}

TEST_F(ExternalToolTest, OutputBeyondTheCapIsDroppedWhileTheHandlerSeesAll) {
    // 200000 bytes: several pipe buffers, so the child blocks until the caller drains.
    const fs::path tool = Script("chatty", "head -c 200000 /dev/zero | tr '\\0' 'x'\n");
    for (uint64_t cap : {uint64_t{0}, uint64_t{1}, uint64_t{4096}, uint64_t{150000}, uint64_t{1} << 20}) {
        SCOPED_TRACE(cap);
        std::string seen;
        ExternalToolRequest request;
        request.executable = tool;
        request.maxOutputBytes = cap;
        request.onOutput = [&](const char* bytes, size_t count) { seen.append(bytes, count); };
        const auto result = RunExternalTool(request);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, std::string(std::min<uint64_t>(cap, 200000), 'x'));
        EXPECT_EQ(seen, std::string(200000, 'x'));
    }
}

TEST_F(ExternalToolTest, StandardErrorIsCapturedAndStandardOutputGoesToItsOwnHandler) {
    const fs::path tool = Script("both", "echo out1\necho err1 >&2\necho out2\necho err2 >&2\n");
    ExternalToolRequest request;
    request.executable = tool;
    request.maxOutputBytes = 1024;
    const auto mixed = RunExternalTool(request);
    EXPECT_EQ(mixed.output, "out1\nerr1\nout2\nerr2\n");

    std::string stdoutSeen;
    std::string captureSeen;
    request.onStdout = [&](const char* bytes, size_t count) { stdoutSeen.append(bytes, count); };
    request.onOutput = [&](const char* bytes, size_t count) { captureSeen.append(bytes, count); };
    const auto separated = RunExternalTool(request);
    EXPECT_EQ(separated.exitCode, 0);
    EXPECT_EQ(separated.output, "err1\nerr2\n");
    EXPECT_EQ(captureSeen, "err1\nerr2\n");
    EXPECT_EQ(stdoutSeen, "out1\nout2\n");
}

TEST_F(ExternalToolTest, LaunchedProgramRunsDetachedInItsFolder) {
    const fs::path folder = Folder("launch");
    const fs::path tool =
        Script("detached", "pwd > where.part\nprintf '%s' \"$1\" >> where.part\nmv where.part where\n");
    ASSERT_TRUE(vy::platform::LaunchExternalTool(tool, {L"an argument"}, folder));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return fs::exists(folder / "where"); }));
    EXPECT_EQ(ReadFileBytes(folder / "where"), fs::canonical(folder).string() + "\nan argument");

    EXPECT_FALSE(vy::platform::LaunchExternalTool(dir_ / "missing", {}, {}));
    EXPECT_FALSE(vy::platform::LaunchExternalTool({}, {}, {}));
}

}  // namespace
