#include "framework/platform/CrashHandlers.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/Text.h"
#include "framework/platform/ExternalTool.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;

TEST(CrashHandlers, ExceptionCodesHaveTheirNamesAndOthersTheirNumber) {
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0xC0000005), L"Access violation");
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0x80000003), L"Breakpoint");
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0xC00000FD), L"Stack overflow");
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0xE06D7363), L"C++ exception");
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0xC0000602), L"Fail fast");
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0x1234ABCD), L"Exception 0x1234ABCD");
    EXPECT_EQ(vy::platform::DescribeExceptionCode(0), L"Exception 0x00000000");
}

TEST(CrashHandlers, DemangleReadsEncodedNamesAndKeepsOthers) {
    EXPECT_EQ(vy::platform::crash::Demangle(
                  "_ZN2vy8platform14RaiseCrashTestESt17basic_string_viewIwSt11char_traitsIwEE"),
              L"vy::platform::RaiseCrashTest(std::basic_string_view<wchar_t, std::char_traits<wchar_t> >)");
    EXPECT_EQ(vy::platform::crash::Demangle("main"), L"main");
    EXPECT_EQ(vy::platform::crash::Demangle(nullptr), L"");
}

struct ChildRun {
    vy::platform::ExternalToolResult result;
    std::string report;
    fs::path reportPath;
};

// Runs the crash child with the crash-test variables; the address sanitizer of the child leaves the
// fatal signals to our handlers.
class CrashChildTest : public ::testing::Test {
protected:
    ChildRun Run(const std::vector<std::wstring>& arguments, std::map<std::string, std::string> environment) {
        std::deque<ScopedEnv> variables;
        variables.emplace_back(
            "ASAN_OPTIONS",
            "handle_segv=0:handle_sigbus=0:handle_abort=0:allow_user_segv_handler=1:detect_leaks=0");
        variables.emplace_back("VY_CRASH_DIALOG", "0");
        for (const char* name : {"VY_CRASH_TEST", "VY_CRASH_TEST_THREAD", "VY_CRASH_TEST_DELAY_MS"}) {
            const auto given = environment.find(name);
            variables.emplace_back(
                name, given == environment.end() ? std::nullopt : std::optional<std::string>(given->second));
        }
        vy::platform::ExternalToolRequest request;
        request.executable = KVR_CRASH_CHILD;
        request.arguments = {vy::ToWide(folder_.path().string())};
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
        request.timeoutMs = 120'000;
        request.maxOutputBytes = 1 << 20;
        std::string out;
        request.onStdout = [&](const char* bytes, size_t count) { out.append(bytes, count); };
        ChildRun run;
        run.result = vy::platform::RunExternalTool(request);
        run.result.output = out + run.result.output;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            if (entry.path().filename().string().find("-crash-") != std::string::npos &&
                entry.path().extension() == ".log") {
                run.reportPath = entry.path();
                run.report = kvr::testing::ReadFileBytes(entry.path());
            }
        }
        return run;
    }

    kvr::testing::TempDir folder_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The notice on standard error: product, kind and details, then where the report went.
std::string Notice(const std::string& kindAndDetails, const fs::path& report) {
    return "Kelvaro crashed: " + kindAndDetails + "\nCrash report: " + report.string() + "\n";
}

TEST_F(CrashChildTest, AnInvalidAccessOnAWorkerThreadEndsBySegvWithAReport) {
    const ChildRun run =
        Run({L"run", L"60000"},
            {{"VY_CRASH_TEST", "av"}, {"VY_CRASH_TEST_THREAD", "worker"}, {"VY_CRASH_TEST_DELAY_MS", "0"}});
    EXPECT_TRUE(run.result.started);
    EXPECT_EQ(run.result.exitCode, 128 + 11);
    ASSERT_FALSE(run.reportPath.empty()) << run.result.output;
    EXPECT_TRUE(Contains(run.result.output,
                         Notice("Signal 11 (SIGSEGV), fault address 0x0000000000000010", run.reportPath)))
        << run.result.output;
    EXPECT_TRUE(Contains(run.report, "Kind: Signal 11 (SIGSEGV)\n")) << run.report;
    EXPECT_TRUE(Contains(run.report, "Details: fault address 0x0000000000000010\n"));
    EXPECT_FALSE(Contains(run.report, "(UI thread)"));
    EXPECT_TRUE(Contains(run.report, "vy::platform::RaiseCrashTest(")) << run.report;
    EXPECT_TRUE(Contains(run.report, "  base 0x")) << run.report;
    EXPECT_TRUE(Contains(run.report, " build-id ")) << run.report;
}

TEST_F(CrashChildTest, OnTheMainThreadTheTestFiresFromTheMainLoopAndTheReportSaysSo) {
    const ChildRun run =
        Run({L"run", L"60000"},
            {{"VY_CRASH_TEST", "av"}, {"VY_CRASH_TEST_THREAD", "ui"}, {"VY_CRASH_TEST_DELAY_MS", "0"}});
    EXPECT_EQ(run.result.exitCode, 128 + 11) << run.result.output;
    EXPECT_TRUE(Contains(run.report, "(UI thread)")) << run.report;
    EXPECT_TRUE(Contains(run.report, "Location: vy_crash_child!vy::platform::RaiseCrashTest(")) << run.report;
}

TEST_F(CrashChildTest, AbortExceptionsAndTerminateEndBySigabrtWithTheirKinds) {
    struct Case {
        const char* mode;
        std::string kindAndDetails;
    } cases[] = {
        {"abort",
         "Signal 6 (SIGABRT), abort() was called: a failed assertion or a runtime check ended the process"},
        {"invalid",
         "Signal 6 (SIGABRT), abort() was called: a failed assertion or a runtime check ended the process"},
        {"throw",
         "Unhandled C++ exception (std::runtime_error), VY_CRASH_TEST asked for an uncaught exception"},
        {"terminate", "std::terminate was called"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const auto& entry : fs::directory_iterator(folder_.path())) fs::remove(entry.path());
        const ChildRun run = Run(
            {L"run", L"60000"},
            {{"VY_CRASH_TEST", c.mode}, {"VY_CRASH_TEST_THREAD", "worker"}, {"VY_CRASH_TEST_DELAY_MS", "0"}});
        EXPECT_EQ(run.result.exitCode, 128 + 6) << run.result.output;
        EXPECT_TRUE(Contains(run.result.output, Notice(c.kindAndDetails, run.reportPath)))
            << run.result.output;
    }
}

TEST_F(CrashChildTest, AnUncaughtNonStandardExceptionIsNamedAsSuch) {
    const ChildRun run = Run({L"throw-int"}, {});
    EXPECT_EQ(run.result.exitCode, 128 + 6);
    EXPECT_TRUE(Contains(
        run.result.output,
        Notice("Unhandled C++ exception, the exception is not derived from std::exception", run.reportPath)))
        << run.result.output;
}

TEST_F(CrashChildTest, AnUnknownOrDifferentlyCasedModeDoesNothing) {
    const ChildRun run = Run({L"run", L"500"}, {{"VY_CRASH_TEST", "AV"}, {"VY_CRASH_TEST_DELAY_MS", "0"}});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_TRUE(run.reportPath.empty());
}

TEST_F(CrashChildTest, TwoThreadsFaultingTogetherGiveOneReport) {
    const ChildRun run = Run({L"two-threads"}, {});
    EXPECT_EQ(run.result.exitCode, 128 + 11) << run.result.output;
    size_t reports = 0;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
        if (entry.path().filename().string().find("-crash-") != std::string::npos) ++reports;
    }
    EXPECT_EQ(reports, 1u);
    size_t notices = 0;
    for (size_t at = 0; (at = run.result.output.find("Kelvaro crashed:", at)) != std::string::npos; ++at)
        ++notices;
    EXPECT_EQ(notices, 1u);
}

TEST_F(CrashChildTest, ASecondInstallationOnlyReplacesTheConfiguration) {
    for (int i = 1; i <= 3; ++i) {
        kvr::testing::WriteFileBytes(folder_ / ("KVR-crash-2020010" + std::to_string(i) + "-000000.log"),
                                     "old");
    }
    const ChildRun run = Run({L"reinstall"}, {});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_TRUE(Contains(run.result.output, "renamed 3\n")) << run.result.output;
}

}  // namespace
