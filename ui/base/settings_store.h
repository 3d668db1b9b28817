#pragma once
// The settings the UI reads and writes, as texts under keys. Production uses
// the native core's settings store; tests use MemorySettings. Main thread.
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/async/task.h"

namespace zevo::ui {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // None when the key is absent; throws when the store cannot be read.
  virtual kit::Task<std::optional<std::string>> get(std::string key) = 0;
  virtual kit::Task<void> set(std::string key, std::string value) = 0;
};

// getSetting / setSetting of the native core (the binding must be up).
SettingsStore& nativeSettings();

// Reads a set of keys at once (all in flight together), then answers them
// from what it read; other keys, and every write, go to the store
// underneath (a write also updates the answer). A key whose read failed
// throws that failure when asked. For start-up, where one batch replaces a
// chain of round trips to the core.
class PrefetchedSettings final : public SettingsStore {
 public:
  explicit PrefetchedSettings(SettingsStore& store) : store_(store) {}
  kit::Task<void> prefetch(std::vector<std::string> keys);
  kit::Task<std::optional<std::string>> get(std::string key) override;
  kit::Task<void> set(std::string key, std::string value) override;

 private:
  struct Read {
    std::optional<std::string> value;
    std::exception_ptr error;
  };
  SettingsStore& store_;
  std::map<std::string, Read> read_;
};

// In memory; keys listed in failing make get and set throw.
class MemorySettings final : public SettingsStore {
 public:
  std::map<std::string, std::string> values;
  std::set<std::string> failing;
  std::map<std::string, int> writes;  // number of set() calls per key

  kit::Task<std::optional<std::string>> get(std::string key) override;
  kit::Task<void> set(std::string key, std::string value) override;
};

}  // namespace zevo::ui
