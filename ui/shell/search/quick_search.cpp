/*
 * Runs the search field and its dropdown. Typed text raises a generation number, local matches are
 * ranked and published at once, and two timers then start the suggestion and online lookups. A
 * lookup publishes its answer only while fresh() still accepts its query and generation, so late
 * answers cannot replace newer ones. Favourites and history are cached until a revision changes,
 * and callers that need them at the same time share one load. On the filter pages the text goes
 * straight to the navigation state instead.
 */
#include "ui/shell/search/quick_search.h"

#include <glib.h>

#include <exception>

#include "toolkit/async/combinators.h"
#include "ui/base/app_revisions.h"
#include "ui/shell/search/quick_search_ranking.h"

namespace zevo::ui {

// One running local load and everyone waiting for it.
struct QuickSearch::LocalLoad {
  // The running load holds its own shared pointer to this list, so the waiters survive localLoad_
  // being reset.
  std::vector<kit::Completer<void>> waiters;
};

namespace {

// The arguments are taken by value because the coroutine may resume after the caller's variables
// are gone. A missing search or a failing provider counts as no hits, so the other provider's
// results still come through.
kit::Task<std::vector<core::Track>> searchProviderOrEmpty(QuickSearchSources::SearchFn search,
                                                          std::string query, std::string provider) {
  if (!search) co_return std::vector<core::Track>{};
  try {
    co_return co_await search(std::move(provider), std::move(query));
  } catch (...) {
    co_return std::vector<core::Track>{};
  }
}

// Into `out`, so two searches can run side by side in one when_all.
kit::Task<void> collect(kit::Task<std::vector<core::Track>> task, std::vector<core::Track>* out) {
  *out = co_await std::move(task);
}

}  // namespace

// Trims Unicode spaces at both ends, including the no-break space, and accepts broken UTF-8: the
// validated read gives an error value there, which is no space, so trimming stops at the bad byte.
std::string trimSearchText(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end) {
    const char* next = g_utf8_find_next_char(begin, end);
    // GLib returns null when no further character starts before `end`; then the last character
    // reaches up to `end`.
    if (!next) next = end;
    if (!g_unichar_isspace(g_utf8_get_char_validated(begin, end - begin))) break;
    begin = next;
  }
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev) break;
    if (!g_unichar_isspace(g_utf8_get_char_validated(prev, end - prev))) break;
    end = prev;
  }
  return std::string(begin, end);
}

bool isFilterTab(DesktopNavTab tab) {
  return tab == DesktopNavTab::library || tab == DesktopNavTab::favorites ||
         tab == DesktopNavTab::history;
}

SearchScope searchScopeOf(const DesktopNavState& nav) {
  switch (nav.tab) {
    case DesktopNavTab::library:
      // Must come before the general check below, since the downloads are a collection id too and
      // would be labelled as a playlist.
      if (nav.collectionId && *nav.collectionId == "__downloads__")
        return {"Поиск по скачанным трекам", "Скачанное"};
      if (nav.collectionId) return {"Поиск в плейлисте…", "Плейлист"};
      return {"Поиск в медиатеке…", "Медиатека"};
    case DesktopNavTab::favorites:
      return {"Поиск в избранном…", "Любимое"};
    case DesktopNavTab::history:
      return {"Поиск в истории…", "История"};
    default:
      return {"Трек, артист или ссылка", ""};
  }
}

// The last* members start from the current values, so the listeners act on changes only. They read
// searchText and searchFocus because the field's pointers may have been moved from by then. `nav`
// is kept as a pointer and must outlive this object.
QuickSearch::QuickSearch(DesktopNavState& nav, QuickSearchSources sources, PlayerFn player,
                         QuickSearchField field)
    : searchText(field.text ? std::move(field.text)
                            : std::make_shared<kit::TextEditingController>()),
      searchFocus(field.focus ? std::move(field.focus) : std::make_shared<kit::FocusNode>()),
      nav_(&nav),
      sources_(std::move(sources)),
      player_(std::move(player)),
      shellWriting_(field.shellWriting),
      lastText_(searchText->text()),
      lastFocus_(searchFocus->hasFocus()),
      lastTab_(nav.tab) {
  subscriptions_.push_back(searchText->listen([this] {
    if (searchText->text() == lastText_) return;  // a caret move or a composing change
    lastText_ = searchText->text();
    onSearchChanged(lastText_);
  }));
  subscriptions_.push_back(searchFocus->listen([this] {
    if (searchFocus->hasFocus() == lastFocus_) return;
    lastFocus_ = searchFocus->hasFocus();
    onSearchFocusChanged();
  }));
  subscriptions_.push_back(nav.listen([this] {
    const DesktopNavTab tab = nav_->tab;
    if (tab == lastTab_) return;
    lastTab_ = tab;
    // Opening the player page closes the dropdown and leaves the field.
    if (tab == DesktopNavTab::player) {
      // Reset before the focus goes: the focus listener then finds the dropdown closed and
      // publishes nothing more.
      resetQuickResults();
      searchFocus->unfocus();
    }
  }));
  for (kit::ValueNotifier<int>* revision :
       {&favouritesRevision(), &listenStatsRevision(), &syncRevision()})
    subscriptions_.push_back(revision->listen([this] { refreshFavouriteKeys(); }));
}

QuickSearch::~QuickSearch() {
  // Running coroutines, timer callbacks and listeners all use `this`, so each kind is ended here
  // before the members go.
  scope_.cancel();
  suggestTimer.cancel();
  searchTimer.cancel();
  subscriptions_.clear();
}

// Both tests are needed: resetQuickResults raises the generation while the text stays the same,
// and setSearchText changes the text without raising the generation itself.
bool QuickSearch::fresh(const std::string& query, std::int64_t generation) const {
  return generation == searchGeneration && trimSearchText(searchText->text()) == query;
}

void QuickSearch::setSearchText(std::string text) {
  // The flag is up while the controller notifies its listeners. Afterwards lastText_ is matched to
  // the field, so a later notice with the same text is not taken for typing.
  applyingSearchText = true;
  searchText->setComposing("");
  searchText->setText(std::move(text));
  lastText_ = searchText->text();
  applyingSearchText = false;
}

void QuickSearch::resetQuickResults() {
  suggestTimer.cancel();
  searchTimer.cancel();
  // Cancelled timers stop lookups that have not begun; the new generation makes those already
  // running fail fresh(). The heart keys are carried over, and a state that is already closed and
  // empty is not published again.
  ++searchGeneration;
  const QuickSearchState& cur = quickResults.value();
  if (cur.open || cur.hasContent()) publish({.open = false, .favouriteKeys = cur.favouriteKeys});
}

void QuickSearch::onSearchChanged(const std::string& text) {
  if (writingText()) return;
  if (filterMode()) {
    // Those pages filter their own list by the text as typed.
    resetQuickResults();
    nav_->setSearchQuery(text);
    return;
  }
  // Each change restarts both delays, so a lookup begins only after typing has paused that long.
  suggestTimer.cancel();
  searchTimer.cancel();
  const std::string q = trimSearchText(text);
  if (q.empty()) {
    // Raised here too, or a lookup still running for the earlier text would keep a current
    // generation.
    ++searchGeneration;
    const QuickSearchState& cur = quickResults.value();
    if (cur.open || cur.hasContent()) publish({.open = false, .favouriteKeys = cur.favouriteKeys});
    return;
  }
  // Typing "ab" and then "abc" may give generations 1 and 2; an answer for "ab" arriving late
  // carries 1 and is dropped.
  const std::int64_t g = ++searchGeneration;
  // The tracks on display are candidates as well, so online hits that still match can stay until
  // the next search answers.
  std::vector<core::Track> results = rankQuickResults(q, localCandidates(true));
  const QuickSearchState& cur = quickResults.value();
  // Matches open the dropdown only with the focus in the field, and nothing to show closes it.
  // Otherwise it stays as it was, for example closed when only old suggestions are left.
  bool open = cur.open;
  if (!results.empty() && searchFocus->hasFocus())
    open = true;
  else if (results.empty() && cur.suggestions.empty())
    open = false;
  // The old suggestions stay in the new state until runSuggestions replaces them.
  publish({.open = open,
           .suggestions = cur.suggestions,
           .tracks = std::move(results),
           .favouriteKeys = favouriteKeys});

  suggestTimer =
      kit::Timer::once(kSuggestDelay, [this, q, g] { scope_.spawn(runSuggestions(q, g)); });
  // With both caches filled, the list just published already had all local tracks to choose from,
  // so no second pass is needed.
  if (!cachedFavourites || !cachedHistory) scope_.spawn(completeLocalResults(q, g));
  searchTimer = kit::Timer::once(kOnlineSearchDelay,
                                 [this, q, g] { scope_.spawn(runOnlineQuickSearch(q, g)); });
}

void QuickSearch::submitSearch(const std::string& text) {
  const std::string s = trimSearchText(text);
  resetQuickResults();
  if (filterMode()) {
    // A filter page gets the text as typed, spaces included; the trimmed form is for searches
    // only.
    nav_->setSearchQuery(text);
    return;
  }
  setSearchText(s);
  searchFocus->unfocus();
  nav_->setSearchQuery(s);
  // The count changes even when the query does not, so a repeated submit can be noticed.
  searchSubmitCount.set(searchSubmitCount.value() + 1);
  // On the search page the same query again still searches again; an empty
  // submit elsewhere stays on its page.
  const bool onSearch = nav_->tab == DesktopNavTab::search;
  if (!onSearch && s.empty()) return;
  if (shellSubmit)
    shellSubmit();
  else if (!onSearch)
    nav_->select(DesktopNavTab::search);
}

void QuickSearch::onSearchFocusChanged() {
  const QuickSearchState& cur = quickResults.value();
  if (searchFocus->hasFocus()) {
    if (!filterMode() && !cur.open && cur.hasContent()) {
      // A copy, because `cur` refers to the live state that publish is about to replace.
      QuickSearchState next = cur;
      next.open = true;
      publish(std::move(next));
    }
  } else if (cur.open) {
    // The lists stay, so focusing again shows them again.
    QuickSearchState next = cur;
    next.open = false;
    publish(std::move(next));
  }
}

void QuickSearch::refreshFavouriteKeys() {
  // Dropping both caches makes the next ensureLocalTracks load again. A reload starts right away
  // only if hearts are on view; otherwise the next query brings it about.
  cachedFavourites.reset();
  cachedHistory.reset();
  const QuickSearchState& cur = quickResults.value();
  if (cur.open && !cur.tracks.empty()) scope_.spawn(republishFavouriteKeys());
}

kit::Task<void> QuickSearch::republishFavouriteKeys() {
  try {
    co_await ensureLocalTracks();
  } catch (...) {
    // The old hearts stay when the reload fails.
    co_return;
  }
  // Read after the wait, since the lists may have changed during it; only the keys are replaced.
  QuickSearchState next = quickResults.value();
  next.favouriteKeys = favouriteKeys;
  publish(std::move(next));
}

void QuickSearch::clearSearch() {
  // A shell handler takes over the whole clearing, so nothing below runs beside it.
  if (shellClear) {
    shellClear();
    return;
  }
  resetQuickResults();
  setSearchText("");
  nav_->setSearchQuery("");
}

kit::Task<void> QuickSearch::ensureLocalTracks() {
  if (cachedFavourites && cachedHistory) co_return;
  kit::Completer<void> done;
  // Taken before `done` is moved into the waiter list. The first caller starts the load, later
  // ones only add themselves to it.
  kit::Future<void> finished = done.future();
  if (localLoad_) {
    localLoad_->waiters.push_back(std::move(done));
  } else {
    auto load = std::make_shared<LocalLoad>();
    load->waiters.push_back(std::move(done));  // before it starts: it may finish at once
    localLoad_ = load;
    scope_.spawn(runLocalLoad(load));
  }
  co_await std::move(finished);
}

kit::Task<void> QuickSearch::runLocalLoad(std::shared_ptr<LocalLoad> load) {
  std::exception_ptr error;
  try {
    co_await loadLocalTracks();
  } catch (...) {
    error = std::current_exception();
  }
  // Cleared before anyone is woken: a waiter that asks again at once then starts a new load
  // instead of adding itself to the list being walked below.
  if (localLoad_ == load) localLoad_.reset();
  for (auto& waiter : load->waiters) {
    if (error)
      waiter.fail(error);
    else
      waiter.complete();
  }
}

kit::Task<std::vector<core::Track>> QuickSearch::favouritesOrEmpty() {
  // A half that is still cached is not fetched again, and a missing or failing source gives an
  // empty list so that the other half still loads.
  if (cachedFavourites) co_return *cachedFavourites;
  if (!sources_.favoriteTracks) co_return std::vector<core::Track>{};
  try {
    co_return co_await sources_.favoriteTracks();
  } catch (...) {
    co_return std::vector<core::Track>{};
  }
}

kit::Task<std::vector<core::Track>> QuickSearch::historyOrEmpty() {
  if (cachedHistory) co_return *cachedHistory;
  if (!sources_.listenHistory) co_return std::vector<core::Track>{};
  try {
    co_return co_await sources_.listenHistory();
  } catch (...) {
    co_return std::vector<core::Track>{};
  }
}

kit::Task<void> QuickSearch::loadLocalTracks() {
  std::vector<core::Track> favourites, history;
  std::vector<kit::Task<void>> both;
  both.push_back(collect(favouritesOrEmpty(), &favourites));
  both.push_back(collect(historyOrEmpty(), &history));
  // The tasks write into the two local vectors, which live in this coroutine's frame, so they must
  // all end before it goes on.
  co_await kit::when_all(std::move(both));
  std::set<std::string> keys;
  for (const auto& t : favourites) keys.insert(t.key());
  // Caches and keys are set together with no wait in between, so no other coroutine sees new
  // tracks with old keys.
  cachedFavourites = std::move(favourites);
  cachedHistory = std::move(history);
  favouriteKeys = std::move(keys);
}

// Merges the lists without repeats. The first track with a key wins, so a favourite is kept over
// the same track from history, a playlist or the rows on display.
std::vector<core::Track> QuickSearch::localCandidates(bool includeShown) const {
  std::vector<core::Track> out;
  std::set<std::string> seen;
  auto add = [&](const std::vector<core::Track>& tracks) {
    for (const auto& t : tracks)
      if (seen.insert(t.key()).second) out.push_back(t);
  };
  if (cachedFavourites) add(*cachedFavourites);
  if (cachedHistory) add(*cachedHistory);
  if (playlists) {
    for (const auto& p : playlists()) add(p.tracks);
  }
  if (includeShown) add(quickResults.value().tracks);
  return out;
}

kit::Task<void> QuickSearch::runSuggestions(std::string query, std::int64_t generation) {
  std::vector<std::string> list;
  if (sources_.suggestions) {
    try {
      list = co_await sources_.suggestions(query);
    } catch (...) {
      // A failure is treated as an empty answer and still published below, which clears
      // suggestions left from an earlier query.
      list.clear();
    }
  }
  if (!fresh(query, generation)) co_return;
  if (list.size() > kMaxQuickSuggestions) list.resize(kMaxQuickSuggestions);
  // Taken after the wait so that tracks published in the meantime are kept; this step replaces the
  // suggestions and the open flag only.
  QuickSearchState next = quickResults.value();
  next.open = (!list.empty() || !next.tracks.empty()) && searchFocus->hasFocus();
  next.suggestions = std::move(list);
  publish(std::move(next));
}

// Reports failure through the flag instead of throwing, so the online searches beside it in
// when_all are not disturbed. `ready` must outlive the task.
kit::Task<void> QuickSearch::waitForLocalTracks(bool* ready) {
  try {
    co_await ensureLocalTracks();
  } catch (...) {
    *ready = false;
  }
}

kit::Task<void> QuickSearch::completeLocalResults(std::string query, std::int64_t generation) {
  try {
    co_await ensureLocalTracks();
  } catch (...) {
    co_return;
  }
  if (!fresh(query, generation)) co_return;
  // Ranked with the displayed rows included, because online hits may have been published already
  // and would otherwise vanish.
  std::vector<core::Track> list = rankQuickResults(query, localCandidates(true));
  // No match leaves the present state alone; this path can open the dropdown but does not close
  // it.
  if (list.empty()) co_return;
  QuickSearchState next = quickResults.value();
  if (searchFocus->hasFocus()) next.open = true;
  next.favouriteKeys = favouriteKeys;
  next.tracks = std::move(list);
  publish(std::move(next));
}

kit::Task<void> QuickSearch::runOnlineQuickSearch(std::string query, std::int64_t generation) {
  std::vector<core::Track> soundcloud, youtube;
  bool localReady = true;
  {
    // The two searches and the local wait start together; all three end
    // before anything is published.
    std::vector<kit::Task<void>> parts;
    parts.push_back(
        collect(searchProviderOrEmpty(sources_.searchProvider, query, "soundcloud"), &soundcloud));
    parts.push_back(
        collect(searchProviderOrEmpty(sources_.searchProvider, query, "youtube"), &youtube));
    parts.push_back(waitForLocalTracks(&localReady));
    co_await kit::when_all(std::move(parts));
  }
  // A failed local load publishes nothing, so the earlier rows stay in place.
  if (!localReady || !fresh(query, generation)) co_return;
  // The displayed rows are left out this time: the list is built anew from local tracks, then
  // SoundCloud, then YouTube hits.
  std::vector<core::Track> candidates = localCandidates(false);
  candidates.insert(candidates.end(), soundcloud.begin(), soundcloud.end());
  candidates.insert(candidates.end(), youtube.begin(), youtube.end());
  std::vector<core::Track> list = rankQuickResults(query, candidates);
  QuickSearchState next = quickResults.value();
  next.open = (!next.suggestions.empty() || !list.empty()) && searchFocus->hasFocus();
  next.favouriteKeys = favouriteKeys;
  next.tracks = std::move(list);
  publish(std::move(next));
}

kit::Task<void> QuickSearch::toggleQuickFavourite(core::Track track) {
  // Both are fixed before the wait: the key is what setKey changes, and the old state is what a
  // failure returns to.
  const std::string key = track.key();
  const bool wasFavourite = favouriteKeys.contains(key);
  auto setKey = [this, &key](bool favourite) {
    if (favourite)
      favouriteKeys.insert(key);
    else
      favouriteKeys.erase(key);
    // Starts from the state at the time of the call, so the second call, after the store answered,
    // keeps lists published in between.
    QuickSearchState next = quickResults.value();
    next.favouriteKeys = favouriteKeys;
    publish(std::move(next));
  };
  // The heart flips at once, before the store is asked.
  setKey(!wasFavourite);
  bool failed = false;
  bool liked = !wasFavourite;
  try {
    // A missing store takes the same path as a failing one, so the heart flips back.
    if (!sources_.toggleFavourite) throw std::runtime_error("no favourites store");
    // The store's answer decides, not the guess: if it says the track is still a favourite, the
    // final setKey puts the key back.
    liked = co_await sources_.toggleFavourite(track);
  } catch (...) {
    failed = true;
  }
  // The store changed: a failing notice to the other views must not make
  // the heart say otherwise.
  if (!failed && sources_.favouritesChanged) {
    try {
      sources_.favouritesChanged();
    } catch (...) {
    }
  }
  // Gone (the scope died) means this line is never reached.
  setKey(failed ? wasFavourite : liked);
}

// The track is taken by value because the reset drops the published rows, which a reference could
// point into.
kit::Task<void> QuickSearch::playQuickResult(core::Track track) {
  resetQuickResults();
  searchFocus->unfocus();
  QuickSearchPlayer* p = player();
  // Without a player the dropdown has still been closed and the focus released.
  if (!p) co_return;
  try {
    const std::optional<core::Track> current = p->currentTrack();
    // Choosing the current track toggles pause and play instead of starting it over.
    if (current && current->source == track.source && current->id == track.id) {
      if (p->playing())
        co_await p->pause();
      else
        co_await p->play();
    } else {
      // The last use of `track`, so it can be moved; the queue holds just this one, started at
      // index 0.
      std::vector<core::Track> one{std::move(track)};
      co_await p->playQueue(std::move(one), 0);
    }
  } catch (...) {
    // A failed start leaves the player as it was; the dropdown is closed.
  }
}

}  // namespace zevo::ui
