/*
 * Moves settings between coroutine callers and a backing store: straight to the native core,
 * through a layer that answers from a batch read earlier, or to plain maps that fail on demand.
 * PrefetchedSettings holds the wrapped store by reference, so that store must outlive it. Await
 * prefetch before calling get for its keys, because an entry exists, still empty, from the moment
 * its read is set up.
 */
#include "ui/base/settings_store.h"

#include <stdexcept>

#include "toolkit/async/combinators.h"
#include "ui/base/native/core_api.h"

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
  static auto* store = new NativeSettings();
  return *store;
}

kit::Task<void> PrefetchedSettings::prefetch(std::vector<std::string> keys) {
  std::vector<kit::Task<void>> reads;
  for (auto& key : keys) {
    // Map nodes stay put while later keys are added.
    auto [it, added] = read_.try_emplace(std::move(key));
    // A key repeated in the list, or prefetched before, keeps its first read.
    if (!added) continue;
    // The lambda captures nothing because the closure dies with this statement, while the
    // coroutine frame keeps its parameters.
    reads.push_back([](SettingsStore& store, const std::string& k, Read& out) -> kit::Task<void> {
      try {
        out.value = co_await store.get(k);
      } catch (...) {
        // Kept for get to rethrow, so one unreadable key does not fail the batch.
        out.error = std::current_exception();
      }
    }(store_, it->first, it->second));
  }
  co_await kit::when_all(std::move(reads));
}

kit::Task<std::optional<std::string>> PrefetchedSettings::get(std::string key) {
  auto it = read_.find(key);
  if (it == read_.end()) co_return co_await store_.get(std::move(key));
  if (it->second.error) std::rethrow_exception(it->second.error);
  co_return it->second.value;
}

kit::Task<void> PrefetchedSettings::set(std::string key, std::string value) {
  // The store goes first: if it throws, the earlier answer stays.
  co_await store_.set(key, value);
  if (auto it = read_.find(key); it != read_.end()) it->second = Read{std::move(value), nullptr};
}

kit::Task<std::optional<std::string>> MemorySettings::get(std::string key) {
  if (failing.contains(key)) throw std::runtime_error("settings read failed: " + key);
  auto it = values.find(key);
  if (it == values.end()) co_return std::nullopt;
  co_return it->second;
}

kit::Task<void> MemorySettings::set(std::string key, std::string value) {
  // Counted before the failure check, so failed attempts count too.
  ++writes[key];
  if (failing.contains(key)) throw std::runtime_error("settings write failed: " + key);
  values[key] = std::move(value);
  co_return;
}

}  // namespace zevo::ui
