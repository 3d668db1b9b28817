#include "toolkit/plugins/secure_storage.h"

#include <libsecret/secret.h>

#include "toolkit/async/blocking.h"
#include "toolkit/async/gobject_ref.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.quorvan.zevo_music.Secret",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &s;
}

[[noreturn]] void raise(const char* what, const GErrorOwner& e) {
  throw PluginError(std::string("secure storage: ") + what + ": " + e.message());
}

}  // namespace

SecureStorage::SecureStorage(std::string service) : service_(std::move(service)) {}

std::optional<std::string> SecureStorage::read_now(const std::string& key) const {
  GErrorOwner err;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, err.out(), "service", service_.c_str(),
                                             "key", key.c_str(), nullptr);
  if (err) raise("read failed", err);
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);  // wipes the copy libsecret made
  return out;
}

void SecureStorage::write_now(const std::string& key, const std::string& value) const {
  GErrorOwner err;
  std::string label = "Zevo Music: " + key;
  gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                           nullptr, err.out(), "service", service_.c_str(), "key",
                                           key.c_str(), nullptr);
  if (err) raise("write failed", err);
  if (!ok) throw PluginError("secure storage: write failed");
}

void SecureStorage::remove_now(const std::string& key) const {
  GErrorOwner err;
  secret_password_clear_sync(schema(), nullptr, err.out(), "service", service_.c_str(), "key", key.c_str(),
                             nullptr);
  if (err) raise("delete failed", err);
}

// The blocking work is handed over from plain functions: g++ 12 mishandles
// lambdas that capture coroutine parameters.
namespace {
Future<std::optional<std::string>> read_async(std::string service, std::string key) {
  return run_blocking([service, key] { return SecureStorage(service).read_now(key); });
}
Future<void> write_async(std::string service, std::string key, std::string value) {
  return run_blocking([service, key, value] { SecureStorage(service).write_now(key, value); });
}
Future<void> remove_async(std::string service, std::string key) {
  return run_blocking([service, key] { SecureStorage(service).remove_now(key); });
}
}  // namespace

Task<std::optional<std::string>> SecureStorage::read(std::string key) const {
  co_return co_await read_async(service_, std::move(key));
}

Task<void> SecureStorage::write(std::string key, std::string value) const {
  co_await write_async(service_, std::move(key), std::move(value));
}

Task<void> SecureStorage::remove(std::string key) const { co_await remove_async(service_, std::move(key)); }

}  // namespace zevo::kit
