#pragma once
// PlayerLyricsView: the "Текст" tab of the full player's tabs. The lyrics of
// the player's current track inside the scroll view the tabs provide
// (synced lines that light up and seek on a tap, plain text, or a message);
// its offset and tempo chips and options button are published as a builder
// into the slot the page gives, which shows it over its bottom right corner
// while the tab is open. Hosts make it with playerLyricsView.

#include <functional>
#include <memory>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Where the view publishes its options bar; the page shows `current()`.
class LyricsBarSlot {
 public:
  using Builder = std::shared_ptr<const std::function<kit::ViewPtr(kit::BuildContext&)>>;
  virtual ~LyricsBarSlot() = default;
  // Null clears.
  virtual void set(Builder builder) = 0;
  virtual Builder current() const = 0;
};

// A slot that is a notifier (pages and tests).
class LyricsBarNotifier : public LyricsBarSlot, public kit::ChangeNotifier {
 public:
  void set(Builder builder) override;
  Builder current() const override { return builder_; }

 private:
  Builder builder_;
};

class PlayerLyricsView : public kit::StatefulView {
 public:
  PlayerLyricsView(core::Track t, LyricsBarSlot* bar) : track(std::move(t)), optionsBar(bar) {}
  core::Track track;
  LyricsBarSlot* optionsBar;  // the page's; outlives the view; may be null
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr playerLyricsView(const core::Track& track, LyricsBarSlot* optionsBar);

inline constexpr double kPlayerLyricsLead = 0.2;

}  // namespace zevo::ui
