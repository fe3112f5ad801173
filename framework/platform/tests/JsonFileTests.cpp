#include "framework/platform/Json.h"

#include "framework/platform/FileFacts.h"
#include "framework/platform/StagingPaths.h"
#include "testing/FolderSnapshot.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vy::platform {
namespace {
namespace fs = std::filesystem;
using kvr::testing::FolderFiles;
using kvr::testing::ReadFileBytes;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;
using Status = Json::Load::Status;

Json Sentinel() {
    return Json::MakeObject().Set("sentinel", true);
}

bool IsVersion2(const Json& value) {
    return value["version"].AsInt(0) == 2;
}

TEST(JsonFile, ReadFileParsesAWholeFileWithAByteOrderMark) {
    TempDir dir;
    WriteFileBytes(dir / "a.json", "\xEF\xBB\xBF{\"k\": [1, 2]}");
    Json value;
    std::string error;
    ASSERT_TRUE(Json::ReadFile(dir / "a.json", &value, &error)) << error;
    EXPECT_EQ(value["k"][1].AsInt(0), 2);
}

TEST(JsonFile, ReadFileFailuresLeaveTheValueAndNameTheReason) {
    TempDir dir;
    WriteFileBytes(dir / "eleven.json", "[1,2,3,4,5]");
    WriteFileBytes(dir / "ten.json", "[1,2,3,45]");
    WriteFileBytes(dir / "broken.json", "{\"a\": }");
    const std::string big = "[" + std::string(50000, ' ') + "1]";
    WriteFileBytes(dir / "big.json", big);
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        size_t maxBytes;
        bool cancel;
        std::string expectedError;  // empty: parses
    } cases[] = {
        {"ten.json", 10, false, ""},
        {"eleven.json", 10, false, "file exceeds the read size limit"},
        {"missing.json", SIZE_MAX, false, "file not found"},
        {"ten.json", SIZE_MAX, true, "canceled"},
        {"folder", SIZE_MAX, false, "directory"},
        {"broken.json", SIZE_MAX, false, "parser"},
        {"big.json", SIZE_MAX, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json value = Sentinel();
        std::string error;
        const bool ok = Json::ReadFile(
            dir / c.name, &value, &error, [&] { return c.cancel; }, c.maxBytes);
        if (c.expectedError.empty()) {
            EXPECT_TRUE(ok) << error;
            EXPECT_TRUE(value.IsArray());
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(value["sentinel"].AsBool(false));
        if (c.expectedError == "directory") {
            EXPECT_TRUE(error == "cannot open file" || error == "cannot read complete file") << error;
        } else if (c.expectedError == "parser") {
            EXPECT_NE(error.find(" at byte "), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.expectedError);
        }
    }
}

TEST(JsonFile, ReadFileNoticesACancelBetweenBlocks) {
    TempDir dir;
    WriteFileBytes(dir / "big.json", "[" + std::string(40000, ' ') + "1]");
    int calls = 0;
    Json value;
    std::string error;
    EXPECT_FALSE(Json::ReadFile(dir / "big.json", &value, &error, [&] { return ++calls > 2; }));
    EXPECT_EQ(error.rfind("canceled", 0), 0u) << error;
}

TEST(JsonFile, WriteFileEndsPrettyTextWithOneLineFeedAndCompactTextWithNone) {
    TempDir dir;
    const Json doc = Json::MakeObject().Set("b", 1).Set("a", Json::Array{Json(true)});
    ASSERT_TRUE(Json::WriteFile(dir / "pretty.json", doc, 2));
    ASSERT_TRUE(Json::WriteFile(dir / "compact.json", doc, 0));
    const std::string pretty = ReadFileBytes(dir / "pretty.json");
    EXPECT_EQ(pretty, doc.Write(2));
    ASSERT_GE(pretty.size(), 2u);
    EXPECT_EQ(pretty.back(), '\n');
    EXPECT_NE(pretty[pretty.size() - 2], '\n');
    const std::string compact = ReadFileBytes(dir / "compact.json");
    EXPECT_EQ(compact, doc.Write(0));
    EXPECT_EQ(compact.find('\n'), std::string::npos);
}

TEST(JsonFile, WritingTheSameDocumentTwiceChangesNeitherFileNorBackup) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    ASSERT_TRUE(Json::WriteFile(file, Json::MakeObject().Set("version", 1), 2));
    const Json doc = Json::MakeObject().Set("version", 2);
    ASSERT_TRUE(Json::WriteFile(file, doc, 2));
    const FileIdentity fileBefore = ReadFileIdentity(file);
    const FileIdentity backupBefore = ReadFileIdentity(BackupPathFor(file));
    EXPECT_TRUE(Json::WriteFile(file, doc, 2));
    const FileIdentity fileAfter = ReadFileIdentity(file);
    const FileIdentity backupAfter = ReadFileIdentity(BackupPathFor(file));
    EXPECT_EQ(fileAfter.fileId, fileBefore.fileId);
    EXPECT_EQ(fileAfter.changeTimeNs, fileBefore.changeTimeNs);
    EXPECT_EQ(backupAfter.fileId, backupBefore.fileId);
    EXPECT_EQ(backupAfter.changeTimeNs, backupBefore.changeTimeNs);
    EXPECT_EQ(ReadFileBytes(BackupPathFor(file)), Json::MakeObject().Set("version", 1).Write(2));
}

TEST(JsonFile, WriteFileIntoAMissingFolderFailsAndLeavesNothing) {
    TempDir dir;
    EXPECT_FALSE(Json::WriteFile(dir / "missing" / "a.json", Json::MakeObject(), 2));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

struct BackupCase {
    const char* label;
    std::map<std::string, std::string> before;  // names in the folder: "s.json", "s.json.bak", ...
    Status status;
    const char* primaryError;  // prefix of the expected text
    const char* backupError;
    int loadedVersion;  // 0: *out untouched
    std::map<std::string, std::string> after;
};

TEST(JsonFile, ReadFileWithBackupDecidesWhatToReadAndWhatToSetAside) {
    const std::string v2 = "{\"version\": 2}";
    const std::string v2b = "{\"version\":2,\"from\":\"backup\"}";
    const std::string v1 = "{\"version\": 1}";
    const BackupCase cases[] = {
        {"neither file", {}, Status::Missing, "", "", 0, {}},
        {"main accepted",
         {{"s.json", v2}, {"s.json.bak", v1}},
         Status::Loaded,
         "",
         "",
         2,
         {{"s.json", v2}, {"s.json.bak", v1}}},
        {"brace only, valid backup",
         {{"s.json", "{"}, {"s.json.bak", v2b}},
         Status::Recovered,
         "expected a quoted key at byte 1",
         "",
         2,
         {{"s.json", v2b}, {"s.json.bak", v2b}, {"s.json.unreadable", "{"}}},
        {"brace only, earlier unreadable copy kept",
         {{"s.json", "{"}, {"s.json.bak", v2b}, {"s.json.unreadable", "first failure"}},
         Status::Recovered,
         "expected a quoted key",
         "",
         2,
         {{"s.json", v2b}, {"s.json.bak", v2b}, {"s.json.unreadable", "first failure"}}},
        {"refused main, no backup",
         {{"s.json", v1}},
         Status::Unreadable,
         "not usable by this version",
         "",
         0,
         {{"s.json", v1}, {"s.json.unreadable", v1}}},
        {"refused main, accepted backup",
         {{"s.json", v1}, {"s.json.bak", v2b}},
         Status::Recovered,
         "not usable by this version",
         "",
         2,
         {{"s.json", v2b}, {"s.json.bak", v2b}, {"s.json.unreadable", v1}}},
        {"both broken",
         {{"s.json", "[1,"}, {"s.json.bak", "nul"}},
         Status::Unreadable,
         "",
         "",
         0,
         {{"s.json", "[1,"},
          {"s.json.bak", "nul"},
          {"s.json.unreadable", "[1,"},
          {"s.json.bak.unreadable", "nul"}}},
        {"main broken, backup refused",
         {{"s.json", "[1,"}, {"s.json.bak", v1}},
         Status::Unreadable,
         "",
         "not usable by this version",
         0,
         {{"s.json", "[1,"},
          {"s.json.bak", v1},
          {"s.json.unreadable", "[1,"},
          {"s.json.bak.unreadable", v1}}},
        {"only the backup",
         {{"s.json.bak", v2b}},
         Status::Recovered,
         "",
         "",
         2,
         {{"s.json", v2b}, {"s.json.bak", v2b}}},
        {"only a broken backup",
         {{"s.json.bak", "]"}},
         Status::Unreadable,
         "",
         "",
         0,
         {{"s.json.bak", "]"}, {"s.json.bak.unreadable", "]"}}},
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const auto& [name, content] : c.before) WriteFileBytes(dir / name, content);
        Json value = Sentinel();
        const Json::Load load = Json::ReadFileWithBackup(dir / "s.json", &value, IsVersion2);
        EXPECT_EQ(load.status, c.status);
        EXPECT_EQ(load.primaryError.rfind(c.primaryError, 0), 0u) << load.primaryError;
        EXPECT_EQ(load.backupError.rfind(c.backupError, 0), 0u) << load.backupError;
        const bool mainUnused = c.before.count("s.json") != 0 && c.status != Status::Loaded;
        const bool backupUnused = c.before.count("s.json.bak") != 0 && c.status == Status::Unreadable;
        EXPECT_EQ(mainUnused, !load.primaryError.empty()) << load.primaryError;
        EXPECT_EQ(backupUnused, !load.backupError.empty()) << load.backupError;
        if (c.loadedVersion) {
            EXPECT_EQ(value["version"].AsInt(0), c.loadedVersion);
        } else {
            EXPECT_TRUE(value["sentinel"].AsBool(false));
        }
        EXPECT_EQ(FolderFiles(dir.path()), c.after);
    }
}

TEST(JsonFile, ReadFileWithBackupWithoutAnAcceptCheckTakesAnyValue) {
    TempDir dir;
    WriteFileBytes(dir / "s.json", "\"just text\"");
    Json value;
    EXPECT_EQ(Json::ReadFileWithBackup(dir / "s.json", &value).status, Status::Loaded);
    EXPECT_EQ(value.AsString(""), "just text");
    EXPECT_EQ(Json::ReadFileWithBackup(dir / "s.json", nullptr).status, Status::Missing);
}

TEST(JsonFile, ACanceledReadWithBackupTouchesNothing) {
    struct Case {
        const char* label;
        int cancelAfterCalls;
    } cases[] = {{"at once", 0}, {"while reading the main file", 1}, {"before the backup", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFileBytes(dir / "s.json", "{");
        WriteFileBytes(dir / "s.json.bak", "{\"version\": 2}");
        int calls = 0;
        Json value = Sentinel();
        const Json::Load load = Json::ReadFileWithBackup(dir / "s.json", &value, IsVersion2,
                                                         [&] { return calls++ >= c.cancelAfterCalls; });
        EXPECT_EQ(load.status, Status::Canceled);
        EXPECT_TRUE(value["sentinel"].AsBool(false));
        EXPECT_EQ(FolderFiles(dir.path()),
                  (std::map<std::string, std::string>{{"s.json", "{"}, {"s.json.bak", "{\"version\": 2}"}}));
    }
}

TEST(JsonFile, DocumentsWrittenAndReadBackSurviveALaterCorruption) {
    TempDir dir;
    const fs::path file = dir / "workspaces.json";
    ASSERT_TRUE(Json::WriteFile(file, Json::MakeObject().Set("version", 2).Set("n", 1), 2));
    ASSERT_TRUE(Json::WriteFile(file, Json::MakeObject().Set("version", 2).Set("n", 2), 2));
    WriteFileBytes(file, "garbage");
    Json value;
    const Json::Load load = Json::ReadFileWithBackup(file, &value, IsVersion2);
    EXPECT_EQ(load.status, Status::Recovered);
    EXPECT_EQ(value["n"].AsInt(0), 1);
    EXPECT_EQ(ReadFileBytes(PathWithSuffix(file, L".unreadable")), "garbage");
    Json again;
    EXPECT_EQ(Json::ReadFileWithBackup(file, &again, IsVersion2).status, Status::Loaded);
    EXPECT_EQ(again["n"].AsInt(0), 1);
}

}  // namespace
}  // namespace vy::platform
