#pragma once
// The root view the window shows: the app theme (rebuilt when the language,
// preset, accent, profile tint or animation quality changes), the text
// scale clamp, the root navigator with the main shell as its home, and the
// navigator port that deep links open pages through. Main thread only.

#include <memory>

#include "toolkit/ui/widgets/view.h"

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

// Installs the shell modules' views into the shell's slots (the unified
// search field, the ambient layers and the status banner); the program calls it once before
// the root view is built.
void installShellModules();

// The largest text scale for a window `width` logical pixels wide: 1.18,
// 1.12 below 345 and 1.04 below 310; the scale is kept within 0.85 and that.
double clampedTextScale(double scale, double width);

}  // namespace zevo::ui
