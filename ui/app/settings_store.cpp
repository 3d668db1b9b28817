/*
 * Implements the settings store twice: one version forwards each call to the native core, the
 * other works on maps in memory and fails for the keys it is told to.
 */
#include "ui/app/settings_store.h"

#include <stdexcept>

#include "ui/app/native/core_api.h"

namespace zevo::ui {

namespace {

class NativeSettings final : public SettingsStore {
 public:
  kit::Task<std::optional<std::string>> get(std::string key) override {
    co_return co_await native::getSetting(std::move(key));
  }
  kit::Task<void> set(std::string key, std::string value) override {
    co_await native::setSetting(std::move(key), std::move(value));
  }
};

}  // namespace

SettingsStore& nativeSettings() {
  // Never deleted, so the reference stays valid until the process ends, even while other statics
  // are destroyed.
  static auto* store = new NativeSettings();
  return *store;
}

kit::Task<std::optional<std::string>> MemorySettings::get(std::string key) {
  if (failing.contains(key)) throw std::runtime_error("settings read failed: " + key);
  auto it = values.find(key);
  if (it == values.end()) co_return std::nullopt;
  co_return it->second;
}

kit::Task<void> MemorySettings::set(std::string key, std::string value) {
  // Counted before the failure check: a failing write still counts, and the old value stays.
  ++writes[key];
  if (failing.contains(key)) throw std::runtime_error("settings write failed: " + key);
  values[key] = std::move(value);
  co_return;
}

}  // namespace zevo::ui
