/*
 * Shows the listened tracks grouped by day and filtered by the search text, and lets them be
 * played, selected and cleared. HistoryState keeps the full list and derives the visible one in
 * each build, so a new query needs a rebuild but no load. Loads start when the page is created and
 * when the stats revision changes; a successful one is also kept in lastLoadedHistory, from which
 * the next page starts. Loading, clearing, playing and notices go through HistoryDeps, where load
 * and clear must be set and play, notice and confirmClear may be empty.
 */
#include "ui/stats/history_page.h"

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/stats_formats.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"
#include "ui/stats/stats_views.h"

namespace zevo::ui {
using i18n::translate;
using kit::ViewPtr;

// Title and artist are searched separately, so a query that spans both finds nothing. A blank
// query keeps the whole list, and the order of the entries is preserved, which historyGroups
// relies on.
std::vector<ListenedTrack> visibleHistory(const std::vector<ListenedTrack>& entries,
                                          const std::string& query) {
  const std::string q = loweredStatsText(trimmedStatsText(query));
  if (q.empty()) return entries;
  std::vector<ListenedTrack> out;
  for (const auto& e : entries)
    if (loweredStatsText(e.track.title).find(q) != std::string::npos ||
        loweredStatsText(e.track.artist).find(q) != std::string::npos)
      out.push_back(e);
  return out;
}

// Joins neighbours with the same day label into half-open ranges: labels A, A, B give A from 0 to
// 2 and B from 2 to 3. Entries must already be in order of time, since a label that comes back
// after another one starts a second group.
std::vector<HistoryGroup> historyGroups(const std::vector<ListenedTrack>& visible,
                                        std::int64_t now) {
  std::vector<HistoryGroup> groups;
  for (int i = 0; i < int(visible.size()); ++i) {
    std::string label = historyDayLabel(visible[std::size_t(i)].atMs, now);
    if (!groups.empty() && groups.back().label == label) {
      groups.back().end = i + 1;
    } else {
      groups.push_back({std::move(label), i, i + 1});
    }
  }
  return groups;
}

// Outlives the pages. No value means that nothing has been loaded yet, which is different from an
// empty list, a history known to have no entries.
std::optional<std::vector<ListenedTrack>>& lastLoadedHistory() {
  static std::optional<std::vector<ListenedTrack>> last;
  return last;
}

namespace {

class HistoryState : public kit::State<HistoryPage> {
 public:
  void initState() override {
    // A list from an earlier page is shown at once, while the load started below brings a newer
    // one.
    entries_ = lastLoadedHistory();
    if (DesktopNavState* nav = view().nav) {
      seenQuery_ = nav->searchQuery;
      navSub_ = nav->listen([this] { onSearchChanged(); });
    }
    revisionSub_ = listenStatsRevision().listen([this] { kit::spawn(reload()); });
    kit::spawn(reload());
  }
  void dispose() override {
    // Both callbacks capture this, so they must be cancelled before the state goes.
    navSub_.cancel();
    revisionSub_.cancel();
  }

  ViewPtr build(kit::BuildContext&) override {
    const std::string query = view().nav ? view().nav->searchQuery : "";
    const std::vector<ListenedTrack> visible =
        entries_ ? visibleHistory(*entries_, query) : std::vector<ListenedTrack>{};
    PageShellHooksOptions o;
    o.showBar = true;
    // The selection and the builder below hold copies of the same filtered list, so row numbers
    // mean the same track in both even if entries_ changes later.
    o.tracks = [visible] {
      std::vector<core::Track> t;
      for (const auto& e : visible) t.push_back(e.track);
      return t;
    };
    o.builder = [this, visible, query](kit::BuildContext& ctx,
                                       const std::shared_ptr<TrackSelection>& selection) {
      return body(ctx, selection, visible, query);
    };
    return selectablePage(std::move(o));
  }

 private:
  ViewPtr body(kit::BuildContext& ctx, const std::shared_ptr<TrackSelection>& selection,
               const std::vector<ListenedTrack>& visible, const std::string& query) {
    const ShellColors& c = shellColorsOf(ctx);
    kit::Children head{kit::expanded(kit::column(
        {kit::text(translate("История"), statsStyle(28, 800, argb(c.onSurface)), {.maxLines = 1}),
         kit::sizedBox(std::nullopt, 2),
         kit::text(translate("Что вы слушали"), statsStyle(13, 500, argb(c.onSurfaceVariant)),
                   {.maxLines = 1})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min}))};
    // Tests the full list, not the visible one, so the button stays when a search hides every row.
    if (entries_ && !entries_->empty()) {
      head.push_back(kit::keyed(kit::Key("history_clear"),
                                statsPillButton(
                                    c, "delete_sweep", translate("Очистить историю"),
                                    [this] { kit::spawn(clearHistory()); },
                                    argb(c.onSurfaceVariant), withAlpha(c.onSurface, 0.08))));
    }
    kit::Children page{
        kit::row(std::move(head), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        kit::sizedBox(std::nullopt, 16)};
    // The order of these cases matters: no list yet shows progress, an empty history has its own
    // text, and the no-match text is left for a history that has entries.
    if (!entries_) {
      page.push_back(kit::sizedBox(
          std::nullopt, 200, kit::center(shellIcon("progress_activity", 28, argb(c.primary)))));
    } else if (entries_->empty()) {
      page.push_back(kit::sizedBox(
          std::nullopt, 240,
          statsEmptyState(c, "history", translate("Здесь появятся треки, которые ты слушал"))));
    } else if (visible.empty()) {
      page.push_back(
          kit::sizedBox(std::nullopt, 240,
                        statsEmptyState(c, "search_off", noMatchText(trimmedStatsText(query)))));
    } else {
      // Holds the tracks of all groups, because a tap queues the whole visible list and not just
      // its day.
      std::vector<core::Track> tracks;
      for (const auto& e : visible) tracks.push_back(e.track);
      const auto palette = trackListPalette(themeContextOf(ctx));
      for (const HistoryGroup& g : historyGroups(visible, statsNowMs())) {
        page.push_back(kit::padding(kit::EdgeInsets::only(4, 12, 0, 6),
                                    kit::text(g.label, statsStyle(15, 800, argb(c.onSurface)))));
        TrackListOptions list;
        list.tracks = std::vector<core::Track>(tracks.begin() + g.first, tracks.begin() + g.end);
        list.selection = selection;
        // Rows are numbered from 0 within their group. In a group that starts at 5, a tap on row 2
        // plays index 7 of the whole list.
        const int first = g.first;
        auto deps = view().deps;
        list.onTap = [deps, tracks, first](int i) {
          if (deps->play) deps->play(tracks, first + i);
        };
        // The page's first 12 rows enter one after another.
        list.rowWrapper = [first](int i, ViewPtr row) -> ViewPtr {
          const int overall = first + i;
          // In a group that starts at 10, row 1 is the twelfth on the page and still enters with
          // motion, while row 2 appears directly.
          if (overall > 11) return row;
          return staggeredEntrance({.index = overall + 1}, std::move(row));
        };
        page.push_back(trackListView(list, palette));
      }
    }
    // More space is left at the end while tracks are selected.
    page.push_back(kit::sizedBox(std::nullopt, selection && selection->hasSelection() ? 88 : 32));
    return kit::scrollView(
        kit::padding(
            kit::EdgeInsets::only(28, 12, 28, 0),
            kit::column(std::move(page), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})),
        {.scrollbar = true});
  }

  void onSearchChanged() {
    DesktopNavState* nav = view().nav;
    // Notifications that leave the query as it was cause no rebuild.
    if (!nav || nav->searchQuery == seenQuery_) return;
    seenQuery_ = nav->searchQuery;
    setState();
  }

  // Loads may overlap: only the newest one's answer is applied.
  kit::Task<void> reload() {
    const int mine = ++loadSerial_;
    // The page may go away while the load is awaited, so the state is reached through a weak
    // pointer afterwards, and the copied deps pointer keeps the dependencies alive until then.
    auto weak = weakThis<HistoryState>();
    auto deps = view().deps;
    std::optional<std::vector<ListenedTrack>> list;
    try {
      list = co_await deps->load();
    } catch (...) {
    }
    auto self = weak.lock();
    // If loads 1 and 2 overlap and 2 answers first, 1 later finds the serial at 2 and drops its
    // older list.
    if (!self || mine != loadSerial_) co_return;
    // Stored before the mounted check, so the answer still serves the next page, and before the
    // move below empties the list.
    if (list) lastLoadedHistory() = list;
    if (!mounted()) co_return;
    if (list) {
      setState([&] { entries_ = std::move(list); });
    } else if (!entries_) {
      // A failed first load ends the progress icon with the empty state; a later failure keeps the
      // rows already shown.
      setState([&] { entries_.emplace(); });
    }
  }

  kit::Task<void> clearHistory() {
    auto weak = weakThis<HistoryState>();
    auto deps = view().deps;
    bool yes = false;
    // A given confirmClear replaces the built-in dialog.
    if (deps->confirmClear) {
      yes = co_await deps->confirmClear(context());
    } else {
      LayoutMetrics metrics;
      metrics.size = kit::mediaOf(context()).size;
      ConfirmDialogRequest q;
      q.title = translate("Очистить историю?");
      q.message = translate("История прослушиваний на этом устройстве будет удалена.");
      yes = co_await showConfirmDialog(context(), dialogPalette(themeContextOf(context())), metrics,
                                       std::move(q));
    }
    if (!yes) co_return;
    try {
      co_await deps->clear();
    } catch (...) {
      // A failed clear leaves the rows and the kept list as they were and shows no notice.
      co_return;
    }
    ++loadSerial_;
    // Without this the next page would start with the deleted rows until its own load answered.
    lastLoadedHistory() = std::vector<ListenedTrack>{};
    auto self = weak.lock();
    if (!self || !mounted()) co_return;
    setState([&] { entries_ = std::vector<ListenedTrack>{}; });
    if (deps->notice) deps->notice(translate("История очищена"), 4);
  }

  // No value while the first load is under way; an empty list means there is nothing to show.
  std::optional<std::vector<ListenedTrack>> entries_;
  std::string seenQuery_;
  int loadSerial_ = 0;
  kit::Subscription navSub_, revisionSub_;
};

}  // namespace

std::unique_ptr<kit::StateBase> HistoryPage::createState() const {
  return std::make_unique<HistoryState>();
}

// confirmClear is left unset, so the page asks with its own dialog. The notice port and the player
// are looked up at each call, and when one is absent the call does nothing.
std::shared_ptr<const HistoryDeps> nativeHistoryDeps() {
  auto deps = std::make_shared<HistoryDeps>();
  deps->load = [] { return listenStats().loadListenHistory(); };
  deps->clear = [] { return listenStats().clearListenHistory(); };
  deps->notice = [](const std::string& text, int seconds) {
    if (NoticePort* n = appPorts().notices) n->showNotice(text, seconds);
  };
  deps->play = [](std::vector<core::Track> tracks, int index) {
    if (ShellPlayback* p = playerControllerOrNull())
      kit::spawn(p->playQueue(std::move(tracks), index));
  };
  return deps;
}

}  // namespace zevo::ui
