#pragma once
// The compact player bar at the foot of the pages that open over the main
// window: the playing track's artwork, title (a marquee) and artist, a thin
// progress line along its top edge that seeks when pressed or dragged (a
// time bubble follows the finger), the round play/pause button and "next".
// A tap opens the full-screen player, a long press the track menu, a
// sideways swipe skips. Nothing at all while nothing is loaded. Main thread
// only.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr compactPlayerBar();

// The progress line alone (a 16 px strip that takes every press in it).
kit::ViewPtr compactPlayerBarProgress();

}  // namespace zevo::ui
