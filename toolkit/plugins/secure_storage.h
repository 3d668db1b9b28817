#pragma once
// Text values by key in the desktop keyring (the Secret Service, libsecret).
//
// Every operation may fail (no keyring service, a locked collection, a
// refused prompt) with PluginError; callers decide what a failure means. The
// calls block on D-Bus, so they run on a thread of their own and answer on
// the main context. Values never appear in logs.
//
// libsecret is opened by the first operation, not with the UI; without it
// every operation fails (PluginError "secure storage: unavailable: ...").

#include <optional>
#include <string>

#include "toolkit/async/opened_library.h"
#include "toolkit/async/task.h"

namespace zevo::kit {

// The libsecret functions the storage calls (secure_storage.cpp).
struct SecretFunctions;
using SecretLibrary = OpenedLibrary<SecretFunctions>;

// Opens `soname` and binds every function the storage calls.
SecretLibrary open_secret_library(const char* soname);
// The library named at build time, opened once on first use; a failure is
// logged once.
const SecretLibrary& secret_library();

class SecureStorage {
 public:
  // `service` names the items' owner (one schema attribute), so two programs
  // sharing a keyring never read each other's keys.
  // `library` null: secret_library().
  explicit SecureStorage(std::string service = "com.quorvan.zevo_music",
                         const SecretLibrary* library = nullptr);

  // The stored value, or none when the key is absent.
  Task<std::optional<std::string>> read(std::string key) const;
  // Stores (or replaces) the value in the default collection.
  Task<void> write(std::string key, std::string value) const;
  // Removes the key; an absent key is not a failure.
  Task<void> remove(std::string key) const;

  // Blocking forms, for any thread.
  std::optional<std::string> read_now(const std::string& key) const;
  void write_now(const std::string& key, const std::string& value) const;
  void remove_now(const std::string& key) const;

 private:
  // Throws PluginError when unavailable.
  const SecretFunctions& functions() const;

  std::string service_;
  const SecretLibrary* library_;
};

}  // namespace zevo::kit
