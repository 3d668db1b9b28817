#pragma once
// Text values by key in the desktop keyring (the Secret Service, libsecret).
//
// Every operation may fail (no keyring service, a locked collection, a
// refused prompt) with PluginError; callers decide what a failure means. The
// calls block on D-Bus, so they run on a thread of their own and answer on
// the main context. Values never appear in logs.

#include <optional>
#include <string>

#include "toolkit/async/task.h"

namespace zevo::kit {

class SecureStorage {
 public:
  // `service` names the items' owner (one schema attribute), so two programs
  // sharing a keyring never read each other's keys.
  explicit SecureStorage(std::string service = "com.quorvan.zevo_music");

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
  std::string service_;
};

}  // namespace zevo::kit
