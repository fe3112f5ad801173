#include "framework/platform/NativeDialogNotice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/base/UiText.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/Json.h"
#include "testing/AppFolders.h"
#include "testing/ScopedAppInfo.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;
using vy::platform::Json;
using vy::platform::NativeDialogPublication;

class NativeDialogNoticeTest : public ::testing::Test {
protected:
    kvr::testing::ScopedAppInfo info_;
    kvr::testing::ScopedAppFolders folders_;
    fs::path notice_ = vy::platform::ResolveAppPaths().value().dataDirectory / "native-dialog.json";

    Json ReadNotice() {
        Json value;
        EXPECT_TRUE(Json::ReadFile(notice_, &value));
        return value;
    }
};

TEST_F(NativeDialogNoticeTest, PublishesThisProcessAndTheTitleUntilDestroyed) {
    {
        NativeDialogPublication notice(L"Choose a Folder");
        EXPECT_EQ(notice.path(), notice_);
        const Json value = ReadNotice();
        EXPECT_EQ(value.Size(), 2u);
        EXPECT_EQ(value["process_id"].AsUint(0), static_cast<unsigned long long>(::getpid()));
        EXPECT_EQ(value["title"].AsString(""), "Choose a Folder");
        EXPECT_EQ(value.Write(2), kvr::testing::ReadFileBytes(notice_));
    }
    EXPECT_FALSE(fs::exists(notice_));
}

TEST_F(NativeDialogNoticeTest, TheFileIsOwnerOnlyWhateverTheCreationMask) {
    const mode_t old = ::umask(0);
    {
        NativeDialogPublication notice(L"Save");
        struct stat info {};
        ASSERT_EQ(::stat(notice_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    ::umask(old);
}

TEST_F(NativeDialogNoticeTest, TheTitleIsTranslatedIntoTheInterfaceLanguage) {
    static const vy::UiTranslation table[] = {
        {L"Save Changes", L"uk", L"\u00c4nderungen sichern", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it",
         L"pl", L"nl", L"sv"},
    };
    vy::SetFrameworkUiTranslationsForTesting(table);
    vy::SetUiTranslationLookup(vy::LookupFrameworkUiText);
    vy::SetUiLanguage(L"de");
    NativeDialogPublication notice(L"Save Changes");
    EXPECT_EQ(ReadNotice()["title"].AsString(""), "\xc3\x84nderungen sichern");
}

TEST_F(NativeDialogNoticeTest, ANoticeOfAnotherProcessIsLeftInPlace) {
    {
        NativeDialogPublication notice(L"Open");
        Json other = Json::MakeObject();
        other.Set("process_id", 1);
        other.Set("title", "Theirs");
        ASSERT_TRUE(Json::WriteFile(notice_, other, 2));
    }
    ASSERT_TRUE(fs::exists(notice_));
    EXPECT_EQ(ReadNotice()["title"].AsString(""), "Theirs");
}

TEST_F(NativeDialogNoticeTest, ANoticeDeletedBySomeoneElseEndsQuietlyAndOverlapsKeepTheBackup) {
    {
        NativeDialogPublication outer(L"Outer");
        {
            NativeDialogPublication inner(L"Inner");
            EXPECT_EQ(ReadNotice()["title"].AsString(""), "Inner");
        }
        // The inner notice removed the file; the outer one finds nothing to remove.
        EXPECT_FALSE(fs::exists(notice_));
    }
    EXPECT_FALSE(fs::exists(notice_));
    EXPECT_TRUE(fs::exists(notice_.string() + ".bak"));
}

TEST_F(NativeDialogNoticeTest, NothingIsPublishedWithoutADataFolder) {
    kvr::testing::WriteFileBytes(folders_.root() / "plain", "x");
    ScopedEnv badOverride("KVR_DATA_DIR", (folders_.root() / "plain").string());
    NativeDialogPublication notice(L"Open");
    EXPECT_TRUE(notice.path().empty());
}

}  // namespace
