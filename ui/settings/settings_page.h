#pragma once
// The settings screen of the main window: the title, the tab bar and the
// shown tab's sections. Every control acts at once through the settings
// writers and shows the current notifier value. Main thread only.

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/settings/settings_writers.h"
#include "ui/settings/storage_tab.h"

namespace zevo::ui {

struct ShellSlots;
class PlayerController;

// The tabs, in the tab bar's order (the index DesktopNavState remembers).
enum class SettingsTab { interface, wave, playback, privacy, storage };
inline constexpr int kSettingsTabCount = 5;
// Whether the tab has contents yet; the others are shown dimmed and do not
// react.
bool settingsTabBuilt(int tab);

// The sleep timer row's line: "Через треков: n", "Через m мин" (whole
// minutes left plus one) or "Выключен"; translated.
std::string sleepTimerSummary(const PlayerController* controller);

// `nav` outlives the page; its settingsSection is the tab shown first
// (clamped to 0..4) and follows the tab bar.
// `storage` serves the storage tab.
kit::ViewPtr settingsPage(DesktopNavState* nav, SettingsWriters writers, StorageCalls storage = {});

// The settings tab's page slot, built when the tab opens, and the home
// header's glow over the window.
void installSettingsPage(ShellSlots& slots);

}  // namespace zevo::ui
