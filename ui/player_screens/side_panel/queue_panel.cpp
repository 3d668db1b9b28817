/*
 * Shows the player's loaded queue with a search field above it, or an empty state with a button
 * that starts the wave. Each build takes a snapshot of the player's window and gives it to a
 * lazily built list, either the plain queue or the search results. Subscriptions to the queue, the
 * current index and the playback state cause the rebuilds. Taps start detached tasks on the
 * player, and the tasks that report back hold the state weakly, so the panel may close while they
 * run.
 */
#include "ui/player_screens/side_panel/queue_panel.h"

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/side_panel/queue_model.h"
#include "ui/player_screens/side_panel/queue_row.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// What one build of the list shows; shared by the lazily built items.
struct QueueSnapshot {
  // The list's items are built later than the list itself, so they index this copy. Counts and
  // positions then stay consistent even if the player's window changes before the next build.
  std::vector<Track> loaded;
  int current = 0;
  int upcoming = 0;
  bool playing = false;
  bool wave = false;
  // Each track comes with its position in `loaded`, which is what playing it needs; its place
  // among the results differs.
  std::vector<std::pair<int, Track>> results;
};

// Ties the panel to one player at a time and keeps the search text and the wave button's progress
// between builds.
class QueuePanelState : public kit::State<QueuePanel> {
 public:
  void initState() override {
    search_ = std::make_shared<kit::TextEditingController>();
    watchController(playerController());
  }
  // The listeners capture this, so they have to end with the state.
  void dispose() override { cancelSubscriptions(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    // The installed player may have changed since the last build; the call returns at once when it
    // has not.
    watchController(playerController());
    PlayerController* c = controller_;
    if (!c) return panelMessage(translate("Очередь пуста"), 14, 600, ctx);
    // An empty window shows no search field, even if a query was typed earlier.
    if (c->loadedWindow().empty()) return emptyView(ctx);

    auto snap = std::make_shared<QueueSnapshot>();
    snap->loaded = c->loadedWindow();
    const int n = static_cast<int>(snap->loaded.size());
    // The window is known not to be empty here, so the clamped index can be used on `loaded`
    // directly. With three tracks and no index the first one counts as current, and two are
    // upcoming.
    snap->current = clampedQueueIndex(c->currentIndex(), n);
    snap->upcoming = upcomingCount(n, snap->current);
    snap->playing = c->activePlayerView().playing();
    snap->wave = c->waveMode();
    // The key is the trimmed, lower-cased query, so a query of spaces alone still shows the plain
    // queue.
    const std::string key = queueSearchKey(query_);
    ViewPtr body;
    if (key.empty()) {
      body = queueList(snap);
    } else {
      snap->results = searchLoadedQueue(snap->loaded, key);
      body = snap->results.empty() ? panelMessage(translate("Ничего не найдено"), 14, 600, ctx)
                                   : resultsList(snap);
    }
    return kit::column({searchField(ctx), kit::expanded(body)},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

 private:
  // Keeps the subscriptions on the controller seen last: the queue, the
  // index and the playback state reduced to its playing flag and index.
  void watchController(PlayerController* c) {
    // Nothing to do for the player already subscribed to, or when there was none and still is
    // none. This makes the call cheap enough for every build.
    if (c == controller_ && (c == nullptr || subscribed_)) return;
    cancelSubscriptions();
    controller_ = c;
    if (!c) return;
    subscribed_ = true;
    // Copied into the listeners below; the mounted check keeps a late event from rebuilding a view
    // that has left the tree.
    auto rebuild = [this] {
      if (mounted()) setState();
    };
    subs_.push_back(c->mediaSession().queue.listen(rebuild));
    subs_.push_back(
        c->currentIndexStream().listen([rebuild](const std::optional<int>&) { rebuild(); }));
    // The baseline is read before listening, so the first state event rebuilds only if one of
    // these two values really changed.
    const MediaSessionState& s = c->mediaSession().state.value();
    lastPlaying_ = s.playing;
    lastIndex_ = s.queueIndex;
    // The playback state can change in fields the list does not draw, so events that leave both
    // values as they were are ignored.
    subs_.push_back(c->mediaSession().state.listen([this, c, rebuild] {
      const MediaSessionState& now = c->mediaSession().state.value();
      if (now.playing == lastPlaying_ && now.queueIndex == lastIndex_) return;
      lastPlaying_ = now.playing;
      lastIndex_ = now.queueIndex;
      rebuild();
    }));
  }
  // Also clears the flag, without which watchController would take the same player as still
  // subscribed and not listen again.
  void cancelSubscriptions() {
    for (auto& s : subs_) s.cancel();
    subs_.clear();
    subscribed_ = false;
  }

  ViewPtr emptyView(kit::BuildContext& ctx) {
    const PanelColors p = panelColorsOf(ctx);
    kit::TextStyle t;
    t.size = 14;
    t.weight = 600;
    t.color = p.onSurface;
    kit::TextStyle label;
    label.size = 14;
    label.weight = 600;
    // While the wave is starting, the button keeps its place but is drawn dimmed, with a spinner
    // in place of the play icon.
    label.color = startingWave_ ? p.onSurface.withOpacity(0.38) : p.onPrimary;
    ViewPtr glyph =
        startingWave_ ? kit::sizedBox(16, 16, spinner(label.color, 2))
                      : kit::icon("play_arrow", {.size = 18, .color = label.color, .filled = true});
    kit::BoxDecoration fill;
    fill.color = startingWave_ ? p.onSurface.withOpacity(0.12) : p.primary;
    fill.borderRadius = kit::BorderRadius::circular(20);
    ViewPtr button = kit::decorated(
        fill, kit::padding(kit::EdgeInsets::only(16, 10, 24, 10),
                           kit::row({glyph, kit::sizedBox(8, std::nullopt),
                                     kit::text(translate("Моя волна"), label)},
                                    {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                     .mainAxisSize = kit::MainAxisSize::min})));
    // No press handler is attached during the start, so a second tap does nothing.
    if (!startingWave_) button = pressable([this] { startMyWave(); }, button);
    return kit::center(kit::padding(
        24, kit::column({kit::icon("queue_music", {.size = 42, .color = p.outline}),
                         kit::sizedBox(std::nullopt, 12), kit::text(translate("Очередь пуста"), t),
                         kit::sizedBox(std::nullopt, 16), button},
                        {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                         .mainAxisSize = kit::MainAxisSize::min})));
  }

  ViewPtr searchField(kit::BuildContext& ctx) {
    const PanelColors p = panelColorsOf(ctx);
    kit::TextStyle style;
    style.size = 13;
    style.color = p.onSurface;
    kit::TextStyle hint = style;
    hint.color = p.onSurfaceVariant.withOpacity(0.72);
    kit::Children cells{kit::icon("search", {.size = 17, .color = p.onSurfaceVariant}),
                        kit::sizedBox(8, std::nullopt),
                        kit::expanded(kit::textField({.controller = search_,
                                                      .style = style,
                                                      .hint = translate("Поиск по трекам…"),
                                                      .hintStyle = hint,
                                                      .caretColor = p.primary,
                                                      .onChanged = [this](const std::string& text) {
                                                        // The raw text is kept and the rebuild derives the
                                                        // search key from it.
                                                        if (mounted())
                                                          setState([&] { query_ = text; });
                                                      }}))};
    // Tests the raw text and not the key, so spaces can be cleared as well.
    if (!query_.empty()) {
      cells.push_back(pressable(
          [this] {
            // The field and query_ are separate copies of the text. Both are emptied here, so the
            // result does not depend on setText reporting a change through onChanged.
            search_->setText("");
            if (mounted()) setState([&] { query_.clear(); });
          },
          kit::icon("close", {.size = 16, .color = p.onSurfaceVariant})));
    }
    kit::BoxDecoration box;
    // Over a visible app background the box is a faint white layer that lets it show through;
    // otherwise it is a solid surface.
    box.color = p.backgroundActive ? kit::kWhite.withOpacity(0.08) : p.surfaceContainerHigh;
    box.borderRadius = kit::BorderRadius::circular(18);
    return kit::padding(
        kit::EdgeInsets::only(8, 4, 8, 8),
        kit::sizedBox(
            std::nullopt, 36,
            kit::decorated(box, kit::padding(kit::EdgeInsets::symmetric(12, 0),
                                             kit::row(std::move(cells),
                                                      {.crossAxisAlignment =
                                                           kit::CrossAxisAlignment::center})))));
  }

  // Builds one track row for both lists. The index is the track's position in the loaded window,
  // not its row in the list, because a tap passes it to the player as the jump target.
  ViewPtr rowFor(const Track& t, int index, bool current, bool playing) {
    QueueRowOptions o;
    o.track = t;
    o.isCurrent = current;
    o.playing = current && playing;
    o.onTap = [this, index] { play(index); };
    DesktopNavState* nav = view().options.nav;
    // The title opens the album just on the current row, and only when the track has an album to
    // open. Elsewhere no title handler is set.
    if (current && canOpenTrackAlbum(t)) o.onTitleTap = [nav, t] { openTrackAlbum(nav, t); };
    o.onArtistTap = [this, t] {
      if (mounted()) openArtistOf(context(), t);
    };
    // Keyed by queue position, so a track that is queued twice gives two distinct rows.
    return kit::keyed(kit::Key("q" + std::to_string(index)), kit::center(queueRow(std::move(o))));
  }

  // Item 0 is the caption, 1 the current track, 2 the header of what follows, and from 3 on come
  // the upcoming tracks or the end text. Every item has the same extent, so captions and rows
  // share one height.
  ViewPtr queueList(std::shared_ptr<QueueSnapshot> snap) {
    const int count = queueListItemCount(snap->upcoming);
    return kit::padding(
        kit::EdgeInsets::symmetric(8, 0),
        kit::listView(
            count, kQueueItemExtent, [this, snap](kit::BuildContext& ctx, int i) -> ViewPtr {
              if (i == 0)
                return kit::align(kit::Alignment::bottomLeft(),
                                  sectionCaption(translate("Сейчас играет")));
              if (i == 1)
                return rowFor(snap->loaded[snap->current], snap->current, true, snap->playing);
              if (i == 2) return nextHeader(ctx, snap->upcoming > 0);
              // With nothing upcoming the count is 4, so this is item 3. It must be handled before
              // the index below is computed, which would point past the end of the window.
              if (snap->upcoming == 0) {
                const PanelColors p = panelColorsOf(ctx);
                kit::TextStyle s;
                s.size = 13;
                s.color = p.onSurfaceVariant;
                return kit::align(
                    kit::Alignment::centerLeft(),
                    kit::padding(kit::EdgeInsets::symmetric(10, 0),
                                 kit::text(translate(snap->wave ? "Дальше — Моя волна"
                                                                : "Очередь закончилась"),
                                           s)));
              }
              // Item 3 is the track right after the current one: with current = 4 it gives 5. The
              // last item, upcoming + 2, gives current + upcoming, the window's last position.
              const int at = snap->current + i - 2;
              return rowFor(snap->loaded[at], at, false, false);
            }));
  }

  ViewPtr resultsList(std::shared_ptr<QueueSnapshot> snap) {
    // One more than the matches, for the caption with their count.
    const int count = static_cast<int>(snap->results.size()) + 1;
    return kit::padding(
        kit::EdgeInsets::symmetric(8, 0),
        kit::listView(count, kQueueItemExtent, [this, snap](kit::BuildContext&, int i) -> ViewPtr {
          if (i == 0)
            return kit::align(kit::Alignment::bottomLeft(),
                              sectionCaption(translate("Результаты") + " (" +
                                             std::to_string(snap->results.size()) + ")"));
          // Item 1 is the first match, hence the shift by one. `at` is the position in the full
          // window, so the current track is recognised and a tap plays the right one.
          const auto& [at, t] = snap->results[std::size_t(i - 1)];
          return rowFor(t, at, at == snap->current, snap->playing);
        }));
  }

  ViewPtr nextHeader(kit::BuildContext& ctx, bool withClear) {
    const PanelColors p = panelColorsOf(ctx);
    const kit::TextStyle s = captionStyle(ctx);
    kit::Children cells{kit::expanded(kit::text(upperCased(translate("Далее")), s,
                                                {.maxLines = 1, .softWrap = false})),
                        shuffleToggle()};
    // The clear button appears only when there are tracks after the current one.
    if (withClear) {
      kit::TextStyle label;
      label.size = 12;
      label.weight = 600;
      label.color = p.primary;
      cells.push_back(kit::sizedBox(2, std::nullopt));
      cells.push_back(pressable(
          [this] { clearUpcoming(); },
          kit::padding(
              kit::EdgeInsets::symmetric(8, 6),
              kit::row({kit::icon("delete_sweep", {.size = 16, .color = p.primary}),
                        kit::sizedBox(4, std::nullopt), kit::text(translate("Очистить"), label)},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                        .mainAxisSize = kit::MainAxisSize::min}))));
    }
    return kit::padding(
        kit::EdgeInsets::only(10, 8, 0, 0),
        kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  }

  // Listens to the shuffle value itself, because watchController does not subscribe to it; a
  // change there redraws this button on its own.
  ViewPtr shuffleToggle() {
    PlayerController* c = controller_;
    return kit::listenableBuilder(c->shuffle, [c](kit::BuildContext& ctx) -> ViewPtr {
      const PanelColors p = panelColorsOf(ctx);
      const bool on = c->shuffle.value();
      kit::BoxDecoration d;
      d.color = on ? p.secondaryContainer : kit::kTransparent;
      d.shape = kit::BoxShape::circle;
      return kit::tooltip(
          translate("Вперемешку"),
          pressable(
              [c] { kit::spawn(quietly(c->toggleShuffle())); },
              kit::sizedBox(32, 32,
                            kit::decorated(d, kit::center(kit::icon(
                                                  "shuffle", {.size = 16,
                                                              .color = on ? p.onSecondaryContainer
                                                                          : p.primary}))))));
    });
  }

  // Runs as a detached task, so the tap returns before the jump has finished.
  void play(int index) {
    if (PlayerController* c = controller_) kit::spawn(quietly(playQueueItemRoomAware(*c, index)));
  }

  // In a listening room the order is shared, so the request ends in a notice and the queue stays
  // as it is.
  void clearUpcoming() {
    if (inListeningRoom()) {
      if (mounted()) showAppSnackBar(context(), translate("В общей комнате порядок общий"));
      return;
    }
    if (PlayerController* c = controller_)
      kit::spawn(clearThenRebuild(weakThis<QueuePanelState>(), c));
  }
  // Static and given a weak pointer, so the coroutine does not depend on the panel being alive
  // when the removal ends. The controller is a plain pointer and must outlive the task.
  static kit::Task<void> clearThenRebuild(std::weak_ptr<QueuePanelState> weak,
                                          PlayerController* c) {
    try {
      // The predicate accepts every track, so nothing upcoming is spared.
      auto everyTrack = [](const Track&) { return true; };
      co_await c->removeUpcoming(std::move(everyTrack));
    } catch (...) {
    }
    // Reached after a failure too, since the exception is swallowed above; the list then shows
    // whatever the player really holds.
    if (auto s = weak.lock(); s && s->mounted()) s->setState();
  }

  // The flag is set before the task starts. Were it set afterwards, a task that finished at once
  // would clear it too early and leave the button dimmed for good.
  void startMyWave() {
    if (startingWave_) return;
    setState([&] { startingWave_ = true; });
    kit::spawn(runWave(weakThis<QueuePanelState>(), view().options.startWave));
  }
  // The start function is taken by value, so the coroutine owns its copy and can finish after the
  // panel and its options are gone.
  static kit::Task<void> runWave(std::weak_ptr<QueuePanelState> weak,
                                 std::function<kit::Task<bool>()> start) {
    try {
      // A start function from the options takes precedence over the shared wave builder. Its bool
      // result is not used.
      if (start) {
        co_await start();
      } else {
        co_await waveBuilder().startWave();
      }
    } catch (...) {
    }
    // Runs on success and on failure alike, so the button becomes usable again if the queue is
    // still empty.
    if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->startingWave_ = false; });
  }

  // The text as typed; trimming and lower-casing happen in build.
  std::string query_;
  std::shared_ptr<kit::TextEditingController> search_;
  bool startingWave_ = false;
  PlayerController* controller_ = nullptr;
  // True while subs_ holds the listeners of controller_.
  bool subscribed_ = false;
  // The playing flag and index last seen in the playback state, kept to tell relevant events from
  // the rest.
  bool lastPlaying_ = false;
  std::optional<int> lastIndex_;
  std::vector<kit::Subscription> subs_;
};

}  // namespace

std::unique_ptr<kit::StateBase> QueuePanel::createState() const {
  return std::make_unique<QueuePanelState>();
}

ViewPtr queuePanel(QueuePanelOptions options) {
  return std::make_shared<QueuePanel>(std::move(options));
}

}  // namespace zevo::ui
