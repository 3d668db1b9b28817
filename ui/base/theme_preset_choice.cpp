/*
 * Applies a chosen preset to the live preferences at once, then optionally saves it in the
 * background and passes its accent to the profile.
 */
#include "ui/base/theme_preset_choice.h"

#include "toolkit/async/task.h"

namespace zevo::ui {
namespace {

// Key and value are taken by value so that the coroutine owns them after applyThemePreset returns;
// store is a bare pointer and must outlive the write.
kit::Task<void> writeQuietly(SettingsStore* store, std::string key, std::string value) {
  try {
    co_await store->set(std::move(key), std::move(value));
  } catch (...) {
    // The notifiers already hold the choice; the next run keeps the old one.
  }
}

}  // namespace

std::function<void(std::string accent)>& profileAccentHook() {
  // Created on first use and never deleted, so the reference stays valid even during static
  // destruction.
  static auto* hook = new std::function<void(std::string)>();
  return *hook;
}

void applyThemePreset(const ThemePresetChoice& choice, const ThemePreset& preset) {
  const std::string id(preset.id);
  const std::string accent(preset.accent);
  choice.prefs->themePresetId.set(id);
  choice.prefs->accentName.set(accent);
  // Without persistence or a store, the profile accent is left alone as well.
  if (!choice.persist || choice.store == nullptr) return;
  kit::spawn(writeQuietly(choice.store, "ui_theme_preset", id));
  kit::spawn(writeQuietly(choice.store, "ui_accent", accent));
  if (choice.setProfileAccent) choice.setProfileAccent(accent);
}

}  // namespace zevo::ui
