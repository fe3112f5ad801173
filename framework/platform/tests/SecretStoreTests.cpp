#include "framework/platform/SecretStore.h"

#include "testing/SessionBus.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/Wait.h"

#include <gtest/gtest.h>


#include <memory>
#include <string>
#include <vector>

namespace {

using vy::platform::DeleteSecret;
using vy::platform::ReadSecret;
using vy::platform::WriteSecret;

// A private bus with an unlocked keyring whose files live in a temporary folder; the keyring leaves
// with the bus.
class SecretStoreWithKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus_.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
        busAddress_ = std::make_unique<kvr::testing::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        // A non-empty password creates and unlocks the login keyring.
        const int status = kvr::testing::SessionBus::Run(
            {"gnome-keyring-daemon", "--unlock", "--daemonize", "--components=secrets"}, "test-password");
        if (status != 0) GTEST_SKIP() << "gnome-keyring-daemon could not be started";
        // The daemon takes its bus name shortly after it forks; a write succeeds once it has.
        ASSERT_TRUE(kvr::testing::WaitUntil([] { return WriteSecret("kvr.test.ready", "1"); }))
            << "the keyring never answered";
    }

    kvr::testing::TempDir home_;
    kvr::testing::ScopedEnv dataHome_{"XDG_DATA_HOME", (home_.path() / "data").string()};
    kvr::testing::ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", home_.path().string()};
    kvr::testing::ScopedEnv homeDir_{"HOME", home_.path().string()};
    kvr::testing::SessionBus bus_;
    std::unique_ptr<kvr::testing::ScopedEnv> busAddress_;
};

TEST_F(SecretStoreWithKeyring, SecondWriteReplacesTheFirst) {
    ASSERT_TRUE(WriteSecret("kvr.stream.cam1", "first"));
    ASSERT_TRUE(WriteSecret("kvr.stream.cam1", "second"));
    EXPECT_EQ(ReadSecret("kvr.stream.cam1"), "second");
    EXPECT_TRUE(DeleteSecret("kvr.stream.cam1"));
    EXPECT_FALSE(ReadSecret("kvr.stream.cam1").has_value());
}

TEST_F(SecretStoreWithKeyring, ZeroBytesSurviveTheRoundTrip) {
    const std::string value("user\0pass\0\xff", 11);
    ASSERT_TRUE(WriteSecret("kvr.stream.zero", value));
    EXPECT_EQ(ReadSecret("kvr.stream.zero"), value);
    ASSERT_TRUE(WriteSecret("kvr.stream.empty", ""));
    EXPECT_EQ(ReadSecret("kvr.stream.empty"), "");
}

TEST_F(SecretStoreWithKeyring, KeysAreCaseSensitiveAndDeletingAMissingKeyIsTrue) {
    ASSERT_TRUE(WriteSecret("kvr.stream.Case", "upper"));
    EXPECT_FALSE(ReadSecret("kvr.stream.case").has_value());
    EXPECT_TRUE(DeleteSecret("kvr.stream.never-written"));
    EXPECT_FALSE(ReadSecret("kvr.stream.never-written").has_value());
}

TEST_F(SecretStoreWithKeyring, EmptyOrInvalidKeysAreRefusedWithoutTouchingTheStore) {
    EXPECT_FALSE(WriteSecret("", "x"));
    EXPECT_FALSE(ReadSecret("").has_value());
    EXPECT_FALSE(DeleteSecret(""));
    EXPECT_FALSE(WriteSecret("bad\xff", "x"));
    EXPECT_FALSE(ReadSecret("bad\xff").has_value());
    EXPECT_FALSE(DeleteSecret("bad\xff"));
    EXPECT_FALSE(WriteSecret(std::string_view("a\0b", 3), "x"));
}

TEST(SecretStore, WithoutASecretServiceEveryCallFailsPromptly) {
    kvr::testing::SessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
    kvr::testing::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    EXPECT_FALSE(WriteSecret("kvr.stream.x", "secret"));
    EXPECT_FALSE(ReadSecret("kvr.stream.x").has_value());
    EXPECT_FALSE(DeleteSecret("kvr.stream.x"));
}

TEST(SecretStore, WithoutABusEveryCallFails) {
    kvr::testing::TempDir home;
    kvr::testing::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    kvr::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());
    EXPECT_FALSE(WriteSecret("kvr.stream.x", "secret"));
    EXPECT_FALSE(ReadSecret("kvr.stream.x").has_value());
    EXPECT_FALSE(DeleteSecret("kvr.stream.x"));
}

}  // namespace
