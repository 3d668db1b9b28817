#pragma once
// The settings page's "Моя волна" and "Приватность" tabs. Each control acts
// at once through its owner (the wave service's setters, the incognito
// notifier) and the tab follows the notifiers it shows. Main thread only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/settings/settings_writers.h"

namespace zevo::ui {

class WaveService;
struct DesktopNavState;

// What the privacy tab's rows open; a row whose opener is empty stays
// dimmed.
struct PrivacyTabLinks {
  // "Друзья и заявки" over the context; a person picked there is handed on
  // by handle (the dialog has closed by then).
  std::function<void(kit::BuildContext&, std::function<void(const std::string& handle)>)>
      friendRequests;
  // "Настройки приватности": the profile's privacy dialog.
  std::function<void(kit::BuildContext&)> privacy;
};

// `wave` is the process's wave service when null.
kit::ViewPtr waveTab(SettingsWriters writers, WaveService* wave = nullptr);
// A person picked in the friends dialog opens on `nav`'s profile page.
kit::ViewPtr privacyTab(SettingsWriters writers, DesktopNavState* nav = nullptr,
                        PrivacyTabLinks links = {});

// A tab's blocks one below the other, `gap` apart, each entering with the
// shared staggered entrance by its position.
kit::Children staggeredBlocks(kit::Children blocks, double gap);

// "incognito" stored as "1" or "0" after the notifier changed.
void setIncognito(const SettingsWriters& w, bool on);

}  // namespace zevo::ui
