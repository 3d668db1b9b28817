#pragma once
// The root view the window shows: the app theme (rebuilt when the language,
// preset, accent or animation quality changes), the surface behind every
// screen, and the main shell inside the window frame. Main thread only.

#include <memory>

#include "toolkit/ui/view.h"

namespace zevo::ui {

class SettingsStore;
struct UiPreferences;

class RootApp : public kit::StatefulView {
 public:
  // Both must outlive the view; the real program passes uiPreferences() and
  // nativeSettings().
  RootApp(UiPreferences& preferences, SettingsStore& store) : prefs(&preferences), settings(&store) {}
  UiPreferences* prefs;
  SettingsStore* settings;
  std::unique_ptr<kit::StateBase> createState() const override;
};

}  // namespace zevo::ui
