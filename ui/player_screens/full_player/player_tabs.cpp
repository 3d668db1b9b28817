/*
 * Shows the player's three tabs (next tracks, lyrics, related tracks) under a segmented choice,
 * and implements the corner slot the lyrics tab draws into. `PlayerTabsState` rebuilds when the
 * current item or the queue changes and picks the content by tab and track. Contents are keyed by
 * track, so a new track starts its tab afresh. The slot belongs to the page and outlives a tab's
 * content, so it is emptied on leaving the lyrics tab or when no track is left.
 */
#include "ui/player_screens/full_player/player_tabs.h"

#include <chrono>
#include <optional>
#include <vector>

#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/full_player/full_player_rules.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/side_panel/queue_row.h"
#include "ui/player_screens/side_panel/similar_panel.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

// Created on first use, whatever the order of static initialisation, and not destroyed at exit. It
// holds an empty function until `setPlayerLyricsBuilder` is called, and callers test for that.
PlayerLyricsBuilder& lyricsBuilder() {
  static PlayerLyricsBuilder* b = new PlayerLyricsBuilder();
  return *b;
}

// The next loaded tracks, rebuilt on every queue change.
class UpNextTab : public kit::StatefulView {
 public:
  explicit UpNextTab(double w) : width(w) {}
  double width;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class UpNextTabState : public kit::State<UpNextTab> {
 public:
  void initState() override {
    if (PlayerController* c = playerController())
      sub_ = c->mediaSession().queue.listen([this] {
        if (mounted()) setState();
      });
  }
  void dispose() override { sub_.cancel(); }
  ViewPtr build(kit::BuildContext& ctx) override {
    PlayerController* c = playerController();
    if (!c) return playerTabMessage(translate("Очередь закончилась"));
    const auto& loaded = c->loadedWindow();
    // With no current index the slice is computed as if the first loaded track were playing.
    const int current = c->currentIndex().value_or(0);
    const UpNextSlice slice = upNextSlice(int(loaded.size()), current);
    if (slice.count == 0) return playerTabMessage(translate("Очередь закончилась"));
    TrackListOptions o;
    o.tracks = std::vector<core::Track>(loaded.begin() + slice.first,
                                        loaded.begin() + slice.first + slice.count);
    // Rows count from the start of the slice, while the queue call takes an index in the loaded
    // window. With `first` at 5, a tap on row 2 plays item 7. A queue change rebuilds the list and
    // captures a new `first`.
    o.onTap = [c, first = slice.first](int i) {
      kit::spawn(quietly(playQueueItemRoomAware(*c, first + i)));
    };
    o.viewWidth = view().width;
    return trackListView(o, trackListPalette(themeContextOf(ctx)));
  }

 private:
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> UpNextTab::createState() const {
  return std::make_unique<UpNextTabState>();
}

// The related tracks of one track: asked once; a failure offers a retry.
class SimilarTab : public kit::StatefulView {
 public:
  SimilarTab(core::Track t, double w) : track(std::move(t)), width(w) {}
  core::Track track;
  double width;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The two fields encode the outcome: no tracks and no failure means still loading, `failed_`
// offers the retry, and a present list, even an empty one, is an answer.
class SimilarTabState : public kit::State<SimilarTab> {
 public:
  void initState() override { ask(); }
  ViewPtr build(kit::BuildContext& ctx) override {
    if (!tracks_ && !failed_) return playerTabLoading();
    if (failed_) return relatedFailure(ctx, [this] { ask(); });
    if (tracks_->empty()) return playerTabMessage(translate("Похожих не нашлось"));
    TrackListOptions o;
    o.tracks = *tracks_;
    o.viewWidth = view().width;
    return trackListView(o, trackListPalette(themeContextOf(ctx)));
  }

 private:
  // Forgets the earlier outcome so that a retry goes back to the loading view, then starts the
  // request. On the first call the fields already hold these values.
  void ask() {
    if (mounted())
      setState([&] {
        failed_ = false;
        tracks_.reset();
      });
    kit::spawn(load(weakThis<SimilarTabState>(), view().track));
  }
  // Static, with a weak pointer and its own copy of the track, so a pending request does not keep
  // a closed tab alive. If the state is gone or unmounted when the answer comes, the answer is
  // dropped.
  static kit::Task<void> load(std::weak_ptr<SimilarTabState> weak, core::Track t) {
    std::optional<std::vector<core::Track>> answer;
    // An exception leaves `answer` without a value, and that is what marks the failure below.
    try {
      answer = co_await fetchRelatedTracks(t);
    } catch (...) {
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      // Tests whether there is an answer, not whether it has tracks: an empty list is a success
      // and leads to the "nothing similar" message instead of a retry.
      s->failed_ = !answer;
      s->tracks_ = std::move(answer);
    });
  }
  std::optional<std::vector<core::Track>> tracks_;
  bool failed_ = false;
};

std::unique_ptr<kit::StateBase> SimilarTab::createState() const {
  return std::make_unique<SimilarTabState>();
}

class PlayerTabsView : public kit::StatefulView {
 public:
  explicit PlayerTabsView(PlayerTabsOptions o) : options(o) {}
  PlayerTabsOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds the selected tab: 0 next tracks, 1 lyrics, 2 related tracks. The choice survives track
// changes, as these replace the content and leave `tab_` alone.
class PlayerTabsState : public kit::State<PlayerTabsView> {
 public:
  void initState() override {
    tab_ = clampedPlayerTab(view().options.initialTab);
    // The queue too: emptying it loses the current track without a new item.
    if (PlayerController* c = playerController()) {
      auto rebuild = [this] {
        if (mounted()) setState();
      };
      subs_.push_back(c->mediaSession().item.listen(rebuild));
      subs_.push_back(c->mediaSession().queue.listen(rebuild));
    }
  }
  void didUpdateView(const PlayerTabsView& old) override {
    // Only a changed initial tab moves the selection. A parent that rebuilds with the same value
    // must not undo the user's own choice.
    if (old.options.initialTab == view().options.initialTab) return;
    tab_ = clampedPlayerTab(view().options.initialTab);
    if (tab_ != 1) emptyOverlay();
  }
  void dispose() override {
    for (auto& sub : subs_) sub.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ControlPalette cp = controlPalette(themeContextOf(ctx));
    std::vector<SegmentOption> options{{std::nullopt, translate("Далее")},
                                       {std::nullopt, translate("Текст")},
                                       {std::nullopt, translate("Похожие")}};
    ViewPtr choice = segmentedChoice(
        cp, std::move(options), tab_, [this](int i) { select(i); }, false, view().options.width);
    PlayerController* c = playerController();
    const std::optional<core::Track> t = c ? c->currentTrack() : std::nullopt;
    ViewPtr content;
    if (!t) {
      // Runs on each build without a track, which costs nothing once the slot is empty, since
      // `clear` then returns early.
      emptyOverlay();
      content = kit::sizedBox(0, 0);
    } else if (tab_ == 0) {
      // The letter keeps the tabs apart and the address keeps the tracks apart, so the switcher
      // sees new content when either changes: for address "a", "qa" becomes "sa" on moving to the
      // related tracks.
      content =
          kit::keyed(kit::Key("q" + t->url), std::make_shared<UpNextTab>(view().options.width));
    } else if (tab_ == 1) {
      // Lyrics need both an installed builder and a slot for their bar. Without either the content
      // is an empty box, which can happen when the initial tab is 1, as that path skips the check
      // in `select`.
      const auto& make = lyricsBuilder();
      content = kit::keyed(kit::Key("l" + t->url), make && view().options.overlay
                                                       ? make(*t, *view().options.overlay)
                                                       : kit::sizedBox(0, 0));
    } else {
      // `SimilarTab` asks for its tracks in `initState`, so without the address in the key a new
      // track would go on showing the previous one's list.
      content = kit::keyed(kit::Key("s" + t->url),
                           std::make_shared<SimilarTab>(*t, view().options.width));
    }
    return kit::column({choice, kit::sizedBox(std::nullopt, 14),
                        kit::animatedSwitcher(content, {.duration = 240ms})},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

  int tab() const { return tab_; }

 private:
  void select(int i) {
    if (i == tab_) return;
    if (i == 1 && !lyricsBuilder()) return;  // the lyrics view is not mounted yet
    // Takes the lyrics bar out of the corner before the switch, or it would stay there over
    // another tab.
    if (i != 1) emptyOverlay();
    setState([&] { tab_ = i; });
  }
  void emptyOverlay() {
    if (OverlaySlot* s = view().options.overlay) s->clear();
  }
  int tab_ = 0;
  std::vector<kit::Subscription> subs_;
};

std::unique_ptr<kit::StateBase> PlayerTabsView::createState() const {
  return std::make_unique<PlayerTabsState>();
}

}  // namespace

// Raises the revision even if the same builder is set again, because holders recognise their own
// content by the number. If the lyrics bar noted 4 after its `set`, any later change makes it 5
// and the bar knows the slot is no longer its own. The builder is stored first, so whoever reacts
// to the revision finds the new one.
void OverlaySlot::set(OverlayBuilder b) {
  builder = std::move(b);
  revision.set(revision.value() + 1);
}

void OverlaySlot::clear() {
  // Clearing an empty slot leaves the revision alone and so notifies nobody.
  if (!builder) return;
  builder = nullptr;
  revision.set(revision.value() + 1);
}

// Nothing is notified here: tabs already on screen use the new builder from their next build.
void setPlayerLyricsBuilder(PlayerLyricsBuilder builder) {
  lyricsBuilder() = std::move(builder);
}

ViewPtr playerTabMessage(std::string text) {
  // The colour is looked up when the message is built, so callers need no context to create one.
  return kit::builder([text = std::move(text)](kit::BuildContext& ctx) {
    kit::TextStyle s;
    s.size = 14;
    s.color = panelColorsOf(ctx).onSurfaceVariant;
    return kit::padding(24, kit::center(kit::text(text, s, {.align = kit::TextAlign::center})));
  });
}

ViewPtr playerTabLoading() {
  return kit::builder([](kit::BuildContext& ctx) {
    return kit::padding(
        28, kit::center(kit::sizedBox(24, 24, spinner(panelColorsOf(ctx).primary, 2.2))));
  });
}

ViewPtr playerTabs(PlayerTabsOptions options) {
  return std::make_shared<PlayerTabsView>(options);
}

}  // namespace zevo::ui
