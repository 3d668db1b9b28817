#pragma once
// ScrollFadeHeader: the hero's 80 px wave band. It measures where it sits
// in the shell's content area and publishes that rectangle (22 px wider on
// each side, fading out over the first 90 px of scrolling) for the window's
// backdrop layer (the shell's home ambient slot); until a measurement
// succeeds, or while no such layer is mounted, it draws the wave in place.
// Main thread only.

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct ScrollFadeHeaderArgs {
  bool active = false;  // something plays
  bool full = false;    // the wave plays
  const kit::ValueNotifier<bool>* inView = nullptr;
  const kit::ValueNotifier<double>* offset = nullptr;
};

kit::ViewPtr scrollFadeHeader(ScrollFadeHeaderArgs args);

}  // namespace zevo::ui
