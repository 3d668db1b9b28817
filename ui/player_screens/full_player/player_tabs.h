#pragma once
// The tabs under the full-screen player's controls: "Далее" (the next loaded
// tracks, at most 30), "Текст" (the lyrics view, mounted by
// installFullScreenPlayer) and "Похожие" (the playing track's related tracks). Each tab's
// content is fresh for every track. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// A view the lyrics tab shows in the page's bottom-right corner; empty: none.
using OverlayBuilder = std::function<kit::ViewPtr(kit::BuildContext&)>;
struct OverlaySlot {
  kit::ValueNotifier<int> revision{0};  // raised on every change
  OverlayBuilder builder;
  void set(OverlayBuilder b);
  void clear();
};

// The lyrics tab's content for a track; installFullScreenPlayer sets it.
using PlayerLyricsBuilder = std::function<kit::ViewPtr(const core::Track&, OverlaySlot&)>;
void setPlayerLyricsBuilder(PlayerLyricsBuilder builder);

struct PlayerTabsOptions {
  int initialTab = 0;              // clamped to 0 … 2
  OverlaySlot* overlay = nullptr;  // the page's; outlives the tabs
  double width = 0;                // the column's width
};
kit::ViewPtr playerTabs(PlayerTabsOptions options);

// What a tab shows in place of a list: a centred message (already
// translated) in the on-surface-variant colour, 24 px clear on every side;
// a centred spinner, 28 px clear on every side.
kit::ViewPtr playerTabMessage(std::string text);
kit::ViewPtr playerTabLoading();

}  // namespace zevo::ui
