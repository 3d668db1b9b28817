#include "ui/player_screens/full_player/lyrics_tab.h"

#include <memory>

#include "ui/lyrics/lyrics_player_view.h"
#include "ui/player_screens/full_player/player_tabs.h"

namespace zevo::ui {
namespace {

// The full player's corner slot as the view's bar slot. The view asks
// whether the slot still holds its own bar: that is so while nothing was
// set in the slot since (its revision is unchanged).
class OverlayLyricsBar final : public LyricsBarSlot {
 public:
  explicit OverlayLyricsBar(OverlaySlot& slot) : slot_(slot) {}
  void set(Builder builder) override {
    mine_ = builder;
    if (builder)
      slot_.set([builder](kit::BuildContext& ctx) { return (*builder)(ctx); });
    else
      slot_.clear();
    revision_ = slot_.revision.value();
  }
  Builder current() const override { return slot_.revision.value() == revision_ ? mine_ : nullptr; }

 private:
  OverlaySlot& slot_;
  Builder mine_;
  int revision_ = -1;
};

// The lyrics tab's content: the view with its bar slot, which lives as
// long as the view (children go before their parent's state).
class PlayerLyricsTab : public kit::StatefulView {
 public:
  PlayerLyricsTab(core::Track t, OverlaySlot& s) : track(std::move(t)), slot(&s) {}
  core::Track track;
  OverlaySlot* slot;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class PlayerLyricsTabState : public kit::State<PlayerLyricsTab> {
 public:
  kit::ViewPtr build(kit::BuildContext&) override {
    if (!bar_ || barFor_ != view().slot) {
      bar_ = std::make_unique<OverlayLyricsBar>(*view().slot);
      barFor_ = view().slot;
    }
    return playerLyricsView(view().track, bar_.get());
  }

 private:
  std::unique_ptr<OverlayLyricsBar> bar_;
  OverlaySlot* barFor_ = nullptr;
};

std::unique_ptr<kit::StateBase> PlayerLyricsTab::createState() const {
  return std::make_unique<PlayerLyricsTabState>();
}

}  // namespace

kit::ViewPtr playerLyricsTab(const core::Track& track, OverlaySlot& slot) {
  return std::make_shared<PlayerLyricsTab>(track, slot);
}

}  // namespace zevo::ui
