// Start-up reads the UI preferences in one batch: every key the loader
// reads is in the batch, and the batch answers like the store it read.
#include <gtest/gtest.h>

#include "toolkit/async/task.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {
namespace {

// Counts the reads that reach the store.
class CountingSettings final : public SettingsStore {
 public:
  MemorySettings inner;
  std::vector<std::string> reads;
  kit::Task<std::optional<std::string>> get(std::string key) override {
    reads.push_back(key);
    co_return co_await inner.get(std::move(key));
  }
  kit::Task<void> set(std::string key, std::string value) override {
    co_await inner.set(std::move(key), std::move(value));
  }
};

TEST(PrefetchedSettings, TheLoaderReadsNothingOutsideTheBatch) {
  CountingSettings store;
  store.inner.values = {
      {"ui_accent", "green"}, {"ui_lang", "en"}, {"incognito", "1"}, {"stream_kbps", "64"}};
  PrefetchedSettings batch(store);
  kit::block_on(batch.prefetch(uiPreferenceKeys()));
  EXPECT_EQ(store.reads.size(), uiPreferenceKeys().size());
  store.reads.clear();
  UiPreferences prefs;
  kit::block_on(loadUiPreferences(prefs, batch, PreferenceSinks{}));
  EXPECT_TRUE(store.reads.empty()) << "read outside the batch: " << store.reads.front();
  EXPECT_EQ(prefs.accentName.value(), "green");
  EXPECT_TRUE(prefs.incognitoMode.value());
  EXPECT_EQ(prefs.streamKbps, 64u);
}

TEST(PrefetchedSettings, AnswersFailuresAndWritesLikeTheStore) {
  CountingSettings store;
  store.inner.values = {{"a", "1"}};
  store.inner.failing = {"bad"};
  PrefetchedSettings batch(store);
  kit::block_on(batch.prefetch({"a", "bad", "absent", "a"}));
  EXPECT_EQ(store.reads.size(), 3u);  // a key asked twice is read once
  EXPECT_EQ(kit::block_on(batch.get("a")), std::optional<std::string>("1"));
  EXPECT_EQ(kit::block_on(batch.get("absent")), std::nullopt);
  EXPECT_THROW(kit::block_on(batch.get("bad")), std::runtime_error);
  kit::block_on(batch.set("a", "2"));
  EXPECT_EQ(store.inner.values["a"], "2");
  EXPECT_EQ(kit::block_on(batch.get("a")), std::optional<std::string>("2"));
  store.reads.clear();
  EXPECT_EQ(kit::block_on(batch.get("other")), std::nullopt);  // not in the batch: the store
  EXPECT_EQ(store.reads, std::vector<std::string>{"other"});
}

}  // namespace
}  // namespace zevo::ui
