#pragma once
// The settings the UI reads and writes, as texts under keys. Production uses
// the native core's settings store; tests use MemorySettings. Main thread.
#include <map>
#include <optional>
#include <set>
#include <string>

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
