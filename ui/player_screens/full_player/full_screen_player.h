#pragma once
// The full-screen player: the playing track large, with its artwork (a
// sideways swipe skips, a held press plays at double speed), title and
// artist, the seek bar with the best moment, the transport controls and the
// player tabs. It is pushed as a translucent page over the current screen
// with a dimming scrim, and closes by its collapse button, Escape or "F",
// or by being pulled down. Main thread only.

#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class DesktopNavState;

struct FullScreenPlayerOptions {
  // The pull-down progress 0..1 (the opener's scrim follows it); owned by
  // the opener.
  std::shared_ptr<kit::ValueNotifier<double>> dragProgress;
  int initialTab = 0;
  // The shell's navigation, kept for the pushed page; none outside it.
  DesktopNavState* nav = nullptr;
};

class FullScreenPlayer : public kit::StatefulView {
 public:
  explicit FullScreenPlayer(FullScreenPlayerOptions o) : options(std::move(o)) {}
  FullScreenPlayerOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Pushes the player onto the navigator above `ctx`; nothing without one.
// The page keeps `nav` (else the navigation scope above `ctx`).
void openFullScreenPlayer(kit::BuildContext& ctx, int initialTab = 0,
                          DesktopNavState* nav = nullptr);

struct ShellSlots;
// Mounts the player on the shell's "F" key.
void installFullScreenPlayer(ShellSlots& slots);

}  // namespace zevo::ui
