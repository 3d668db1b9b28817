#pragma once
// The root view the window shows: the app theme (rebuilt when the language,
// preset, accent or animation quality changes), the surface behind every
// screen, the window frame and the main shell. Main thread only.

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

// The window frame around a screen: the child filling the window, and over
// it the title strip (drag to move, double-click to maximise) with the
// application title.
kit::ViewPtr windowFrame(kit::ViewPtr child);

}  // namespace zevo::ui
