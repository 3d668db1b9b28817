/*
 * Applies a theme preset and checks three effects: the preference notifiers, the stored keys and
 * the profile accent callback. The notifiers hold the choice for the running program, while the
 * writes run on the GLib main context, so the tests drain it before looking at the store.
 */
#include "ui/base/theme_preset_choice.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

namespace zevo::ui {
namespace {

// Runs whatever is ready without blocking and stops when an iteration dispatches nothing.
void drainMainContext() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(ThemePresetChoice, SetsTheNotifiersAndStartsTheWrites) {
  UiPreferences prefs;
  MemorySettings store;
  std::vector<std::string> profileAccents;
  const ThemePreset* mono = findThemePreset("amoled_mono");
  ASSERT_NE(mono, nullptr);
  applyThemePreset({&prefs, &store, true, [&](std::string a) { profileAccents.push_back(a); }}, *mono);
  drainMainContext();
  EXPECT_EQ(prefs.themePresetId.value(), "amoled_mono");
  EXPECT_EQ(prefs.accentName.value(), std::string(mono->accent));
  EXPECT_EQ(store.values["ui_theme_preset"], "amoled_mono");
  EXPECT_EQ(store.values["ui_accent"], std::string(mono->accent));
  EXPECT_EQ(profileAccents, std::vector<std::string>{std::string(mono->accent)});
}

TEST(ThemePresetChoice, WithoutPersistOnlyTheNotifiersChange) {
  UiPreferences prefs;
  MemorySettings store;
  bool profileTouched = false;
  // The third field turns persistence off, which stops the profile callback as well as the store
  // writes.
  applyThemePreset({&prefs, &store, false, [&](std::string) { profileTouched = true; }},
                   *findThemePreset("amoled_mono"));
  drainMainContext();
  EXPECT_EQ(prefs.themePresetId.value(), "amoled_mono");
  EXPECT_TRUE(store.values.empty());
  EXPECT_FALSE(profileTouched);
}

TEST(ThemePresetChoice, AFailedWriteKeepsTheChoiceForTheRun) {
  UiPreferences prefs;
  MemorySettings store;
  store.values["ui_theme_preset"] = "obsidian_violet";
  // Only the preset key fails, so the store keeps the old preset beside the new accent while the
  // notifier shows the new choice. The profile callback is empty here and must be tolerated.
  store.failing = {"ui_theme_preset"};
  const ThemePreset* mono = findThemePreset("amoled_mono");
  applyThemePreset({&prefs, &store, true, {}}, *mono);
  drainMainContext();
  EXPECT_EQ(prefs.themePresetId.value(), "amoled_mono");
  EXPECT_EQ(store.values["ui_theme_preset"], "obsidian_violet");
  // The other write is not held back by the failed one.
  EXPECT_EQ(store.values["ui_accent"], std::string(mono->accent));
}

}  // namespace
}  // namespace zevo::ui
