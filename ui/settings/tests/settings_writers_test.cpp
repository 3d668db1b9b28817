// The settings writers: each control's value reaches its notifier or the
// player at once and its key in the store, where the start-up loaders read
// it back; failed writes keep the choice for the run.
#include "ui/settings/settings_writers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

// Runs the sources that are ready and returns once none is left. FALSE means it never blocks, so a
// timer still running is not waited for.
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Runs a task to its end on the main context. The task has to finish on sources that are ready
// without waiting, or done stays false. The ASSERT leaves this helper only, so the calling test
// carries on after a failure.
void runNow(kit::Task<void> t) {
  bool done = false;
  // The task and the flag go in as parameters because a coroutine keeps its parameters in its own
  // frame. Captures would live in this temporary lambda, which is gone after the statement.
  kit::spawn([](kit::Task<void> t, bool* done) -> kit::Task<void> {
    co_await std::move(t);
    *done = true;
  }(std::move(t), &done));
  drain();
  ASSERT_TRUE(done);
}

class SettingsWritersTest : public ::testing::Test {
 protected:
  // The language and the zoom are shared by the whole process, so a value left here would leak
  // into the next test.
  void TearDown() override {
    i18n::uiLanguage().set("ru");
    uiZoom().set(1.0);
  }
  // The result points into the fixture and its callbacks capture this, so it must not outlive the
  // test.
  SettingsWriters writers() {
    SettingsWriters w;
    w.prefs = &prefs;
    w.store = &store;
    w.applyAnimationQuality = [this](kit::AnimationQuality q) { applied.push_back(q); };
    w.setStreamKbps = [this](std::uint32_t k) -> kit::Task<void> {
      kbps.push_back(k);
      co_return;
    };
    return w;
  }
  UiPreferences prefs;
  MemorySettings store;
  std::vector<kit::AnimationQuality> applied;
  std::vector<std::uint32_t> kbps;
};

TEST_F(SettingsWritersTest, EachControlWritesItsKey) {
  struct Case {
    std::function<void(const SettingsWriters&)> act;
    std::string key, value;
  };
  // Values off the list fall back or snap: "de" gives "ru", 999 gives "0" and -3 gives "0". A zoom
  // of 1.2 is 0.05 from 1.25 but 0.1 from 1.1, so it is stored as 1.25.
  const std::vector<Case> cases{
      {[](auto& w) { setUiLanguage(w, "en"); }, "ui_lang", "en"},
      {[](auto& w) { setUiLanguage(w, "de"); }, "ui_lang", "ru"},
      {[](auto& w) { setAnimationQuality(w, kit::AnimationQuality::reduced); }, "ui_anim_quality",
       "reduced"},
      {[](auto& w) { setAnimationQuality(w, kit::AnimationQuality::off); }, "ui_anim_quality",
       "off"},
      {[](auto& w) { setUiZoom(w, 0.9); }, "ui_desktop_zoom", "0.9"},
      {[](auto& w) { setUiZoom(w, 1.0); }, "ui_desktop_zoom", "1.0"},
      {[](auto& w) { setUiZoom(w, 1.2); }, "ui_desktop_zoom", "1.25"},
      {[](auto& w) { setUiZoom(w, 1.05); }, "ui_desktop_zoom", "1.0"},  // ties go to the first
      {[](auto& w) { setAccentChoice(w, "teal"); }, "ui_accent", "teal"},
      {[](auto& w) { setAccentChoice(w, "#12ab34"); }, "ui_theme_preset", "custom"},
      {[](auto& w) { setStreamQuality(w, "128"); }, "stream_kbps", "128"},
      {[](auto& w) { setStreamQuality(w, "999"); }, "stream_kbps", "0"},
      {[](auto& w) { setCrossfade(w, 6); }, "audio_fade", "6"},
      {[](auto& w) { setCrossfade(w, -3); }, "audio_fade", "0"},
      {[](auto& w) { setLoudnessLevelling(w, false); }, "audio_norm_loudness", "0"},
      {[](auto& w) { setLoudnessLevelling(w, true); }, "audio_norm_loudness", "1"},
  };
  for (const auto& c : cases) {
    // An emptied store keeps a value from an earlier case from passing for this one. A key that
    // was not written reads as an empty string below and fails.
    store.values.clear();
    c.act(writers());
    drain();
    EXPECT_EQ(store.values[c.key], c.value) << c.key << " " << c.value;
  }
}

TEST_F(SettingsWritersTest, NotifiersChangeAtOnceAndTheCoreFollowsTheStoredRate) {
  auto w = writers();
  setUiLanguage(w, "en");
  setAnimationQuality(w, kit::AnimationQuality::off);
  setUiZoom(w, 1.12);
  setAccentChoice(w, "amber");
  setStreamQuality(w, "64");
  // Checked before drain(), so these values were set within the calls themselves and not by a
  // finished write.
  EXPECT_EQ(i18n::uiLanguage().value(), "en");
  EXPECT_EQ(prefs.animationQuality.value(), kit::AnimationQuality::off);
  EXPECT_EQ(applied, std::vector{kit::AnimationQuality::off});
  EXPECT_DOUBLE_EQ(uiZoom().value(), 1.1);
  EXPECT_EQ(prefs.accentName.value(), "amber");
  EXPECT_EQ(prefs.themePresetId.value(), "custom");
  // The rate reaches setStreamKbps after its write, hence the drain before kbps is compared.
  drain();
  EXPECT_EQ(kbps, std::vector<std::uint32_t>{64});
}

TEST_F(SettingsWritersTest, StoredChoicesAreWhatTheNextStartReads) {
  auto w = writers();
  setUiLanguage(w, "en");
  setAnimationQuality(w, kit::AnimationQuality::reduced);
  setUiZoom(w, 1.25);
  setAccentChoice(w, "#12ab34");
  drain();
  // A fresh run: defaults everywhere, then the start-up loaders.
  i18n::uiLanguage().set("ru");
  uiZoom().set(1.0);
  // New preferences hold none of the choices above, so what they show after loading came from the
  // store.
  UiPreferences next;
  runNow(loadUiPreferences(next, store, {}));
  runNow(loadUiZoom(store));
  EXPECT_EQ(i18n::uiLanguage().value(), "en");
  EXPECT_EQ(next.animationQuality.value(), kit::AnimationQuality::reduced);
  EXPECT_DOUBLE_EQ(uiZoom().value(), 1.25);
  EXPECT_EQ(next.accentName.value(), "#12ab34");
  EXPECT_EQ(next.themePresetId.value(), "custom");
}

TEST_F(SettingsWritersTest, FailedWritesKeepTheChoiceAndSkipWhatDependsOnThem) {
  // ui_accent is not in this set: its write would succeed if tried, so a count of zero below means
  // it was skipped.
  store.failing = {"ui_theme_preset", "stream_kbps", "ui_lang"};
  auto w = writers();
  setAccentChoice(w, "pink");
  setStreamQuality(w, "128");
  setUiLanguage(w, "en");
  drain();
  EXPECT_EQ(prefs.accentName.value(), "pink");
  EXPECT_EQ(i18n::uiLanguage().value(), "en");
  EXPECT_EQ(store.writes.count("ui_accent"), 0u);  // the preset write failed first
  EXPECT_TRUE(kbps.empty());                       // the core keeps its rate
}

}  // namespace
}  // namespace zevo::ui
