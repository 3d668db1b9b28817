#pragma once
// The full player's "Текст" tab: PlayerLyricsView publishing its options
// bar into the page's corner slot. installFullScreenPlayer mounts it.

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct OverlaySlot;
kit::ViewPtr playerLyricsTab(const core::Track& track, OverlaySlot& slot);

}  // namespace zevo::ui
