#pragma once
// The settings page's "Моя волна" and "Приватность" tabs. Each control acts
// at once through its owner (the wave service's setters, the incognito
// notifier) and the tab follows the notifiers it shows. Main thread only.

#include <functional>

#include "toolkit/ui/widgets/view.h"
#include "ui/settings/settings_writers.h"

namespace zevo::ui {

class WaveService;

// `wave` is the process's wave service when null.
kit::ViewPtr waveTab(SettingsWriters writers, WaveService* wave = nullptr);
kit::ViewPtr privacyTab(SettingsWriters writers);

// "incognito" stored as "1" or "0" after the notifier changed.
void setIncognito(const SettingsWriters& w, bool on);

}  // namespace zevo::ui
