/*
 * Shows an idle board of friends, recent tracks and recent queries while the query is empty, and
 * the cards and track rows of an answer otherwise. The query lives in the navigation state and
 * reaches submit() through a listener or through didUpdateView(). Each submission takes a new
 * number and starts separate coroutines, whose answers pass through settle() and are dropped once
 * the number has moved on. Work that waits holds the page's state weakly and checks that it is
 * still mounted, while the sources are held by plain pointer or reference and must outlive that
 * work.
 */
#include "ui/catalogue/pages/search_page.h"

#include <optional>
#include <utility>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/catalogue/pages/catalogue_texts.h"
#include "ui/catalogue/pages/cover_tile.h"
#include "ui/catalogue/pages/now_playing.h"
#include "ui/catalogue/pages/page_rows.h"
#include "ui/common/artwork/media_card.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

// Sets no deadline, unlike bestMatchEntrance(); the sections of the idle board use it.
ViewPtr entering(int index, ViewPtr child) {
  return staggeredEntrance({.index = index}, std::move(child));
}

// One pending result of a submission: none while it runs.
template <class T>
struct Pending {
  // The number the search was started under. resultsView() uses it to tell a new answer from a
  // rebuild of the same one.
  int submission = 0;
  // True after a failure too, with `value` a default T. For an optional, done without a value
  // means nothing was found, not that the search still runs.
  bool done = false;
  T value{};
};

class SearchPageView : public kit::StatefulView {
 public:
  explicit SearchPageView(SearchPageInputs i) : inputs(std::move(i)) {}
  SearchPageInputs inputs;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SearchPageState : public kit::State<SearchPageView> {
 public:
  void initState() override {
    // Read once: a later view with other sources doesn't change them here. It comes first because
    // the follower and the loads below use the result.
    sources_ = view().inputs.sources ? view().inputs.sources : &pageSources();
    follower_ = std::make_shared<NowPlayingFollower>(*sources_);
    DesktopNavState* nav = view().inputs.nav;
    // The query and serial are recorded before anything listens, so a later update with the same
    // values starts nothing.
    lastQuery_ = trimText(nav ? nav->searchQuery : "");
    lastCounter_ = view().inputs.submitSerial;
    listenNav(nav);
    auto weak = weakThis<SearchPageState>();
    // The three revisions reload different parts: this one the whole board, a sync the recent
    // queries, a profile change the friends strip when signed in. The closures hold the state
    // weakly, so a subscription doesn't keep it alive.
    statsSub_ = listenStatsRevision().listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->loadRecent();
    });
    syncSub_ = syncRevision().listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->reloadHistory();
    });
    profileSub_ = profileRevision().listen([weak] {
      if (auto s = weak.lock(); s && s->mounted() && s->signedIn()) s->loadFriendsActivity();
    });
    // The follower hands its change over as a function; running it inside setState redraws the
    // rows and cards with the new marks.
    follower_->attach([weak](std::function<void()> change) {
      if (auto s = weak.lock(); s && s->mounted()) s->setState(std::move(change));
    });
    // Loaded even when a search starts at once, since the board shows as soon as the query is
    // emptied.
    loadRecent();
    if (!lastQuery_.empty()) submit(lastQuery_);
  }

  void didUpdateView(const SearchPageView& old) override {
    DesktopNavState* nav = view().inputs.nav;
    if (old.inputs.nav != nav) listenNav(nav);
    const std::string q = trimText(nav ? nav->searchQuery : "");
    const int counter = view().inputs.submitSerial;
    // A new serial alone passes this test, so submitting unchanged text again repeats the search.
    if (q == lastQuery_ && counter == lastCounter_) return;
    // The shell's field sets the query (heard at once) and then raises the
    // serial, which arrives with the shell's rebuild before this page builds
    // again: both are one submission.
    const bool sameSubmission = queryHeard_ && q == lastQuery_;
    // Recorded before the early return below; otherwise the serial just absorbed would look new at
    // the next update and start a second search.
    lastQuery_ = q;
    lastCounter_ = counter;
    if (sameSubmission) return;
    if (!q.empty()) {
      submit(q);
    } else {
      // No setState here, unlike in onQueryChanged(): a build follows the view update anyway,
      // while the listener has none to rely on.
      clearResults();
      loadRecent();
    }
  }

  void dispose() override {
    navSub_.cancel();
    statsSub_.cancel();
    syncSub_.cancel();
    profileSub_.cancel();
    // Row and card callbacks share the follower and can outlive this state, so it is detached here
    // and not left to its destructor.
    follower_->detach();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // From here on a new serial counts as a submission of its own, even when the text is the one
    // last heard.
    queryHeard_ = false;
    const CataloguePalette p = cataloguePaletteOf(ctx);
    const std::string q = trimText(view().inputs.nav ? view().inputs.nav->searchQuery : "");
    kit::Children body{header(p)};
    if (!q.empty()) {
      resultsView(p, q, body);
    } else {
      idleView(p, body);
    }
    return lazyPageList(std::move(body), kit::EdgeInsets::only(28, 8, 28, 32));
  }

 private:
  // A missing function counts as signed out.
  bool signedIn() const { return sources_->signedIn && sources_->signedIn(); }

  void listenNav(DesktopNavState* nav) {
    // Cancelled before the null test, so that a change to no navigation state also drops the
    // listener on the old one.
    navSub_.cancel();
    if (!nav) return;
    auto weak = weakThis<SearchPageState>();
    navSub_ = nav->listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->onQueryChanged();
    });
  }

  void onQueryChanged() {
    DesktopNavState* nav = view().inputs.nav;
    const std::string q = trimText(nav ? nav->searchQuery : "");
    if (q == lastQuery_) {
      // Other navigation changes still redraw the query-dependent parts.
      return;
    }
    lastQuery_ = q;
    if (!q.empty()) {
      submit(q);
      // Example: "rain" is entered and the listener starts submission 1 and sets this flag. Then
      // the serial goes from 4 to 5, and didUpdateView() records it without searching twice. An
      // emptied query doesn't set the flag.
      queryHeard_ = true;
    } else {
      setState([this] { clearResults(); });
      loadRecent();
    }
  }

  // --- Searching -----------------------------------------------------------

  void clearResults() {
    // Raising the number is what makes answers still on their way stale; emptying the slots alone
    // would let them fill again.
    ++submission_;
    results_ = {};
    artist_ = {};
    lyric_ = {};
    lyricAsked_ = false;
  }

  void submit(const std::string& query) {
    const int words = searchWordCount(query);
    setState([&] { startSearches(query, words); });
    // Incognito stops the recording only; the searches have already started.
    if (sources_->incognito && sources_->incognito()) return;
    kit::spawn(recordQuery(weakThis<SearchPageState>(), *sources_, query));
  }

  void startSearches(const std::string& query, int words) {
    const int n = ++submission_;
    // Resetting the three slots together takes the old cards away and brings the spinner back
    // before the first answer arrives.
    results_ = {n, false, {}};
    artist_ = {n, false, {}};
    lyric_ = {n, false, {}};
    // A count of 3 skips the lyric search and 4 asks for it. When skipped, lyric_ stays not done
    // and no lyric card is shown.
    lyricAsked_ = words >= 4 && static_cast<bool>(sources_->lyricLine);
    auto weak = weakThis<SearchPageState>();
    kit::spawn(
        settle(weak, providerSearch(*sources_, query, source_), &SearchPageState::results_, n));
    kit::spawn(
        settle(weak, findArtistForQuery(*sources_, query, source_), &SearchPageState::artist_, n));
    if (lyricAsked_)
      kit::spawn(settle(weak, sources_->lyricLine(query), &SearchPageState::lyric_, n));
  }

  // Shows one search's answer while its submission is the current one; a
  // failure counts as nothing found.
  template <class T>
  static kit::Task<void> settle(std::weak_ptr<SearchPageState> weak, kit::Task<T> work,
                                Pending<T> SearchPageState::*slot, int n) {
    T value{};
    try {
      value = co_await std::move(work);
    } catch (...) {
      value = T{};
    }
    // The state is locked only after the wait, so a closed page can be freed while the search
    // runs. If submission 3 began while 2 was waiting, the answer with n = 2 ends here.
    auto s = weak.lock();
    if (!s || !s->mounted() || s->submission_ != n) co_return;
    s->setState([&] { (*s).*slot = {n, true, std::move(value)}; });
  }

  // The strings are taken by value because a coroutine keeps a reference parameter as a reference,
  // and the caller's string may be gone before the search ends.
  static kit::Task<std::vector<core::Track>> providerSearch(PageSources& sources, std::string query,
                                                            std::string source) {
    // No search source gives an empty list, which shows as nothing found and not as a spinner
    // without end.
    if (!sources.searchProvider) co_return std::vector<core::Track>{};
    co_return co_await sources.searchProvider(source, query);
  }

  static kit::Task<void> recordQuery(std::weak_ptr<SearchPageState> weak, PageSources& sources,
                                     std::string query) {
    try {
      if (!sources.rememberSearchQuery || !sources.searchHistory) co_return;
      // The query is stored before the sync is asked for and before the list is read back, so that
      // both can include it.
      co_await sources.rememberSearchQuery(query);
      if (sources.scheduleSync) sources.scheduleSync();
      std::vector<std::string> history = co_await sources.searchHistory();
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState([&] { s->recentQueries_ = std::move(history); });
    } catch (...) {
      // the shown queries stay as they were
    }
  }

  // The choice stays for later queries. With a query present the switch is a full submission: a
  // new number, new searches, and the query recorded again unless incognito.
  void selectSource(const std::string& id) {
    if (id == source_) return;
    setState([&] { source_ = id; });
    const std::string q = trimText(view().inputs.nav ? view().inputs.nav->searchQuery : "");
    if (!q.empty()) submit(q);
  }

  // --- The idle board ------------------------------------------------------------

  void loadRecent() { kit::spawn(loadRecentTask(weakThis<SearchPageState>(), *sources_)); }

  static kit::Task<void> loadRecentTask(std::weak_ptr<SearchPageState> weak, PageSources& sources) {
    std::vector<core::Track> history;
    try {
      // The two reads fail separately: when this one throws, the tracks are empty but the queries
      // are still read. Both lists are then replaced in one setState.
      if (sources.listenHistory) history = co_await sources.listenHistory();
    } catch (...) {
      history.clear();
    }
    std::vector<std::string> queries = co_await historyOrEmpty(sources);
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      s->recentTracks_ = distinctRecentTracks(history);
      s->recentQueries_ = std::move(queries);
    });
    if (s->signedIn()) s->loadFriendsActivity();
  }

  // The cached friends answer, then the fresh one; each replaces the strip.
  // Without a source (the social module installs it) the strip stays empty.
  void loadFriendsActivity() {
    if (!sources_->friendsActivity) return;
    kit::spawn(friendsTask(weakThis<SearchPageState>(), sources_));
  }

  static kit::Task<void> friendsTask(std::weak_ptr<SearchPageState> weak, PageSources* sources) {
    // If the cached read brings friends and the fresh one throws or has no answer, the cached ones
    // stay. A fresh answer that filters down to nobody does empty the strip.
    const FriendsRead reads[] = {FriendsRead::cached, FriendsRead::fresh};
    for (const FriendsRead read : reads) {
      std::optional<Json> answer;
      try {
        // Called without a test, because loadFriendsActivity() has already returned if the
        // function is missing.
        answer = co_await sources->friendsActivity(read);
      } catch (...) {
        answer.reset();  // a failed read keeps the strip as it is
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      if (answer) s->setState([&] { s->friends_ = filterFriends(*answer); });
    }
  }

  void reloadHistory() { kit::spawn(reloadHistoryTask(weakThis<SearchPageState>(), *sources_)); }

  // The recent queries; a failure reads as none.
  static kit::Task<std::vector<std::string>> historyOrEmpty(PageSources& sources) {
    try {
      // Without a source the code falls through to the same empty list as after a failure.
      if (sources.searchHistory) co_return co_await sources.searchHistory();
    } catch (...) {
    }
    co_return std::vector<std::string>{};
  }

  static kit::Task<void> reloadHistoryTask(std::weak_ptr<SearchPageState> weak,
                                           PageSources& sources) {
    std::vector<std::string> queries = co_await historyOrEmpty(sources);
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] { s->recentQueries_ = std::move(queries); });
  }

  static kit::Task<void> forgetQuery(std::weak_ptr<SearchPageState> weak, PageSources& sources,
                                     std::string query) {
    try {
      co_await sources.forgetSearchQuery(query);
    } catch (...) {
      // After a failed removal no sync is asked for and the row stays on show.
      co_return;
    }
    if (sources.scheduleSync) sources.scheduleSync();
    // The list is read back from the store instead of having the one entry taken out of
    // recentQueries_.
    co_await reloadHistoryTask(weak, sources);
  }

  // Works on its own copy of the queries, because recentQueries_ can be replaced by a reload while
  // a removal is waiting.
  static kit::Task<void> clearHistory(std::weak_ptr<SearchPageState> weak, PageSources& sources,
                                      std::vector<std::string> queries) {
    bool failed = false;
    try {
      // Removed one at a time, and the first failure ends the loop: if the third of five throws,
      // two are gone and the reload below shows what is left.
      for (const std::string& q : queries) co_await sources.forgetSearchQuery(q);
      if (sources.scheduleSync) sources.scheduleSync();
    } catch (...) {
      // C++ forbids co_await inside a catch handler, so the failure is only noted here and the
      // reload runs after the block.
      failed = true;
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    if (failed) {
      // Some may be gone already: show what the store holds now.
      co_await reloadHistoryTask(weak, sources);
      co_return;
    }
    s->setState([&] { s->recentQueries_.clear(); });
  }

  void confirmClearHistory() {
    auto weak = weakThis<SearchPageState>();
    // Copied out of the state because the coroutine may still be waiting for the dialog after the
    // state is gone.
    PageSources* sources = sources_;
    std::vector<std::string> queries = recentQueries_;
    ConfirmDialogRequest o;
    o.title = i18n::translate("Очистить историю поиска?");
    o.message = i18n::translate("Все недавние поисковые запросы будут удалены.");
    // The dialog opens here, while context() belongs to a live page; the coroutine receives just
    // the answer to wait for.
    kit::Future<bool> ask = showConfirmDialog(context(), dialogPalette(themeContextOf(context())),
                                              layoutMetricsOf(context()), std::move(o));
    kit::spawn(askAndClear(weak, sources, std::move(queries), std::move(ask)));
  }

  static kit::Task<void> askAndClear(std::weak_ptr<SearchPageState> weak, PageSources* sources,
                                     std::vector<std::string> queries, kit::Future<bool> ask) {
    const bool confirmed = co_await std::move(ask);
    if (!confirmed) co_return;
    co_await clearHistory(weak, *sources, std::move(queries));
  }

  // A friend's current track, made playable by the core and played alone;
  // a track the core refuses plays nothing.
  static kit::Task<void> playFriendTrack(PageSources* sources, Json track) {
    // A field that is missing or isn't a string reads as empty text.
    auto text = [&](const char* k) {
      auto it = track.find(k);
      return it != track.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    try {
      std::optional<std::string> artwork;
      // Empty artwork is passed on as none, not as an empty address.
      if (std::string a = text("artwork"); !a.empty()) artwork = a;
      core::Track t = co_await sources->trackFromLink(text("source"), text("id"), text("title"),
                                                      text("artist"), artwork);
      // Fetched after the wait, since the player may be made or replaced while the track is being
      // resolved.
      CataloguePlayer* p = sources->player ? sources->player() : nullptr;
      std::vector<core::Track> one{t};
      if (p) co_await p->playQueue(std::move(one), 0, false);
    } catch (...) {
    }
  }

  // --- Views ----------------------------------------------------------------------

  ViewPtr header(const CataloguePalette& p) {
    kit::TextStyle title = pageText(28, 800, p.onSurface);
    title.letterSpacing = -0.6;
    int selected = 0;
    kit::Children segments;
    for (int i = 0; i < int(std::size(kSearchSources)); ++i) {
      const SearchSource& s = kSearchSources[i];
      // The first segment's label and tooltip are translated; the others are shown as the table
      // spells them.
      const bool translated = i == 0;
      const std::string label = translated ? i18n::translate(s.label) : s.label;
      const std::string tip = translated ? i18n::translate(s.tooltip) : s.tooltip;
      // `selected` starts at 0, so the first segment is marked if no id equals source_.
      if (source_ == s.id) selected = i;
      kit::Gestures g;
      // Lets the whole segment take the tap, not just the letters of its label.
      g.behavior = kit::HitBehavior::opaque;
      auto weak = weakThis<SearchPageState>();
      std::string id = s.id;
      g.onTap = [weak, id] {
        if (auto st = weak.lock(); st && st->mounted()) st->selectSource(id);
      };
      segments.push_back(kit::expanded(kit::tooltip(
          tip,
          kit::mouseRegion(
              {.cursor = "pointer"},
              kit::gestureDetector(
                  std::move(g),
                  kit::center(kit::text(
                      label, pageText(13, 700, source_ == s.id ? p.onPrimary : p.onSurfaceVariant),
                      {.maxLines = 1, .softWrap = false, .shrinkToFit = true})))))));
    }
    ViewPtr tabs = kit::sizedBox(264, 38,
                                 segmentedTabs({.selected = selected,
                                                .count = int(std::size(kSearchSources)),
                                                .pill = c(p.primary),
                                                .background = c(p.card),
                                                .height = 38},
                                               kit::row(std::move(segments))));
    return kit::padding(
        kit::EdgeInsets::only(0, 0, 0, 18),
        kit::wrap(
            {kit::text(i18n::translate("Поиск"), title, {.maxLines = 1, .softWrap = false}), tabs},
            {.spacing = 24, .runSpacing = 12}));
  }

  PageTrackRows rowContext(bool entrance) {
    PageTrackRows r;
    r.sources = sources_;
    r.follower = follower_;
    r.nav = view().inputs.nav;
    auto weak = weakThis<SearchPageState>();
    // The menu needs the page's context at the moment of the tap, so it is reached through the
    // weak pointer and nothing opens once the page is gone.
    r.openMenu = [weak](const core::Track& t) {
      if (auto s = weak.lock(); s && s->mounted()) showTrackMenu(s->context(), {.track = t});
    };
    r.entrance = entrance;
    r.entranceUntil = entranceUntil_;
    return r;
  }

  // Puts the rows into one column that is built as a whole. It serves the recent tracks, while
  // resultsView() adds its rows singly to the lazy list.
  ViewPtr trackRows(const std::vector<core::Track>& list, bool entrance) {
    const PageTrackRows context = rowContext(entrance);
    return stackedColumn(pageTrackRows(context, list));
  }

  void resultsView(const CataloguePalette& p, const std::string& q, kit::Children& out) {
    DesktopNavState* nav = view().inputs.nav;
    auto clear = view().inputs.clearSearch;
    out.push_back(kit::padding(
        kit::EdgeInsets::only(0, 0, 0, 12),
        kit::row({kit::expanded(kit::text(i18n::translate("Результаты по запросу") + " «" + q + "»",
                                          pageText(18, 700, p.onSurface), {.maxLines = 1})),
                  textButton(p, "history", i18n::translate("Недавние запросы"), [clear] {
                    if (clear) clear();
                  })})));
    // Only the track search holds the page back. An artist or lyric answer that comes sooner waits
    // behind the spinner; one that comes later adds its card above the rows.
    if (!results_.done) {
      out.push_back(centredSpinner(p));
      return;
    }
    const std::vector<core::Track>& list = results_.value;
    // The deadline is set at the first build that shows a submission's answer. Rebuilds for a
    // playback change or a late artist keep it, so the rows don't enter again. This must come
    // before the cards and rows, which read entranceUntil_.
    if (entranceSubmission_ != results_.submission) {
      entranceSubmission_ = results_.submission;
      entranceUntil_ = rowEntranceDeadline();
    }
    const auto exact = exactArtistOf(list, q);
    if (lyric_.done && lyric_.value) out.push_back(lyricCard(p, *lyric_.value));
    if (ViewPtr card = artistCard(exact, nav)) out.push_back(card);
    if (!list.empty()) out.push_back(bestTrackCard(list.front()));
    // Reached with the cards already added, so a lyric or artist card can stand above this text.
    if (list.empty()) {
      out.push_back(kit::padding(kit::EdgeInsets::symmetric(0, 40),
                                 kit::center(kit::text(i18n::translate("Ничего не найдено"),
                                                       pageText(15, 600, p.onSurfaceVariant),
                                                       {.align = kit::TextAlign::center}))));
      return;
    }
    out.push_back(trackListHeader(p));
    out.push_back(kit::sizedBox(std::nullopt, 4));
    // One item per row: only the rows in view are built.
    for (ViewPtr& row : pageTrackRows(rowContext(true), list)) out.push_back(std::move(row));
  }

  // The best artist as a wide cover tile: the match's avatar and follower
  // count with a play button for its tracks, else the exact artist of the
  // first result with a chevron; a tap opens the artist.
  ViewPtr artistCard(const std::optional<std::pair<std::string, std::string>>& exact,
                     DesktopNavState* nav) {
    CoverTileOptions o;
    o.circular = true;
    o.icon = "person";
    // While the artist search runs, or when it found nobody, the exact artist from the track
    // results is used; a match that arrives later replaces it.
    if (artist_.done && artist_.value) {
      const ArtistMatch& m = *artist_.value;
      o.title = m.info.name;
      o.artwork = m.info.avatar_url;
      o.subtitle = artistCardSubtitle(m.provider, m.info.subtitle);
      const std::vector<core::Track>& tracks = m.info.tracks;
      int playingIndex = -1;
      for (int i = 0; i < int(tracks.size()); ++i) {
        if (isNowPlayingRow(follower_->marks, tracks[std::size_t(i)])) {
          playingIndex = i;
          break;
        }
      }
      // A paused track keeps its index, so the button can resume it, but the tile isn't drawn as
      // active.
      o.active = playingIndex >= 0 && follower_->marks.playing;
      if (!tracks.empty()) {
        o.playTooltip = i18n::translate("Слушать");
        PageSources* sources = sources_;
        auto follower = follower_;
        // The index is fixed when the tile is built, while the marks are read through the shared
        // follower at the tap. If the second of three tracks is current, the index is 1 and that
        // row is toggled; with -1 the list starts from 0.
        o.onPlay = [sources, follower, tracks, playingIndex] {
          if (playingIndex < 0) {
            playFromList(*sources, tracks, 0);
          } else {
            togglePlayRow(*sources, follower->marks, tracks, playingIndex);
          }
        };
      }
      const std::string name = m.info.name, provider = m.provider;
      // Without a navigation state the tap does nothing.
      o.onTap = [nav, name, provider] {
        if (nav) nav->openArtist(name, sourceSeed(provider));
      };
    } else if (exact) {
      o.title = exact->first;
      o.subtitle = artistCardSubtitle(exact->second, std::nullopt);
      const std::string name = exact->first, source = exact->second;
      o.onTap = [nav, name, source] {
        if (nav) nav->openArtist(name, sourceSeed(source));
      };
    } else {
      // Null means no card; resultsView() tests for it before adding to the list.
      return nullptr;
    }
    return kit::padding(
        kit::EdgeInsets::only(0, 0, 0, 14),
        bestMatchEntrance(kit::keyed(kit::Key("search_best_artist"), coverTile(std::move(o)))));
  }

  // The first result as the best track: it plays alone, pauses and resumes,
  // and pulses while it plays.
  ViewPtr bestTrackCard(const core::Track& best) {
    return kit::padding(
        kit::EdgeInsets::only(0, 0, 0, 14),
        bestMatchEntrance(kit::keyed(kit::Key("search_best_track"), trackCoverTile(best))));
  }

  // The best matches enter with the answer, before the rows; built again
  // later (scrolled back into view) they show at once.
  ViewPtr bestMatchEntrance(ViewPtr tile) const {
    // Index 1 puts the tiles ahead of the rows, the first of which enters with 0 + 2 = 2.
    return staggeredEntrance({.index = 1, .playUntil = entranceUntil_}, std::move(tile));
  }

  // The song found by a lyric line: its tap and play button play it alone,
  // or pause and resume it while it is the current track; "more" and a
  // secondary click open its track menu.
  ViewPtr lyricCard(const CataloguePalette& p, const std::pair<core::Track, std::string>& hit) {
    MediaCardOptions o;
    o.placeholderIcon = "music_note";
    // Filled by position, so the order here has to follow the order of the palette's fields.
    o.palette = {p.card,    p.cardHover, p.onSurface,  p.onSurfaceVariant,
                 p.primary, p.onPrimary, p.placeholder};
    o.title = hit.first.title;
    o.subtitle = "«" + hit.second + "» · " + hit.first.artist;
    o.imageUrl = hit.first.artwork;
    const bool current = isNowPlayingRow(follower_->marks, hit.first);
    o.playing = current && follower_->marks.playing;
    o.playLabel = i18n::translate("Слушать");
    PageSources* sources = sources_;
    auto follower = follower_;
    std::vector<core::Track> one{hit.first};
    o.onPlay = [sources, follower, one] { togglePlayRow(*sources, follower->marks, one, 0); };
    o.onTap = o.onPlay;
    auto weak = weakThis<SearchPageState>();
    core::Track t = hit.first;
    o.onMore = [weak, t] {
      if (auto s = weak.lock(); s && s->mounted()) showTrackMenu(s->context(), {.track = t});
    };
    return kit::padding(kit::EdgeInsets::only(0, 0, 0, 14), mediaCard(std::move(o)));
  }

  // The source as the artist page's hint: a track carrying only it.
  static core::Track sourceSeed(const std::string& source) {
    core::Track t;
    t.source = source;
    return t;
  }

  void idleView(const CataloguePalette& p, kit::Children& out) {
    // Also true before the first load has answered, so the hint can show briefly and then give way
    // to the board.
    if (friends_.empty() && recentTracks_.empty() && recentQueries_.empty()) {
      out.push_back(kit::padding(
          kit::EdgeInsets::symmetric(0, 80),
          kit::center(stackedColumn(
              {kit::icon("search", {.size = 46, .color = c(p.onSurfaceVariant)}),
               kit::sizedBox(std::nullopt, 12),
               kit::text(i18n::translate("Найдите трек, артиста или строчку из песни"),
                         pageText(16, 600, p.onSurfaceVariant), {.align = kit::TextAlign::center})},
              kit::CrossAxisAlignment::center))));
      return;
    }
    kit::TextStyle section = pageText(20, 800, p.onSurface);
    if (!friends_.empty() && sources_->friendTile) {
      kit::Children tiles;
      DesktopNavState* nav = view().inputs.nav;
      auto weak = weakThis<SearchPageState>();
      for (const Json& f : friends_) {
        // The gap goes before each tile except the first, so the strip has no margin at its ends.
        if (!tiles.empty()) tiles.push_back(kit::sizedBox(14, std::nullopt));
        tiles.push_back(sources_->friendTile(
            f,
            [nav](std::string handle) {
              if (nav) nav->openUserProfile(std::move(handle));
            },
            [weak](Json track) {
              if (auto st = weak.lock(); st && st->mounted())
                kit::spawn(playFriendTrack(st->sources_, std::move(track)));
            }));
      }
      // The strip gets a fixed height that grows with the text scale: 102 + 24 × 1 = 126 at scale
      // 1, and 138 at scale 1.5.
      const double height = 102 + 24 * kit::mediaOf(context()).textScale;
      out.push_back(entering(
          1,
          kit::padding(kit::EdgeInsets::only(0, 0, 0, 24),
                       stackedColumn({kit::padding(kit::EdgeInsets::only(0, 0, 0, 8),
                                                   kit::text(i18n::translate("Сейчас слушают"),
                                                             section, {.maxLines = 1})),
                                      kit::sizedBox(std::nullopt, height,
                                                    kit::scrollView(kit::row(std::move(tiles)),
                                                                    {.axis = kit::Axis::horizontal,
                                                                     .dragWithMouse = true}))}))));
    }
    if (!recentTracks_.empty()) {
      kit::Children rows{
          kit::padding(kit::EdgeInsets::only(0, 0, 0, 8),
                       kit::text(i18n::translate("Недавние"), section, {.maxLines = 1}))};
      // No entrance for the single rows, because the section around them enters as a whole.
      rows.push_back(trackRows(recentTracks_, false));
      // The sections keep their index whatever else is shown: without friends this one still
      // enters as 2.
      out.push_back(entering(
          2, kit::padding(kit::EdgeInsets::only(0, 0, 0, 24), stackedColumn(std::move(rows)))));
    }
    if (!recentQueries_.empty()) {
      auto weak = weakThis<SearchPageState>();
      kit::Children rows{kit::row(
          {kit::expanded(kit::text(i18n::translate("Недавние запросы"), section, {.maxLines = 1})),
           textButton(p, "delete_sweep", i18n::translate("Очистить всё"), [weak] {
             if (auto s = weak.lock(); s && s->mounted()) s->confirmClearHistory();
           })})};
      DesktopNavState* nav = view().inputs.nav;
      PageSources* sources = sources_;
      for (const std::string& q : recentQueries_) {
        // The tap merely sets the query; the search is started by onQueryChanged() or
        // didUpdateView(). The callbacks copy `q`, as recentQueries_ may be replaced while they
        // are alive.
        rows.push_back(recentQueryRow(
            q,
            [nav, q] {
              if (nav) nav->setSearchQuery(q);
            },
            [weak, sources, q] {
              if (sources->forgetSearchQuery) kit::spawn(forgetQuery(weak, *sources, q));
            }));
      }
      out.push_back(entering(3, stackedColumn(std::move(rows))));
    }
  }

  // Not owned, and not null once initState() has run.
  PageSources* sources_ = nullptr;
  // Shared with the rows and card callbacks, so the marks stay readable for as long as one of
  // those is alive.
  std::shared_ptr<NowPlayingFollower> follower_;
  std::string source_ = "all";
  // The trimmed query last acted on. Both ways a query can arrive compare with it, which keeps one
  // change from being handled twice.
  std::string lastQuery_;
  int lastCounter_ = -1;
  std::vector<core::Track> recentTracks_;
  std::vector<std::string> recentQueries_;
  std::vector<Json> friends_;
  // Only rises, in startSearches() and clearResults(), so an older answer can't match it again.
  int submission_ = 0;
  Pending<std::vector<core::Track>> results_;
  Pending<std::optional<ArtistMatch>> artist_;
  Pending<std::optional<std::pair<core::Track, std::string>>> lyric_;
  bool lyricAsked_ = false;
  // The navigation state's query started a search since the last build.
  bool queryHeard_ = false;
  // The submission whose result rows enter, and until when.
  int entranceSubmission_ = -1;
  std::optional<kit::Duration> entranceUntil_;
  kit::Subscription navSub_, statsSub_, syncSub_, profileSub_;
};

std::unique_ptr<kit::StateBase> SearchPageView::createState() const {
  return std::make_unique<SearchPageState>();
}

}  // namespace

// Makes just the view; the subscriptions, loads and first search start in initState().
kit::ViewPtr searchPage(SearchPageInputs inputs) {
  return std::make_shared<SearchPageView>(std::move(inputs));
}

}  // namespace zevo::ui
