#include "framework/platform/DesktopShell.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "framework/base/Text.h"
#include "framework/platform/tests/FakeBusService.h"
#include "testing/ScopedEnv.h"
#include "testing/SessionBus.h"
#include "testing/TempDir.h"
#include "testing/Wait.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;

// A stand-in program that writes its arguments, one per line, to a file and exits.
fs::path WriteRecorder(const TempDir& dir, const std::string& name, const fs::path& output) {
    const fs::path script = dir / name;
    kvr::testing::WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                             output.string() + ".part'\nmv '" + output.string() + ".part' '" +
                                             output.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

std::string WaitForOutput(const fs::path& output) {
    if (!kvr::testing::WaitUntil([&] { return fs::exists(output); })) return "(never written)";
    return kvr::testing::ReadFileBytes(output);
}

struct FakeXdgOpen {
    TempDir dir;
    fs::path output = dir / "arguments";
    ScopedEnv path{"PATH", [this] {
                       WriteRecorder(dir, "xdg-open", output);
                       return dir.path().string() + ":" + std::getenv("PATH");
                   }()};
};

TEST(DesktopShell, OpenUrlRefusesTextThatIsNoAbsoluteAddress) {
    FakeXdgOpen fake;
    for (const wchar_t* url : {L"", L"not an address", L"example.com/page", L"http://exa mple.com/",
                               L"https://example.com/<script>"}) {
        SCOPED_TRACE(vy::ToUtf8(url));
        EXPECT_FALSE(vy::platform::OpenUrl(url));
    }
    EXPECT_FALSE(fs::exists(fake.output));
}

TEST(DesktopShell, OpenUrlHandsTheAddressToTheDesktopOpener) {
    FakeXdgOpen fake;
    ASSERT_TRUE(vy::platform::OpenUrl(L"https://example.com/help?q=a&b=c"));
    EXPECT_EQ(WaitForOutput(fake.output), "https://example.com/help?q=a&b=c\n");
}

TEST(DesktopShell, OpenFileHandsAnAbsoluteFileUri) {
    FakeXdgOpen fake;
    TempDir work;
    kvr::testing::WriteFileBytes(work / "clip one.mp4", "x");
    ASSERT_EQ(::chdir(work.path().c_str()), 0);
    ASSERT_TRUE(vy::platform::OpenFile("clip one.mp4"));
    EXPECT_EQ(WaitForOutput(fake.output), "file://" + work.path().string() + "/clip%20one.mp4\n");
    EXPECT_FALSE(vy::platform::OpenFolder(fs::path()));
}

TEST(DesktopShell, LaunchAnotherInstancePassesDocumentsAfterTheEndOfSwitches) {
    TempDir dir;
    const fs::path output = dir / "arguments";
    vy::platform::SetInstanceExecutableForTesting(WriteRecorder(dir, "kvr", output));
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    ASSERT_TRUE(vy::platform::LaunchAnotherInstance({"", "a b.kvrproj", "--skip-confirm", "/abs/c.kvrproj"}));
    EXPECT_EQ(WaitForOutput(output), "--\n" + (dir / "a b.kvrproj").string() + "\n" +
                                         (dir / "--skip-confirm").string() + "\n/abs/c.kvrproj\n");
    vy::platform::SetInstanceExecutableForTesting({});
}

TEST(DesktopShell, LaunchAnotherInstanceWithOnlyEmptyPathsStartsABareInstance) {
    TempDir dir;
    const fs::path output = dir / "arguments";
    vy::platform::SetInstanceExecutableForTesting(WriteRecorder(dir, "kvr", output));
    ASSERT_TRUE(vy::platform::LaunchAnotherInstance({"", ""}));
    EXPECT_EQ(WaitForOutput(output), "");
    vy::platform::SetInstanceExecutableForTesting({});
}

TEST(DesktopShell, LaunchAnotherInstanceFailsWhenTheProgramCannotStart) {
    vy::platform::SetInstanceExecutableForTesting("/nonexistent/kvr");
    EXPECT_FALSE(vy::platform::LaunchAnotherInstance({}));
    vy::platform::SetInstanceExecutableForTesting({});
}

constexpr const char* kFileManagerXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";

TEST(DesktopShell, RevealFileAsksTheFileManagerToShowTheItem) {
    kvr::testing::SessionBus daemon;
    ASSERT_FALSE(daemon.address().empty()) << "dbus-daemon could not be started";
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", daemon.address());
    kvr::testing::FakeBusService manager(
        daemon.address(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", kFileManagerXml,
        [](GDBusMethodInvocation* invocation, const std::string&, GVariant*) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        });
    ASSERT_TRUE(manager.ready());

    ASSERT_TRUE(vy::platform::RevealFile("/tmp/some folder/take.wav"));
    ASSERT_TRUE(manager.WaitForCalls(1));
    GVariant* parameters = manager.Parameters(0);
    gchar* text = g_variant_print(parameters, FALSE);
    EXPECT_STREQ(text, "(['file:///tmp/some%20folder/take.wav'], '')");
    g_free(text);
    g_variant_unref(parameters);
}

TEST(DesktopShell, RevealFileFailsWithoutAFileManagerOrABus) {
    {
        kvr::testing::SessionBus daemon;
        ASSERT_FALSE(daemon.address().empty());
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", daemon.address());
        EXPECT_FALSE(vy::platform::RevealFile("/tmp/take.wav"));
    }
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_FALSE(vy::platform::RevealFile("/tmp/take.wav"));
    EXPECT_FALSE(vy::platform::RevealFile(fs::path()));
}

std::string FileUriOf(const fs::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string result = uri;
    g_free(uri);
    return result;
}

// Reads the desktop's recent list the way any other program would.
struct RecentList {
    explicit RecentList(const fs::path& file) { g_bookmark_file_load_from_file(list, file.c_str(), nullptr); }
    ~RecentList() { g_bookmark_file_free(list); }
    bool Has(const std::string& uri, const char* application) const {
        return g_bookmark_file_has_application(list, uri.c_str(), application, nullptr);
    }
    bool Has(const std::string& uri) const { return g_bookmark_file_has_item(list, uri.c_str()); }
    GBookmarkFile* list = g_bookmark_file_new();
};

TEST(DesktopShell, RecentDocumentsAreNotedAndOnlyOursAreCleared) {
    TempDir home;
    // Read once by GLib, before the recent list is first located.
    ScopedEnv dataHome("XDG_DATA_HOME", (home / "share").string());
    const fs::path file = home / "share" / "recently-used.xbel";
    kvr::testing::WriteFileBytes(home / "cut.kvrproj", "{}");
    kvr::testing::WriteFileBytes(home / "shared.txt", "x");
    kvr::testing::WriteFileBytes(home / "other.txt", "x");
    const std::string ours = FileUriOf(home / "cut.kvrproj");
    const std::string shared = FileUriOf(home / "shared.txt");
    const std::string theirs = FileUriOf(home / "other.txt");

    vy::platform::NoteRecentDocument(home / "missing.kvrproj");
    vy::platform::NoteRecentDocument(fs::path());
    EXPECT_FALSE(fs::exists(file));

    {
        // Another program's entries are already there.
        RecentList other(file);
        g_bookmark_file_add_application(other.list, theirs.c_str(), "Other Editor", "other %u");
        g_bookmark_file_add_application(other.list, shared.c_str(), "Other Editor", "other %u");
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(g_bookmark_file_to_file(other.list, file.c_str(), nullptr));
    }
    vy::platform::NoteRecentDocument(home / "cut.kvrproj");
    vy::platform::NoteRecentDocument(home / "shared.txt");
    {
        RecentList list(file);
        EXPECT_TRUE(list.Has(ours, "Vyntrel"));
        EXPECT_TRUE(list.Has(shared, "Vyntrel"));
        EXPECT_TRUE(list.Has(theirs, "Other Editor"));
        EXPECT_FALSE(list.Has(FileUriOf(home / "missing.kvrproj")));
    }

    vy::platform::ClearRecentDocuments();
    RecentList list(file);
    EXPECT_FALSE(list.Has(ours));
    EXPECT_FALSE(list.Has(shared, "Vyntrel"));
    EXPECT_TRUE(list.Has(shared, "Other Editor"));
    EXPECT_TRUE(list.Has(theirs, "Other Editor"));
}

TEST(DesktopShell, LocaleDisplayNamesAreInTheUsersLanguage) {
    ScopedEnv language("LANGUAGE", std::nullopt);
    ScopedEnv lcAll("LC_ALL", std::nullopt);
    ScopedEnv lcMessages("LC_MESSAGES", std::nullopt);
    {
        ScopedEnv lang("LANG", "en_US.UTF-8");
        EXPECT_EQ(vy::platform::LocaleDisplayName(L"de"), L"German");
        EXPECT_EQ(vy::platform::LocaleDisplayName(L"de-AT"), L"German (Austria)");
        EXPECT_EQ(vy::platform::LocaleDisplayName(L"qq"), L"qq");
        EXPECT_EQ(vy::platform::LocaleDisplayName(L"qq-ZZ"), L"qq-ZZ");
        EXPECT_EQ(vy::platform::LocaleDisplayName(L""), L"");
    }
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(vy::platform::LocaleDisplayName(L"fr"), L"Französisch");
}

TEST(DesktopShell, FileManagerHasAName) {
    EXPECT_STREQ(vy::platform::FileManagerName(), L"File Manager");
}

}  // namespace
