#pragma once
// Choosing one of the built-in theme presets: the notifiers change at once
// (the root view rebuilds the app theme from them) and, when the choice is to
// last, the preference writes and the profile accent start without being
// waited for. Main thread only.
#include <functional>
#include <string>

#include "ui/base/settings_store.h"
#include "ui/base/theme/theme_preset.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {

struct ThemePresetChoice {
  UiPreferences* prefs = nullptr;
  SettingsStore* store = nullptr;
  // Off in tests that must not write preferences.
  bool persist = true;
  // Gives the profile theme the preset's accent; empty while no profile
  // subsystem is installed.
  std::function<void(std::string accent)> setProfileAccent;
};

// What a new accent does to the profile theme, which the profile subsystem
// installs (the published theme carries the accent); empty until then.
std::function<void(std::string accent)>& profileAccentHook();

// Never fails: a failed write leaves the new choice for this run and the
// stored one for the next.
void applyThemePreset(const ThemePresetChoice& choice, const ThemePreset& preset);

}  // namespace zevo::ui
