/*
 * Checks how stored strings become UI preferences. The loader reads an in-memory store, parses
 * each value or falls back to a default, sets the notifiers and the UI language, and passes cache,
 * bitrate and animation choices to sinks that record them. The sinks can be made to fail, which
 * separates failures the loader swallows from those that end the load. The UI language is
 * process-wide, so the fixture sets it back after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/async/task.h"
#include "toolkit/theme/cam16.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {
namespace {

// What the loader told the core. The optionals stay empty until a sink is called, so a sink never
// reached differs from one called with false or 0.
struct CoreCalls {
  std::optional<bool> cacheEnabled;
  std::optional<std::uint64_t> cacheLimit;
  std::optional<std::uint32_t> kbps;
  std::vector<kit::AnimationQuality> qualities;
};

// Builds sinks that write into c by reference, so c must outlive the load.
PreferenceSinks sinksInto(CoreCalls& c, std::optional<std::uint32_t> accent = std::nullopt,
                          bool accentFails = false) {
  PreferenceSinks s;
  // Each load through these sinks meets this failure after the value is recorded. The co_return
  // after the throw keeps the lambda a coroutine; without it the body would be an ordinary
  // function.
  s.setCacheEnabled = [&c](bool v) -> kit::Task<void> {
    c.cacheEnabled = v;
    throw std::runtime_error("core refused");  // ignored by the loader
    co_return;
  };
  s.setCacheLimitMb = [&c](std::uint64_t v) -> kit::Task<void> {
    c.cacheLimit = v;
    co_return;
  };
  s.setStreamKbps = [&c](std::uint32_t v) -> kit::Task<void> {
    c.kbps = v;
    co_return;
  };
  // Captures copies, because the parameters are gone by the time the loader calls this sink.
  s.systemAccent = [accent, accentFails]() -> kit::Task<std::optional<std::uint32_t>> {
    if (accentFails) throw std::runtime_error("portal gone");
    co_return accent;
  };
  s.applyAnimationQuality = [&c](kit::AnimationQuality q) { c.qualities.push_back(q); };
  return s;
}

class Preferences : public ::testing::Test {
 protected:
  void TearDown() override { i18n::uiLanguage().set("ru"); }
  void load(PreferenceSinks sinks) { kit::block_on(loadUiPreferences(prefs, store, sinks)); }
  UiPreferences prefs;
  MemorySettings store;
  CoreCalls core;
};

TEST_F(Preferences, FreshStoreGivesTheDefaults) {
  // Starts from the other language, so that finding "ru" afterwards proves the load set it.
  i18n::uiLanguage().set("en");
  load(sinksInto(core));
  EXPECT_TRUE(prefs.hapticsEnabled.value());
  EXPECT_FALSE(prefs.dynamicColorAvailable.value());
  EXPECT_EQ(prefs.accentName.value(), "violet");
  EXPECT_EQ(prefs.themePresetId.value(), "obsidian_violet");
  EXPECT_EQ(prefs.animationQuality.value(), kit::AnimationQuality::smooth);
  EXPECT_EQ(prefs.animPausePolicy.value(), kit::AnimPausePolicy::unfocused);
  EXPECT_EQ(prefs.progressBarCompanion.value(), ProgressBarCompanion::none);
  EXPECT_TRUE(prefs.newYearSnow.value());
  EXPECT_FALSE(prefs.autoUpdateEnabled.value());
  EXPECT_EQ(i18n::uiLanguage().value(), "ru");
  EXPECT_FALSE(prefs.incognitoMode.value());
  EXPECT_TRUE(prefs.audioCacheEnabled.value());
  EXPECT_EQ(core.cacheEnabled, true);
  EXPECT_EQ(core.cacheLimit, 2048u);
  EXPECT_EQ(core.kbps, 0u);
  // The quality is applied exactly once per load, even when it is only the default.
  EXPECT_EQ(core.qualities, std::vector<kit::AnimationQuality>{kit::AnimationQuality::smooth});
}

TEST_F(Preferences, StoredValuesAreParsedExactlyExceptTheTrimmedAnimationKeys) {
  // Blanks around the quality, companion and snow values are trimmed before matching: " reduced ",
  // "\tduck\n" and " false " are all recognised.
  store.values = {{"ui_haptics", "0"},
                  {"ui_anim_quality", " reduced "},
                  {"ui_anim_pause_policy", "never"},
                  {"ui_desktop_progress_companion", "\tduck\n"},
                  {"ui_ny_snow_v1", " false "},
                  {"auto_update", "1"},
                  {"ui_lang", "en"},
                  {"incognito", "1"},
                  {"cache_enabled", "0"},
                  {"cache_limit_mb", "-1"},
                  {"stream_kbps", "64"}};
  load(sinksInto(core));
  EXPECT_FALSE(prefs.hapticsEnabled.value());
  EXPECT_EQ(prefs.animationQuality.value(), kit::AnimationQuality::reduced);
  EXPECT_EQ(prefs.animPausePolicy.value(), kit::AnimPausePolicy::never);
  EXPECT_EQ(prefs.progressBarCompanion.value(), ProgressBarCompanion::duck);
  EXPECT_FALSE(prefs.newYearSnow.value());
  EXPECT_TRUE(prefs.autoUpdateEnabled.value());
  EXPECT_EQ(i18n::uiLanguage().value(), "en");
  EXPECT_TRUE(prefs.incognitoMode.value());
  EXPECT_FALSE(prefs.audioCacheEnabled.value());
  EXPECT_EQ(core.cacheEnabled, false);
  EXPECT_EQ(core.cacheLimit, 2048u);  // a negative limit is unreadable, never UINT64_MAX
  EXPECT_EQ(core.kbps, 64u);
}

TEST(PreferenceParsers, Tables) {
  EXPECT_EQ(parseStreamKbps("128"), 128u);
  // 320 is a number but not an accepted rate, so it gives 0, as do a leading blank and a missing
  // value.
  EXPECT_EQ(parseStreamKbps("320"), 0u);
  EXPECT_EQ(parseStreamKbps(" 64"), 0u);
  EXPECT_EQ(parseStreamKbps(std::nullopt), 0u);
  EXPECT_EQ(parseCacheLimitMb("512"), 512u);
  EXPECT_EQ(parseCacheLimitMb("lots"), 2048u);
  EXPECT_EQ(parseCacheLimitMb(""), 2048u);
  EXPECT_EQ(parseCacheLimitMb("-1"), 2048u);
  // Zero is a valid stored limit and must not be replaced by the 2048 used for unreadable text.
  EXPECT_EQ(parseCacheLimitMb("0"), 0u);
  EXPECT_EQ(parseCrossfadeSeconds("5"), 5);
  EXPECT_EQ(parseCrossfadeSeconds("abc"), 0);
  EXPECT_EQ(parseCrossfadeSeconds(""), 0);
  EXPECT_EQ(parseCrossfadeSeconds(std::nullopt), 0);
  EXPECT_EQ(parseProgressBarCompanion("cosmic"), ProgressBarCompanion::cosmic);
  EXPECT_EQ(parseProgressBarCompanion("Nyan"), ProgressBarCompanion::none);
}

TEST_F(Preferences, CapitalisedQualityIsNotRecognised) {
  store.values["ui_anim_quality"] = "Reduced";
  load(sinksInto(core));
  EXPECT_EQ(prefs.animationQuality.value(), kit::AnimationQuality::smooth);
}

// "system" holds only when the desktop reports an accent; otherwise it becomes violet. An accent
// stored without a preset means "custom", and an unknown preset falls back to obsidian_violet. A
// known preset does not override the stored accent: green with obsidian_violet stays green.
TEST_F(Preferences, AccentAndPresetRules) {
  struct Case {
    std::optional<std::string> accent, preset;
    std::optional<std::uint32_t> systemAccent;
    const char* wantAccent;
    const char* wantPreset;
  };
  const Case cases[] = {
      {"system", std::nullopt, std::nullopt, "violet", "custom"},
      {"system", std::nullopt, 0xFF3366CCu, "system", "custom"},
      {"green", std::nullopt, std::nullopt, "green", "custom"},
      {"violet", "no_such_preset", std::nullopt, "violet", "obsidian_violet"},
      {std::nullopt, "no_such_preset", std::nullopt, "violet", "obsidian_violet"},
      {"green", "custom", std::nullopt, "green", "custom"},
      {"green", "obsidian_violet", std::nullopt, "green", "obsidian_violet"},
  };
  // Each row gets its own preferences, store and call log, so no value carries over from the row
  // before.
  for (const auto& c : cases) {
    UiPreferences p;
    MemorySettings s;
    if (c.accent) s.values["ui_accent"] = *c.accent;
    if (c.preset) s.values["ui_theme_preset"] = *c.preset;
    CoreCalls calls;
    kit::block_on(loadUiPreferences(p, s, sinksInto(calls, c.systemAccent)));
    EXPECT_EQ(p.accentName.value(), c.wantAccent) << c.accent.value_or("-");
    EXPECT_EQ(p.themePresetId.value(), c.wantPreset) << c.preset.value_or("-");
    EXPECT_EQ(p.dynamicColorAvailable.value(), c.systemAccent.has_value());
  }
}

// A lookup that throws says nothing about the accent, so both the flag and the colour keep what
// they held before the load.
TEST_F(Preferences, AccentFailureKeepsThePreviousDynamicColour) {
  prefs.dynamicColorAvailable.set(true);
  prefs.dynamicAccentColor = 0xFF112233u;
  load(sinksInto(core, std::nullopt, /*accentFails=*/true));
  EXPECT_TRUE(prefs.dynamicColorAvailable.value());
  EXPECT_EQ(prefs.dynamicAccentColor, 0xFF112233u);
}

TEST(PrimaryTone, Tone80KeepsTheHueAtToneEighty) {
  const std::uint32_t c = primaryTone80(0xFF3366CCu);
  const auto hct = kit::Hct::fromArgb(c);
  // The colour is rounded to 8-bit channels, so tone and hue come back close to the request and
  // not exact; hence the tolerances.
  EXPECT_NEAR(hct.tone(), 80.0, 0.5);
  EXPECT_NEAR(hct.hue(), kit::Hct::fromArgb(0xFF3366CCu).hue(), 2.0);
}

TEST_F(Preferences, AFailingPlainReadFailsTheLoadButAnimationReadsDoNot) {
  // auto_update is tolerated just like the animation key, whereas an unreadable ui_lang below ends
  // the load with the store's exception.
  store.failing = {"ui_anim_quality", "auto_update"};
  EXPECT_NO_THROW(load(sinksInto(core)));
  EXPECT_EQ(prefs.animationQuality.value(), kit::AnimationQuality::smooth);

  MemorySettings broken;
  broken.failing = {"ui_lang"};
  UiPreferences p;
  EXPECT_THROW(kit::block_on(loadUiPreferences(p, broken, sinksInto(core))), std::runtime_error);
}

}  // namespace
}  // namespace zevo::ui
