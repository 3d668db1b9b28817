#pragma once
// The state behind the main shell's unified search field: the field's text
// and focus, the dropdown of quick results (text suggestions from the core,
// tracks ranked from the user's favourites, history and sidebar playlists and
// then from SoundCloud and YouTube), the heart of a result row and playing a
// result. The shell owns one for its lifetime; its views
// (unified_search_field.h) only read it and call its operations.
//
// Main thread only. Every step that waits publishes only while this object
// lives, `searchGeneration` is still the one it started with and the trimmed
// field text is still its query; otherwise its answer is dropped. Pending
// steps die with the object (its task scope).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

inline constexpr auto kSuggestDelay = std::chrono::milliseconds(180);
inline constexpr auto kOnlineSearchDelay = std::chrono::milliseconds(260);

// What the dropdown shows; replaced as a whole on every change.
struct QuickSearchState {
  bool open = false;
  std::vector<std::string> suggestions;  // at most 4
  std::vector<core::Track> tracks;       // at most 5
  std::set<std::string> favouriteKeys;   // identity keys, to draw the hearts
  bool hasContent() const { return !suggestions.empty() || !tracks.empty(); }
  // Shown: open with something to show.
  bool visible() const { return open && hasContent(); }
  bool operator==(const QuickSearchState&) const = default;
};

// Where the quick search gets its data. Every function may throw; the quick
// search turns each failure into "nothing from that source".
struct QuickSearchSources {
  using SearchFn =
      std::function<kit::Task<std::vector<core::Track>>(std::string provider, std::string query)>;
  std::function<kit::Task<std::vector<std::string>>(std::string query)> suggestions;
  SearchFn searchProvider;
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
  // The listening history's tracks, newest first; unset: none.
  std::function<kit::Task<std::vector<core::Track>>()> listenHistory;
  // Likes or unlikes; answers whether the track is liked now.
  std::function<kit::Task<bool>(core::Track)> toggleFavourite;
  // After a toggle: the favourites changed (revision, sync request).
  std::function<void()> favouritesChanged;
};

// The core's binding: suggestions, provider search, favourites and the
// favourite toggle; the history through listenHistoryLoader(), else the
// stored history read directly (listen_history_reader.h); a toggle
// raises favouritesRevision and asks for a sync through syncRequestHook().
QuickSearchSources nativeQuickSearchSources();
// Installed by the listening statistics once they exist.
std::function<kit::Task<std::vector<core::Track>>()>& listenHistoryLoader();
// Installed by the sync service (a pass after its default delay); unset
// while there is none, and a request then does nothing.
std::function<void()>& syncRequestHook();

// The playback controller as quick results use it.
class QuickSearchPlayer {
 public:
  virtual ~QuickSearchPlayer() = default;
  virtual std::optional<core::Track> currentTrack() const = 0;
  virtual bool playing() const = 0;
  virtual kit::Task<void> play() = 0;
  virtual kit::Task<void> pause() = 0;
  virtual kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex) = 0;
  // Runs `fn` when the current track or the playing flag may have changed.
  [[nodiscard]] virtual kit::Subscription onChanged(std::function<void()> fn) = 0;
};
// The process-wide playback controller through that port; null before the
// start-up made one.
QuickSearchPlayer* processQuickSearchPlayer();

// Hint and scope chip of the field on the current page (Russian texts,
// translated when shown).
struct SearchScope {
  std::string hint;
  std::string chip;  // empty: no chip
  bool operator==(const SearchScope&) const = default;
};
SearchScope searchScopeOf(const DesktopNavState& nav);
// Library, favourites and history filter their own lists instead.
bool isFilterTab(DesktopNavTab tab);

// The field's text and focus when the shell owns them, and the shell's flag
// that is true while it writes the text itself.
struct QuickSearchField {
  std::shared_ptr<kit::TextEditingController> text;
  std::shared_ptr<kit::FocusNode> focus;
  const bool* shellWriting = nullptr;
};

class QuickSearch {
 public:
  using PlayerFn = std::function<QuickSearchPlayer*()>;
  // `nav` outlives this object. `player` answers the player to use now
  // (null: none yet). Parts of `field` left empty are made here.
  QuickSearch(DesktopNavState& nav, QuickSearchSources sources,
              PlayerFn player = processQuickSearchPlayer, QuickSearchField field = {});
  ~QuickSearch();
  QuickSearch(const QuickSearch&) = delete;
  QuickSearch& operator=(const QuickSearch&) = delete;

  DesktopNavState& nav() const { return *nav_; }

  std::shared_ptr<kit::TextEditingController> searchText;
  std::shared_ptr<kit::FocusNode> searchFocus;
  kit::ValueNotifier<QuickSearchState> quickResults;
  // The shell's own set of favourite keys: filled by each local load and
  // changed at once by the hearts.
  std::set<std::string> favouriteKeys;
  std::optional<std::vector<core::Track>> cachedFavourites, cachedHistory;
  kit::Timer suggestTimer, searchTimer;
  // Only grows; every query change and every reset makes running steps stale.
  std::int64_t searchGeneration = 0;
  // Raised by every submit; the search page searches again when it changes.
  kit::ValueNotifier<int> searchSubmitCount{0};
  bool applyingSearchText = false;
  // The sidebar's playlists in sidebar order (set by the shell).
  std::function<OrderedPlaylists()> playlists;
  // The shell's own submit: raises its submit serial, shows the search page
  // with the navigation query and rebuilds (so the same query searches
  // again). Unset: the search page is selected here.
  std::function<void()> shellSubmit;
  // The shell's own clear (it resets these results through its slot);
  // unset: cleared here.
  std::function<void()> shellClear;

  // Writes the field: the caret at the end, nothing composing; the change
  // handler ignores the write.
  void setSearchText(std::string text);
  // Cancels both timers, raises the generation and closes and empties the
  // dropdown (the favourite keys stay).
  void resetQuickResults();
  // The field's text listener.
  void onSearchChanged(const std::string& text);
  // The field's submit action, and a tapped suggestion.
  void submitSearch(const std::string& text);
  void onSearchFocusChanged();
  // Favourites, history or synced data changed: drop both caches, and
  // republish the favourite keys when the dropdown shows tracks.
  void refreshFavouriteKeys();
  // Resets the quick results, empties the text and the navigation query.
  void clearSearch();

  // The running local load, a new one when a cache is missing, or done.
  kit::Task<void> ensureLocalTracks();
  kit::Task<void> loadLocalTracks();
  bool localLoadRunning() const { return localLoad_ != nullptr; }
  // Favourites, then history, then the sidebar playlists' tracks, each
  // identity key once; with `includeShown` the tracks shown now at the end.
  std::vector<core::Track> localCandidates(bool includeShown = false) const;

  // The three steps a query starts (exposed for tests).
  kit::Task<void> runSuggestions(std::string query, std::int64_t generation);
  kit::Task<void> completeLocalResults(std::string query, std::int64_t generation);
  kit::Task<void> runOnlineQuickSearch(std::string query, std::int64_t generation);

  // The heart of a result row: flips at once, then follows the answer, and
  // flips back when the toggle fails.
  kit::Task<void> toggleQuickFavourite(core::Track track);
  // Tapping a result row: the current track pauses or plays, another one
  // plays alone.
  kit::Task<void> playQuickResult(core::Track track);

  // Starts a heart toggle or a play in this object's scope (view actions).
  void spawn(kit::Task<void> task) { scope_.spawn(std::move(task)); }

  bool filterMode() const { return isFilterTab(nav_->tab); }
  bool writingText() const { return applyingSearchText || (shellWriting_ && *shellWriting_); }
  QuickSearchPlayer* player() const { return player_ ? player_() : nullptr; }

 private:
  struct LocalLoad;
  bool fresh(const std::string& query, std::int64_t generation) const;
  void publish(QuickSearchState next) { quickResults.set(std::move(next)); }
  kit::Task<std::vector<core::Track>> favouritesOrEmpty();
  kit::Task<std::vector<core::Track>> historyOrEmpty();
  kit::Task<void> runLocalLoad(std::shared_ptr<LocalLoad> load);
  kit::Task<void> republishFavouriteKeys();
  // Sets *ready false when the local load failed.
  kit::Task<void> waitForLocalTracks(bool* ready);

  DesktopNavState* nav_;
  QuickSearchSources sources_;
  PlayerFn player_;
  const bool* shellWriting_ = nullptr;
  std::shared_ptr<LocalLoad> localLoad_;
  std::string lastText_;
  bool lastFocus_ = false;
  DesktopNavTab lastTab_;
  std::vector<kit::Subscription> subscriptions_;
  kit::TaskScope scope_;  // last: its chains die before the state they use
};

// Trimmed of white space at both ends (Unicode white space included).
std::string trimSearchText(std::string_view text);

}  // namespace zevo::ui
