#include "framework/platform/SecretStore.h"

#include "framework/platform/DbusBus_linux.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace vy::platform {
namespace {

constexpr int kOwnerCheckTimeoutMs = 1000;
// A locked keyring may want a prompt nobody answers; the call is cancelled rather than left hanging.
constexpr auto kSecretCallTimeout = std::chrono::seconds(10);

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.vyntrel.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

constexpr const char* kService = "Vyntrel";

// The account string; empty when the key cannot be one (empty, or not UTF-8 text without NULs).
std::string Account(std::string_view key) {
    if (key.empty() || key.find('\0') != std::string_view::npos) return {};
    if (!g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr)) return {};
    return std::string(key);
}

// Only a service that runs already counts: waiting for D-Bus to start one could block the caller.
bool SecretServiceRunning() {
    GDBusConnection* connection = dbus::OpenBus(G_BUS_TYPE_SESSION);
    if (!connection) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kOwnerCheckTimeoutMs, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return owned;
}

// Cancels the wrapped call once the deadline passes.
class Deadline {
public:
    Deadline() : cancellable_(g_cancellable_new()), watcher_([this] { Watch(); }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    GCancellable* cancellable() const { return cancellable_; }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, kSecretCallTimeout, [this] { return done_; }))
            g_cancellable_cancel(cancellable_);
    }

    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace

bool WriteSecret(std::string_view key, std::string_view value) {
    const std::string account = Account(key);
    if (account.empty() || !SecretServiceRunning()) return false;
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "application/octet-stream");
    Deadline deadline;
    GError* error = nullptr;
    // Storing under the same attributes replaces the earlier item.
    const gboolean stored = secret_password_store_binary_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, kService, secret, deadline.cancellable(), &error, "service",
        kService, "account", account.c_str(), nullptr);
    secret_value_unref(secret);
    g_clear_error(&error);
    return stored;
}

std::optional<std::string> ReadSecret(std::string_view key) {
    const std::string account = Account(key);
    if (account.empty() || !SecretServiceRunning()) return std::nullopt;
    Deadline deadline;
    GError* error = nullptr;
    SecretValue* secret = secret_password_lookup_binary_sync(
        Schema(), deadline.cancellable(), &error, "service", kService, "account", account.c_str(), nullptr);
    g_clear_error(&error);
    if (!secret) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret, &length);
    std::optional<std::string> out;
    if (bytes) out.emplace(bytes, length);
    secret_value_unref(secret);
    return out;
}

bool DeleteSecret(std::string_view key) {
    const std::string account = Account(key);
    if (account.empty() || !SecretServiceRunning()) return false;
    Deadline deadline;
    GError* error = nullptr;
    // FALSE without an error means there was nothing to remove.
    secret_password_clear_sync(Schema(), deadline.cancellable(), &error, "service", kService, "account",
                               account.c_str(), nullptr);
    const bool ok = error == nullptr;
    g_clear_error(&error);
    return ok;
}

}  // namespace vy::platform
