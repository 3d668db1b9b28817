#pragma once
// The main window's content once past sign-in: inside the window frame and
// the interface zoom, the sidebar, the centre column (top bar with the
// unified search slot above the current page) and the side panel, with the
// status banner slot on top, the player bar at the bottom and the ambient
// layer slots. It owns the desktop navigation state and the search field's
// text and focus, and answers the keyboard (shell_keys.h). Main thread only.

#include <memory>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {

class SettingsStore;

class MainShell : public kit::StatefulView {
 public:
  // The navigation preferences are read and written through `settings`,
  // which must outlive the shell.
  explicit MainShell(SettingsStore& store) : settings(&store) {}
  SettingsStore* settings;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The navigation state of the mounted shell, or null while none is mounted
// (deep links and notification taps open pages through it).
DesktopNavState* mountedShellNav();

}  // namespace zevo::ui
