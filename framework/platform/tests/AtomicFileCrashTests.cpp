// Kills a saving child process at every step of a commit in turn and checks what is left on disk.

#include "framework/platform/AtomicFile.h"

#include "framework/platform/Json.h"
#include "framework/platform/StagingPaths.h"
#include "testing/ChildProcess.h"
#include "testing/FolderSnapshot.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vy::platform {
namespace {
namespace fs = std::filesystem;
using kvr::testing::ExitedWith;
using kvr::testing::FolderFiles;
using kvr::testing::KilledBy;
using kvr::testing::ReadFileBytes;
using kvr::testing::RunInChildProcess;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

// Large enough that a document written in place and interrupted would show it.
std::string Document(char fill, size_t size) {
    std::string text(size, fill);
    text.front() = '<';
    text.back() = '>';
    return text;
}

const std::string kOlder = Document('a', 70000);
const std::string kOld = Document('b', 90000);
const std::string kNew = Document('c', 110000);

// What a file holds: nothing (nullopt) or its bytes.
std::optional<std::string> Content(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    return ReadFileBytes(path);
}

struct Scenario {
    const char* label;
    // Files present before the save, by name.
    std::map<std::string, std::string> before;
    // The save, run in the child.
    std::function<bool(const fs::path& dir)> save;
    // The step kinds the save must pass through.
    std::set<CommitStep> expectedSteps;
    // Checks the folder after an interruption; returns an empty text when it is acceptable.
    std::function<std::string(const fs::path& dir)> checkInterrupted;
    // Files present after a completed save (after a rerun in the parent following an interruption).
    std::map<std::string, std::string> after;
    // The save run again after an interruption; the save itself when empty.
    std::function<bool(const fs::path& dir)> rerun = {};
};

std::string OneOf(const char* name, const std::optional<std::string>& actual,
                  std::initializer_list<std::optional<std::string>> allowed) {
    for (const auto& a : allowed) {
        if (a == actual) return {};
    }
    if (!actual) return std::string(name) + " is missing";
    return std::string(name) + " is torn or unexpected (" + std::to_string(actual->size()) + " bytes)";
}

const std::string kOldJson = Json(kOld).Write(2);

Json::Load::Status LoadDocument(const fs::path& dir) {
    Json value;
    const Json::Load load = Json::ReadFileWithBackup(dir / "doc.json", &value);
    return value.AsStringRef() == kOld ? load.status : Json::Load::Status::Missing;
}

bool WriteNew(const fs::path& staging) {
    WriteFileBytes(staging, kNew);
    return true;
}

std::vector<Scenario> Scenarios() {
    const std::set<CommitStep> plainSteps = {CommitStep::StagedFileWritten, CommitStep::BeforeFileSync,
                                             CommitStep::AfterFileSync,     CommitStep::BeforeRename,
                                             CommitStep::AfterRename,       CommitStep::BeforeDirectorySync,
                                             CommitStep::AfterDirectorySync};
    std::set<CommitStep> backupSteps = plainSteps;
    backupSteps.insert(CommitStep::CopyWritten);
    std::set<CommitStep> restoreSteps = plainSteps;
    restoreSteps.erase(CommitStep::StagedFileWritten);
    restoreSteps.insert(CommitStep::CopyWritten);
    return {
        {"plain creation over an existing file",
         {{"doc.json", kOld}},
         [](const fs::path& dir) { return CreateFileAtomically(dir / "doc.json", WriteNew); },
         plainSteps,
         [](const fs::path& dir) {
             return OneOf("doc.json", Content(dir / "doc.json"), {kOld, kNew});
         },
         {{"doc.json", kNew}}},
        {"plain creation of a new file",
         {},
         [](const fs::path& dir) { return CreateFileAtomically(dir / "doc.json", WriteNew); },
         plainSteps,
         [](const fs::path& dir) {
             return OneOf("doc.json", Content(dir / "doc.json"), {std::nullopt, kNew});
         },
         {{"doc.json", kNew}}},
        {"commit with backup, first save",
         {},
         [](const fs::path& dir) { return CommitTextFile(dir / "doc.json", kNew); },
         plainSteps,
         [](const fs::path& dir) {
             return OneOf("doc.json", Content(dir / "doc.json"), {std::nullopt, kNew}) +
                    OneOf("doc.json.bak", Content(dir / "doc.json.bak"), {std::nullopt});
         },
         {{"doc.json", kNew}}},
        {"commit with backup over a file with an older backup",
         {{"doc.json", kOld}, {"doc.json.bak", kOlder}},
         [](const fs::path& dir) { return CommitTextFile(dir / "doc.json", kNew); },
         backupSteps,
         [](const fs::path& dir) {
             const auto doc = Content(dir / "doc.json");
             const auto backup = Content(dir / "doc.json.bak");
             std::string problems =
                 OneOf("doc.json", doc, {kOld, kNew}) + OneOf("doc.json.bak", backup, {kOlder, kOld});
             // The new version may only be in place once the old one is safe in the backup.
             if (doc == kNew && backup != kOld) problems += "the new version replaced an unsaved old one";
             return problems;
         },
         {{"doc.json", kNew}, {"doc.json.bak", kOld}}},
        {"restore from the backup",
         {{"doc.json", kOlder}, {"doc.json.bak", kOld}},
         [](const fs::path& dir) { return RestoreFile(dir / "doc.json.bak", dir / "doc.json"); },
         restoreSteps,
         [](const fs::path& dir) {
             return OneOf("doc.json", Content(dir / "doc.json"), {kOlder, kOld}) +
                    OneOf("doc.json.bak", Content(dir / "doc.json.bak"), {kOld});
         },
         {{"doc.json", kOld}, {"doc.json.bak", kOld}}},
        {"reading a broken document restores it from its backup",
         {{"doc.json", "{"}, {"doc.json.bak", kOldJson}},
         [](const fs::path& dir) { return LoadDocument(dir) == Json::Load::Status::Recovered; },
         restoreSteps,
         [](const fs::path& dir) {
             return OneOf("doc.json", Content(dir / "doc.json"), {"{", kOldJson}) +
                    OneOf("doc.json.bak", Content(dir / "doc.json.bak"), {kOldJson}) +
                    OneOf("doc.json.unreadable", Content(dir / "doc.json.unreadable"), {std::nullopt, "{"});
         },
         {{"doc.json", kOldJson}, {"doc.json.bak", kOldJson}, {"doc.json.unreadable", "{"}},
         [](const fs::path& dir) {
             const Json::Load::Status status = LoadDocument(dir);
             return status == Json::Load::Status::Recovered || status == Json::Load::Status::Loaded;
         }},
    };
}

void Prepare(const fs::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    for (const auto& [name, content] : files) WriteFileBytes(dir / name, content);
}

struct CommitHookGuard {
    ~CommitHookGuard() { SetCommitStepHookForTesting({}); }
};

TEST(AtomicFileCrash, EveryInterruptedCommitLeavesTheOldOrTheNewDocumentNeverATornOne) {
    TempDir dir;
    StagingFileToken();  // fixed before forking, so the children use the same staging names
    CommitHookGuard guard;
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.label);

        // A dry run names the steps the save passes through.
        Prepare(dir.path(), scenario.before);
        std::vector<CommitStep> steps;
        SetCommitStepHookForTesting([&steps](CommitStep step) { steps.push_back(step); });
        ASSERT_TRUE(scenario.save(dir.path()));
        SetCommitStepHookForTesting({});
        EXPECT_EQ(std::set<CommitStep>(steps.begin(), steps.end()), scenario.expectedSteps);
        EXPECT_EQ(FolderFiles(dir.path()), scenario.after);

        for (size_t killAt = 0;; ++killAt) {
            SCOPED_TRACE("killed at step " + std::to_string(killAt));
            Prepare(dir.path(), scenario.before);
            const int status = RunInChildProcess([&] {
                size_t seen = 0;
                SetCommitStepHookForTesting([&seen, killAt](CommitStep) {
                    if (seen++ == killAt) std::raise(SIGKILL);
                });
                return scenario.save(dir.path()) ? 0 : 1;
            });
            if (ExitedWith(status, 0)) {
                EXPECT_EQ(killAt, steps.size()) << "the child passed fewer steps than the dry run";
                EXPECT_EQ(FolderFiles(dir.path()), scenario.after);
                break;
            }
            ASSERT_TRUE(KilledBy(status, SIGKILL)) << "wait status " << status;
            ASSERT_LT(killAt, steps.size()) << "the child passed more steps than the dry run";
            EXPECT_EQ(scenario.checkInterrupted(dir.path()), "");

            // The next save after a crash completes and clears what the killed one left behind.
            EXPECT_TRUE((scenario.rerun ? scenario.rerun : scenario.save)(dir.path()));
            EXPECT_EQ(FolderFiles(dir.path()), scenario.after);
        }
    }
}

TEST(AtomicFileCrash, AWriterKilledHalfwayLeavesTheOldDocument) {
    TempDir dir;
    WriteFileBytes(dir / "doc.json", kOld);
    const int status = RunInChildProcess([&] {
        CreateFileAtomically(dir / "doc.json", [](const fs::path& staging) {
            WriteFileBytes(staging, kNew.substr(0, kNew.size() / 2));
            std::raise(SIGKILL);
            return true;
        });
        return 0;
    });
    ASSERT_TRUE(KilledBy(status, SIGKILL));
    EXPECT_EQ(ReadFileBytes(dir / "doc.json"), kOld);
    EXPECT_EQ(RemoveStagingFilesFor(dir / "doc.json"), 1u);
    EXPECT_EQ(FolderFiles(dir.path()), (std::map<std::string, std::string>{{"doc.json", kOld}}));
}

}  // namespace
}  // namespace vy::platform
