/*
 * Stores, looks up and clears keyring items through libsecret functions bound at run time. The
 * coroutine methods pass copies of the service, library pointer and key to run_blocking, where a
 * temporary SecureStorage makes the matching blocking call. Each blocking call first gets its
 * function table from functions(), which opens the shared library on first need. All of them use
 * one schema, so an item is found again by the same service and key.
 */
#include "toolkit/plugins/secure_storage.h"

// Types and macros only: every call goes through SecretFunctions.
#include <libsecret/secret.h>

#include "toolkit/async/blocking.h"
#include "toolkit/async/gobject_ref.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {

// decltype does not evaluate its operand, so these lines take the exact signatures from the header
// without referring to the symbols at link time.
struct SecretFunctions {
  decltype(&secret_password_lookup_sync) password_lookup_sync = nullptr;
  decltype(&secret_password_store_sync) password_store_sync = nullptr;
  decltype(&secret_password_clear_sync) password_clear_sync = nullptr;
  decltype(&secret_password_free) password_free = nullptr;
};

// Each name must match its field: the compiler cannot check the string against the pointer's type.
SecretLibrary open_secret_library(const char* soname) {
  return open_library<SecretFunctions>(soname, [](auto& bind, SecretFunctions& f) {
    bind(f.password_lookup_sync, "secret_password_lookup_sync");
    bind(f.password_store_sync, "secret_password_store_sync");
    bind(f.password_clear_sync, "secret_password_clear_sync");
    bind(f.password_free, "secret_password_free");
  });
}

const SecretLibrary& secret_library() {
  // Initialisation of a local static is thread-safe, so first uses on several worker threads open
  // the library once. A failed open is kept as well and not tried again.
  static const SecretLibrary* library =
      process_library(open_secret_library(ZEVO_SECRET_SONAME), "keyring");
  return *library;
}

namespace {

// With SECRET_SCHEMA_NONE a lookup also matches the schema's name, so changing that name or an
// attribute would leave items already stored unfound. The null entry ends the attribute list.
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

SecureStorage::SecureStorage(std::string service, const SecretLibrary* library)
    : service_(std::move(service)), library_(library) {}

// The returned table belongs to the library object, so a library passed to the constructor must
// outlive the storage and its pending operations.
const SecretFunctions& SecureStorage::functions() const {
  const SecretLibrary& l = library_ ? *library_ : secret_library();
  if (!l.functions) throw PluginError("secure storage: unavailable: " + l.failure);
  return *l.functions;
}

std::optional<std::string> SecureStorage::read_now(const std::string& key) const {
  const SecretFunctions& f = functions();
  GErrorOwner err;
  // The attributes are name and value pairs ended by a null, and must agree with schema().
  gchar* value = f.password_lookup_sync(schema(), nullptr, err.out(), "service", service_.c_str(),
                                             "key", key.c_str(), nullptr);
  // Tested before the value, because null is returned both for a failure and for an absent key.
  if (err) raise("read failed", err);
  if (!value) return std::nullopt;
  std::string out(value);
  f.password_free(value);  // wipes the copy libsecret made
  return out;
}

void SecureStorage::write_now(const std::string& key, const std::string& value) const {
  const SecretFunctions& f = functions();
  GErrorOwner err;
  std::string label = "Zevo Music: " + key;
  // An item with the same service and key is replaced, not added beside the old one.
  gboolean ok = f.password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                           nullptr, err.out(), "service", service_.c_str(), "key",
                                           key.c_str(), nullptr);
  if (err) raise("write failed", err);
  if (!ok) throw PluginError("secure storage: write failed");
}

void SecureStorage::remove_now(const std::string& key) const {
  const SecretFunctions& f = functions();
  GErrorOwner err;
  // The result is ignored on purpose: false without an error means that nothing matched, which
  // counts as removed.
  f.password_clear_sync(schema(), nullptr, err.out(), "service", service_.c_str(), "key", key.c_str(),
                             nullptr);
  if (err) raise("delete failed", err);
}

// The blocking work is handed over from plain functions: g++ 12 mishandles
// lambdas that capture coroutine parameters.
namespace {
Future<std::optional<std::string>> read_async(std::string service, const SecretLibrary* library,
                                              std::string key) {
  // Captures by value, so the work on the other thread does not depend on the calling
  // SecureStorage still existing.
  return run_blocking(
      [service, library, key] { return SecureStorage(service, library).read_now(key); });
}
Future<void> write_async(std::string service, const SecretLibrary* library, std::string key,
                         std::string value) {
  return run_blocking([service, library, key, value] {
    SecureStorage(service, library).write_now(key, value);
  });
}
Future<void> remove_async(std::string service, const SecretLibrary* library, std::string key) {
  return run_blocking(
      [service, library, key] { SecureStorage(service, library).remove_now(key); });
}
}  // namespace

Task<std::optional<std::string>> SecureStorage::read(std::string key) const {
  co_return co_await read_async(service_, library_, std::move(key));
}

Task<void> SecureStorage::write(std::string key, std::string value) const {
  co_await write_async(service_, library_, std::move(key), std::move(value));
}

Task<void> SecureStorage::remove(std::string key) const {
  co_await remove_async(service_, library_, std::move(key));
}

}  // namespace zevo::kit
