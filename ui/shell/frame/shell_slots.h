#pragma once
// Where other shell modules mount their views into the main shell (the
// unified search field, the status banner, the ambient layers). Each slot is
// empty until its module installs it; the shell then leaves the place empty.
// Installed once before the root view is built (start-up or a test), read on
// every shell build. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/focus.h"
#include "toolkit/ui/text_editing.h"
#include "toolkit/ui/view.h"
#include "ui/app/desktop_nav_state.h"

namespace zevo::ui {

// The shell's own search state, handed to the search module. The shell owns
// all of it for its lifetime; the search module must not keep it longer
// than the ShellSearchSlot it makes.
struct ShellSearchHandles {
  DesktopNavState* nav = nullptr;
  std::shared_ptr<kit::FocusNode> searchFocus;          // label "DesktopSearchFocus"
  std::shared_ptr<kit::TextEditingController> searchText;
  // The shell's clear action: resets the quick results, empties the text
  // and the navigation query; stays on the current tab.
  std::function<void()> clearSearch;
  // A submitted search: raises the shell's submit serial, opens the search
  // tab with the typed query.
  std::function<void()> submitSearch;
  // True while the shell writes searchText itself (its own text listener and
  // the search module's ignore that change).
  const bool* settingSearchText = nullptr;
};

// The unified search field as the shell sees it: the top bar's search area,
// the quick results floating over the page area, and the two questions the
// shell's Escape and navigation rules ask.
class ShellSearchSlot {
 public:
  virtual ~ShellSearchSlot() = default;
  // The search area of the top bar (takes the free width).
  virtual kit::ViewPtr field() = 0;
  // The quick results over the page area; null when none are shown.
  virtual kit::ViewPtr quickResults() = 0;
  virtual bool quickResultsOpen() const = 0;
  // Cancels pending lookups, closes and empties the quick results.
  virtual void resetQuickResults() = 0;
  // Whether the quick results hold suggestions or tracks (open or not).
  virtual bool hasQuickContent() const { return quickResultsOpen(); }
};

using ShellSearchFactory = std::function<std::unique_ptr<ShellSearchSlot>(ShellSearchHandles)>;

struct ShellSlots {
  ShellSearchFactory search;
  // The service status banner in its compact form, above the columns.
  std::function<kit::ViewPtr()> statusBanner;
  // The app background behind everything, fed with the playing track's
  // artwork address; returns `child` over the background.
  std::function<kit::ViewPtr(kit::ViewPtr child, std::optional<std::string> artworkUrl)> appBackground;
  // Whether the app background is showing (the scaffold is then transparent
  // and the panels translucent).
  std::function<bool()> appBackgroundActive;
  // The home header layer over the columns, on the home tab only; it takes
  // no pointer input.
  std::function<kit::ViewPtr()> homeAmbient;
  // The snow overlay over everything.
  std::function<kit::ViewPtr()> snowOverlay;
  // The profile theme's tint: its vivid flag while it has a background or
  // follows the track, none otherwise; the root view rebuilds when
  // `profileThemeChanges` notifies (it must live for the process).
  std::function<std::optional<bool>()> profileThemeTint;
  const kit::Listenable* profileThemeChanges = nullptr;
};

// The process-wide slots.
ShellSlots& shellSlots();

}  // namespace zevo::ui
