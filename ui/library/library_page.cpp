/*
 * Shows three views from one page state: the root with its tiles, a single collection with its
 * tracks, or the downloads page, chosen on each build from the page's arguments. Data flows one
 * way: a revision change starts a short timer, the timer starts a reload, and the reload stores a
 * new snapshot in the process-wide cache, from which the page takes shared pointers and rebuilds.
 * Rows, menus and the play queue share the snapshot's track lists and refer to tracks by their
 * index in the full list. Likes made on the page lie over the snapshot until the next reload
 * replaces it.
 */
#include "ui/library/library_page.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "toolkit/async/completer.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/common/controls/width_report.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/quick_track_menu.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/library/import_wizard.h"
#include "ui/library/library_backend.h"
#include "ui/library/library_data.h"
#include "ui/library/library_tiles.h"
#include "ui/library/playlist_share.h"
#include "ui/library/tile_cover.h"
#include "ui/library/tile_style_sheet.h"
#include "ui/library/tiles_layout.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/stats/year_banner.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

// Side inset of the page in px. The track rows and their column header use 8 less, that is 14.
constexpr double kPageInset = 22;

using SharedTracks = std::shared_ptr<const std::vector<core::Track>>;
// Scroll distance in px below which the header's backdrop keeps moving: at 299 it is active, at
// 300 it rests.
constexpr double kHeaderActiveOffset = 300;

// Wraps playback commands that are spawned with nobody awaiting them, so a failed start or pause
// ends here instead of leaving the task as an exception.
kit::Task<void> ignoringFailure(kit::Task<void> t) {
  try {
    co_await std::move(t);
  } catch (...) {
  }
}

// Callbacks that can outlive the page, such as those of menus, rows and timers, hold a weak
// pointer and test mounted() before they touch it. The scroll, navigation and revision listeners
// capture `this` instead, since their subscriptions are members and go with the state.
class LibraryPageState : public kit::State<LibraryPage> {
 public:
  void initState() override {
    // The cached library and its favourite keys are shared, not copied:
    // 2,000 favourites cost the first frame a few milliseconds otherwise.
    data_ = libraryCache().snapshot();
    sharedLists_.clear();
    favouriteKeys_ = libraryCache().favouriteKeys();
    likedNow_.clear();
    // A cached library that holds something is shown at once. An empty cache can mean "not read
    // yet" as well as "nothing there", so the page shows progress until the first reload answers.
    loaded_ = !data_->favourites.empty() || !data_->playlists.empty();
    scroll_ = std::make_shared<kit::ScrollController>();
    scrollSub_ = scroll_->listen([this] { updateScrollFlag(); });
    followNav();
    // A change of the favourites, of the library or of the sync state leads to the same delayed
    // reload; the page does not track which part changed.
    for (const kit::Listenable* l : std::initializer_list<const kit::Listenable*>{
             &favouritesRevision(), &libraryRevision(), &syncRevision()}) {
      revisionSubs_.push_back(l->listen([this] { scheduleReload(); }));
    }
    // A finished or removed download changes the marks but not the library, so it refreshes the
    // marks alone and spares a reload.
    if (const kit::Listenable* downloads = libraryDownloadsHooks().revision)
      revisionSubs_.push_back(downloads->listen([this] { scheduleOfflineRefresh(); }));
    // Read once by hand, because the player's callback comes with the next change and the first
    // build already needs the current track.
    readNowPlaying();
    if (ShellPlayback* p = playerControllerOrNull()) {
      playerSub_ = p->onChanged([this] {
        if (!mounted()) return;
        setState([this] { readNowPlaying(); });
      });
    }
    // The page is built inside a frame and shows what the library held
    // before; the fresh read starts once that frame is done.
    auto weak = weakThis<LibraryPageState>();
    reloadTimer_ = kit::Timer::once(0ms, [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->reload(PlaylistsRead::fresh));
    });
  }

  void didUpdateView(const LibraryPage& old) override {
    // The same state can be given new arguments, so the query subscription has to move to the new
    // navigation object.
    if (old.nav != view().nav) followNav();
    if (old.favourites != view().favourites || old.collectionId != view().collectionId) {
      // The scroll listener runs only on scrolling, so the flag is worked out again here when
      // another collection is shown. Without a known position the list counts as being at the top.
      headerActive_ = !scroll_->hasPixels() || scroll_->pixels() < kHeaderActiveOffset;
      scheduleOfflineRefresh();
    }
  }

  // Cancels the waiting reload and mark refresh and the tasks of the page's scope. Work started
  // with kit::spawn, such as playback or a playlist dialog, is not in that scope and goes on after
  // the page has closed.
  void dispose() override {
    reloadTimer_.cancel();
    offlineTimer_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const LibraryPage& v = view();
    // This reserved id is tested before anything else, so it is not looked up as a playlist and
    // reported as missing. If the downloads factory is absent or returns null, the title stands
    // alone.
    if (v.collectionId && *v.collectionId == "__downloads__") {
      if (v.downloadsPage) {
        if (ViewPtr page = v.downloadsPage()) return page;
      }
      return kit::padding(
          kit::EdgeInsets::only(28, 8, 28, 0),
          kit::align(kit::Alignment::topLeft(),
                     libraryLine(translate("Скачанное"), libraryTitleStyle(shellColorsOf(ctx)))));
    }
    ViewPtr body = !v.favourites && !v.collectionId ? rootView(ctx) : collectionView(ctx);
    // The body is wrapped so that its real width comes back through widthChanged(). The first
    // build has no report yet and lays out with the window's width.
    return widthReport([this](double w) { widthChanged(w); }, body);
  }

 private:
  // ---- data ----

  void followNav() {
    // The old subscription is dropped first, also when the new navigation object is null. The
    // query is then copied at once, so a page opened while a search is active filters from its
    // first build.
    navSub_ = {};
    if (DesktopNavState* nav = view().nav) {
      lastQuery_ = nav->searchQuery;
      navSub_ = nav->listen([this] { followQuery(); });
    }
  }

  void followQuery() {
    DesktopNavState* nav = view().nav;
    // The navigation object reports other changes than the query too. Comparing with the last
    // query keeps those from rebuilding the page.
    if (!nav || nav->searchQuery == lastQuery_ || !mounted()) return;
    setState([&] { lastQuery_ = nav->searchQuery; });
  }

  void updateScrollFlag() {
    if (!scroll_->hasPixels()) return;
    const double px = scroll_->pixels();
    // The comparison below makes the page rebuild when the 300 px mark is crossed, not at every
    // scroll step. A position that is not finite counts as away from the top.
    const bool flag = std::isfinite(px) && px < kHeaderActiveOffset;
    if (flag != headerActive_ && mounted()) setState([&] { headerActive_ = flag; });
  }

  void readNowPlaying() {
    // Both fields are cleared first, so a missing player or an empty queue leaves no row marked as
    // current. The method calls no setState itself: initState uses it before the first build, the
    // player's callback wraps it.
    currentUrl_.reset();
    playing_ = false;
    if (ShellPlayback* p = playerControllerOrNull()) {
      if (auto t = p->currentTrack()) currentUrl_ = t->url;
      playing_ = p->playing();
    }
  }

  void scheduleReload() {
    auto weak = weakThis<LibraryPageState>();
    // The wait lets a burst of changes settle before the library is read. ifChanged allows the
    // playlists already read to be used again; reload() joins requests that arrive while a read is
    // running.
    reloadTimer_ = kit::Timer::once(80ms, [weak] {
      if (auto s = weak.lock(); s && s->mounted())
        s->scope_.spawn(s->reload(PlaylistsRead::ifChanged));
    });
  }

  void scheduleOfflineRefresh() {
    auto weak = weakThis<LibraryPageState>();
    // Separate from the reload timer, so a change in the downloads neither delays a pending reload
    // nor replaces it.
    offlineTimer_ = kit::Timer::once(140ms, [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->refreshOfflineMarks());
    });
  }

  // One reload at a time; one asked for while it runs runs once more after
  // it. A reload that follows changes reuses the playlists when only the
  // favourites changed; the page's first asks the core.
  kit::Task<void> reload(PlaylistsRead how) {
    // A wish for a fresh read is remembered even if a reload is already running, and a later
    // ifChanged does not weaken it. If fresh is asked for during a running pass and ifChanged
    // after it, the next pass is still fresh.
    if (how == PlaylistsRead::fresh) nextRead_ = how;
    if (reloading_) {
      // A flag, not a counter: three requests during one pass lead to one more pass, which sees
      // the result of all three changes.
      reloadPending_ = true;
      co_return;
    }
    reloading_ = true;
    do {
      reloadPending_ = false;
      // Taking the wish also puts it back to ifChanged, so one fresh request pays for one fresh
      // read and a repeated pass is cheap again unless asked otherwise.
      const PlaylistsRead read = std::exchange(nextRead_, PlaylistsRead::ifChanged);
      co_await reloadOnce(read);
      if (!mounted()) co_return;
    } while (reloadPending_);
    reloading_ = false;
  }

  kit::Task<void> reloadOnce(PlaylistsRead how) {
    TilesLayout& layout = TilesLayout::shared();
    try {
      // The layout has to be loaded before updateCounts() works on it below. If loading fails, the
      // library is still read and shown with the layout as it stands.
      co_await layout.load();
    } catch (...) {
    }
    try {
      LibrarySnapshot fresh = co_await loadLibrarySnapshot(how);
      // The counts are taken from `fresh` before the next statement moves it into the cache; after
      // the move there would be nothing left to count.
      std::vector<std::string> order = layout.updateCounts(libraryCounts(fresh));
      // The cache is filled before the mounted() test, so a read that ends after the page was
      // closed still serves the next page.
      libraryCache() = std::move(fresh);
      if (!mounted()) co_return;
      // These fields change in one step because they depend on each other. The shared lists point
      // into the previous snapshot, and indexes taken from the new one would not fit them. The
      // likes held over the old keys are dropped because the new keys already come from a later
      // read.
      setState([&] {
        data_ = libraryCache().snapshot();
        sharedLists_.clear();
        favouriteKeys_ = libraryCache().favouriteKeys();
        likedNow_.clear();
        tileOrder_ = std::move(order);
        loaded_ = true;
      });
      // The marks are worked out from the collections' tracks, so a new snapshot needs them worked
      // out again.
      scheduleOfflineRefresh();
    } catch (...) {
      // After a failed first read the progress view gives way to what the page has. If something
      // was already shown, it stays untouched.
      if (mounted() && !loaded_) setState([this] { loaded_ = true; });
    }
  }

  kit::Task<void> refreshOfflineMarks() {
    const auto& keys = libraryDownloadsHooks().downloadedKeys;
    // Without a downloads hook there is nothing to ask, and no track or collection gets a mark.
    if (!keys) co_return;
    try {
      std::set<std::string> downloaded = co_await keys();
      if (!mounted()) co_return;
      // Uses data_ as it is after the wait, since a reload may have replaced the snapshot in the
      // meantime. Both sets are then stored together, so the rows' marks and the tiles' marks come
      // from the same answer.
      std::set<std::string> offline = offlineCollections(*data_, downloaded);
      setState([&] {
        downloaded_ = std::move(downloaded);
        offline_ = std::move(offline);
      });
    } catch (...) {
    }
  }

  kit::Task<void> toggleLike(core::Track track) {
    const std::string key = track.key();
    const bool wasLiked = isLiked(key);
    // The heart changes before the backend answers, so the click is felt at once. For a track that
    // was not liked, the steps are: shown as liked, backend asked, then its answer stored, or the
    // old "not liked" put back if the call throws.
    setState([&] { setLiked(key, !wasLiked); });
    try {
      const bool liked = co_await libraryBackend().toggleFavourite(track);
      // Bumped even if the page has closed, since other listeners need the change too. On this
      // page it starts a delayed reload, after which the loaded keys take over from the local
      // entry.
      bump(favouritesRevision());
      // The backend's answer replaces the guess, so the two may differ without leaving a wrong
      // heart behind.
      if (mounted()) setState([&] { setLiked(key, liked); });
    } catch (...) {
      noticeLibraryWriteFailure("like", std::current_exception());
      if (mounted()) setState([&] { setLiked(key, wasLiked); });
    }
  }

  // A like changed here holds over the loaded keys until the next reload.
  void setLiked(const std::string& key, bool liked) { likedNow_[key] = liked; }
  bool isLiked(const std::string& key) const {
    // The local entry is asked first and may also say "no": a track just unliked is still among
    // the loaded keys, and without this its heart would stay filled until the reload.
    if (auto it = likedNow_.find(key); it != likedNow_.end()) return it->second;
    return favouriteKeys_->contains(key);
  }

  void widthChanged(double w) {
    // Differences under half a pixel are ignored, so a width going from 800 to 800.3 causes no
    // rebuild. This also ends the cycle in which a rebuild reports the same width again.
    if (!std::isfinite(w) || std::abs(w - width_) < 0.5) return;
    // Reported during layout: the rebuild waits for the next turn.
    auto weak = weakThis<LibraryPageState>();
    widthTimer_ = kit::Timer::once(0ms, [weak, w] {
      if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->width_ = w; });
    });
  }

  // ---- actions ----

  PlaylistActionHost actionHost() {
    // Playlist dialogs can stay open longer than the page, so they get functions instead of
    // pointers. Each one checks the page anew; context and nav give null once it is gone, and
    // openPlaylist then does nothing.
    PlaylistActionHost h;
    auto weak = weakThis<LibraryPageState>();
    h.mounted = [weak] {
      auto s = weak.lock();
      return s && s->mounted();
    };
    h.context = [weak]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
    h.nav = [weak]() -> DesktopNavState* {
      auto s = weak.lock();
      return s && s->mounted() ? s->view().nav : nullptr;
    };
    h.openPlaylist = [weak](const std::string& id) {
      if (auto s = weak.lock(); s && s->mounted() && s->view().nav)
        s->view().nav->openLibraryCollection(id);
    };
    return h;
  }

  // A collection's tracks as one shared list for the rows and the queue,
  // made once for each snapshot of the library. No copy: it is kept by the
  // list it lives in, which equal reads of the library keep too, rather
  // than by the whole snapshot, so a queue playing it holds nothing more.
  SharedTracks sharedTracksOf(const std::string& id) {
    // The lookup creates an empty slot for a new id, which the code below fills; later calls for
    // the same id return the same pointer.
    auto& slot = sharedLists_[id];
    if (slot) return slot;
    if (id == kFavouritesTileId) {
      slot = data_->favourites.pointer();
    } else if (const core::Playlist* p = data_->playlistById(id)) {
      // This pointer shares ownership of the whole playlist list but points at one playlist's
      // tracks. The tracks therefore stay valid while a row or the queue holds them, even after
      // data_ has been replaced.
      slot = SharedTracks(data_->playlists.pointer(), &p->tracks);
    }
    // An unknown id gets an empty list rather than null, so callers can ask for its size without a
    // test.
    if (!slot) slot = std::make_shared<const std::vector<core::Track>>();
    return slot;
  }

  // Returns a reference into data_, which a reload replaces. Use it within one call and do not
  // keep it over a wait; sharedTracksOf() is the form to keep. The static empty list gives an
  // unknown id something to refer to.
  const std::vector<core::Track>& tracksOf(const std::string& id) const {
    static const std::vector<core::Track> none;
    if (id == kFavouritesTileId) return data_->favourites;
    const core::Playlist* p = data_->playlistById(id);
    return p ? p->tracks : none;
  }

  void openTile(const std::string& id) {
    DesktopNavState* nav = view().nav;
    if (!nav) return;
    // Favourites have a tab of their own, so they are selected there and not opened as a
    // collection of the library tab.
    if (id == kFavouritesTileId) {
      nav->select(DesktopNavTab::favorites);
    } else {
      nav->openLibraryCollection(id);
    }
  }

  // The queue shares the collection's records: a long one is never copied.
  void playTracks(const SharedTracks& tracks, int start) {
    // `start` is an index into the whole list, not into the filtered rows. Without a player, or
    // with an empty list, nothing happens.
    if (ShellPlayback* p = playerControllerOrNull(); p && tracks && !tracks->empty())
      kit::spawn(ignoringFailure(p->playSharedQueue(tracks, start)));
  }

  void playTile(const std::string& id) {
    const auto& tracks = tracksOf(id);
    // Play on an empty collection opens it instead, where the page explains how to add tracks.
    if (tracks.empty()) {
      openTile(id);
      return;
    }
    playTracks(sharedTracksOf(id), 0);
  }

  void togglePin(const std::string& id) {
    auto weak = weakThis<LibraryPageState>();
    // The id and the weak pointer are parameters, not captures. A coroutine keeps copies of its
    // parameters, while the captures live in the lambda object, which is gone at the end of this
    // statement even though the task is still waiting.
    scope_.spawn([](std::string id, std::weak_ptr<LibraryPageState> weak) -> kit::Task<void> {
      co_await TilesLayout::shared().togglePinned(id);
      bump(libraryRevision());
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState();
      // The pin state is read after the toggle has finished, so the message names the new state.
      showAppSnackBar(s->context(), translate(TilesLayout::shared().isPinned(id)
                                                  ? "Плитка закреплена на своём месте"
                                                  : "Плитка откреплена"));
    }(id, weak));
  }

  void toggleView() {
    auto weak = weakThis<LibraryPageState>();
    scope_.spawn([](std::weak_ptr<LibraryPageState> weak) -> kit::Task<void> {
      try {
        // A failure is ignored here and the page is redrawn all the same, from whatever view the
        // layout now holds.
        co_await TilesLayout::shared().toggleView();
      } catch (...) {
      }
      bump(libraryRevision());
      if (auto s = weak.lock(); s && s->mounted()) s->setState();
    }(weak));
  }

  void showTileMenu(const std::string& id, kit::Offset at) {
    if (!mounted()) return;
    const bool fav = id == kFavouritesTileId;
    const core::Playlist* playlist = data_->playlistById(id);
    // The collection may have been deleted since the tile was built; then no menu opens.
    if (!fav && !playlist) return;
    // The reference serves only the test for tracks just below. The menu's actions carry the id
    // and look the tracks up when chosen, so they work on the list of that moment.
    const std::vector<core::Track>& tracks = tracksOf(id);
    std::vector<kit::MenuItem> items;
    if (!tracks.empty()) {
      items.push_back(
          menuRow("Слушать", "play_arrow", act([id](LibraryPageState& s) { s.playTile(id); })));
      items.push_back(
          menuRow("Перемешать", "shuffle", act([id](LibraryPageState& s) { s.shuffleTile(id); })));
      items.push_back({.divider = true});
    }
    appendCollectionItems(items, id, fav ? nullptr : playlist, false);
    // The menu is anchored to a rectangle of 1 by 1 px at the pointer.
    kit::showMenu(context(), kit::Rect{at.x, at.y, 1, 1}, std::move(items),
                  libraryMenuOptions(shellColorsOf(context())));
  }

  // The collection menu of the header's "Ещё" button.
  void showCollectionMenu(const std::string& id, kit::Offset at) {
    if (!mounted()) return;
    const bool fav = id == kFavouritesTileId;
    const core::Playlist* playlist = data_->playlistById(id);
    if (!fav && !playlist) return;
    std::vector<kit::MenuItem> items;
    // Unlike the tile's menu, this one has no play and shuffle rows, which the header shows as
    // buttons, and it adds the download and import items.
    appendCollectionItems(items, id, fav ? nullptr : playlist, true);
    kit::showMenu(context(), kit::Rect{at.x, at.y, 1, 1}, std::move(items),
                  libraryMenuOptions(shellColorsOf(context())));
  }

  // A menu row with its icon: `tone` colours the icon (accent) or the icon
  // and the label (error).
  enum class Tone { plain, accent, error };
  // Takes the untranslated Russian text and translates it here, so callers must not translate it
  // first.
  kit::MenuItem menuRow(const char* russian, const char* icon, std::function<void()> onSelected,
                        Tone tone = Tone::plain, bool filled = false) {
    const ShellColors& c = shellColorsOf(context());
    const std::uint32_t tint = tone == Tone::error    ? c.error
                               : tone == Tone::accent ? c.primary
                                                      : c.onSurfaceVariant;
    kit::TextStyle style = libraryMenuOptions(c).style;
    // The error tone colours the label as well as the icon; the accent tone leaves the label as it
    // is.
    if (tone == Tone::error) style = style.withColor(argb(c.error));
    return libraryMenuItem(translate(russian), icon, argb(tint), std::move(onSelected), style,
                           filled);
  }

  void appendCollectionItems(std::vector<kit::MenuItem>& items, const std::string& id,
                             const core::Playlist* playlist, bool collectionMenu) {
    const TilesLayout& layout = TilesLayout::shared();
    const bool pinned = layout.isPinned(id);
    items.push_back(menuRow(pinned ? "Открепить" : "Закрепить", "push_pin",
                            act([id](LibraryPageState& s) { s.togglePin(id); }),
                            pinned ? Tone::accent : Tone::plain, pinned));
    // A null playlist stands for the favourites. They get the cover, tile style and download items
    // and then return, so the rename, share and delete items below can rely on a real playlist.
    if (!playlist) {
      items.push_back(menuRow("Сменить обложку", "photo_camera",
                              act([](LibraryPageState& s) { s.changeFavouritesCover(); })));
      items.push_back(menuRow("Оформление плитки", "palette",
                              act([](LibraryPageState& s) { showTileStyleSheet(s.context()); })));
      if (collectionMenu) appendDownloadItems(items, id, nullptr);
      return;
    }
    // One copy for the menu's closures, made whole only by the one chosen.
    const auto p = std::make_shared<const core::Playlist>(*playlist);
    items.push_back(menuRow("Переименовать", "edit", act([p](LibraryPageState& s) {
                              kit::spawn(promptRenamePlaylist(s.actionHost(), *p));
                            })));
    items.push_back(menuRow("Сменить обложку", "photo_camera",
                            act([id](LibraryPageState& s) { s.changePlaylistCover(id); })));
    // Offered only while the layout holds a cover of its own for this id; otherwise there is
    // nothing to reset.
    if (layout.coverFor(id)) {
      items.push_back(menuRow("Сбросить обложку", "restart_alt",
                              act([p](LibraryPageState& s) { s.resetCover(*p); })));
    }
    if (playlistSharingAvailable()) {
      items.push_back(menuRow("Поделиться", "share", act([p](LibraryPageState& s) {
                                kit::spawn(copyPlaylistLink(shareOutletOf(s.actionHost()), *p));
                              })));
    }
    if (collectionMenu) appendDownloadItems(items, id, playlist);
    if (collectionMenu) {
      items.push_back(menuRow("Перенос музыки", "move_to_inbox", act([](LibraryPageState& s) {
                                openImportWizard(s.context(), s.view().nav);
                              })));
    }
    items.push_back({.divider = true});
    items.push_back(menuRow("Удалить плейлист", "delete", act([p](LibraryPageState& s) {
                              kit::spawn(confirmDeletePlaylist(s.actionHost(), *p));
                            }),
                            Tone::error));
  }

  // "Скачать весь плейлист" (favourites: "Скачать всё любимое") while a
  // track that can be downloaded is not; nothing for local files only.
  void appendDownloadItems(std::vector<kit::MenuItem>& items, const std::string& id,
                           const core::Playlist* playlist) {
    const LibraryDownloadsHooks& hooks = libraryDownloadsHooks();
    const std::vector<core::Track>& tracks = tracksOf(id);
    // Local tracks are already on the device. A collection made of nothing else, or an empty one,
    // gets no download item at all.
    const bool downloadable = std::any_of(tracks.begin(), tracks.end(),
                                          [](const core::Track& t) { return t.source != "local"; });
    if (!downloadable) return;
    const std::string name = playlist ? playlist->name : translate("Любимое");
    // The menu offers either removal or download, never both. A collection with some tracks still
    // missing is not in offline_, so it gets the download item. If the hook for the matching
    // action is not set, no row is added.
    if (offline_.contains(id)) {
      if (!hooks.removeCollectionDownloads) return;
      items.push_back(
          menuRow("Удалить из офлайна", "download_done", act([id, name](LibraryPageState& s) {
                    // The tracks are looked up when the item is chosen, so a reload that happens
                    // while the menu is open is taken into account.
                    s.scope_.spawn(libraryDownloadsHooks().removeCollectionDownloads(
                        s.context(), s.weakThis<LibraryPageState>(), name, s.tracksOf(id)));
                  }),
                  Tone::accent));
      return;
    }
    if (!hooks.downloadCollection) return;
    items.push_back(
        menuRow(playlist ? "Скачать весь плейлист" : "Скачать всё любимое", "download",
                act([id, name](LibraryPageState& s) {
                  s.scope_.spawn(libraryDownloadsHooks().downloadCollection(
                      s.context(), s.weakThis<LibraryPageState>(), name, id, s.tracksOf(id)));
                })));
  }

  std::function<void()> act(std::function<void(LibraryPageState&)> fn) {
    // Turns an action on the page into a plain callback for a menu row. The action runs only if
    // the page is still mounted when the row is chosen; otherwise the click has no effect.
    return [weak = weakThis<LibraryPageState>(), fn = std::move(fn)] {
      if (auto s = weak.lock(); s && s->mounted()) fn(*s);
    };
  }

  void shuffleTile(const std::string& id) {
    // The test uses the plain reference, and the shared list is made only when there is something
    // to play.
    if (ShellPlayback* p = playerControllerOrNull(); p && !tracksOf(id).empty())
      kit::spawn(ignoringFailure(p->playSharedQueueShuffled(sharedTracksOf(id))));
  }

  // The page's context while it is shown.
  ShownContext shownContext() {
    // Cover dialogs wait for the user, so they ask for the context each time they need it and get
    // null once the page has closed.
    return [weak = weakThis<LibraryPageState>()]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
  }

  void changePlaylistCover(std::string id) {
    kit::spawn(changeCover(shownContext(), std::move(id)));
  }
  // No id stands for the favourites.
  void changeFavouritesCover() { kit::spawn(changeCover(shownContext(), std::nullopt)); }

  // Static, so the task holds no pointer to the page while it waits and can outlive it. It also
  // drops the result, which gives kit::spawn a task without a value.
  static kit::Task<void> changeCover(ShownContext where, std::optional<std::string> playlistId) {
    (void)co_await changeTileCover(std::move(where), std::move(playlistId));
  }

  void resetCover(const core::Playlist& p) {
    kit::spawn(resetPlaylistCover(shownContext(), p.id, p.name));
  }

  void showTrackMenuFor(const core::Track& track, const std::optional<std::string>& playlistId,
                        bool inFavourites, kit::Offset at) {
    if (!mounted()) return;
    QuickTrackMenuRequest r;
    r.kind = QuickTrackMenuKind::libraryRow;
    r.track = track;
    r.at = at;
    r.playlistId = playlistId;
    r.inFavourites = inFavourites;
    // The like state and the downloaded keys are those of the moment the menu opens. Toggling goes
    // back through the page, so its own heart changes with the menu's action.
    r.liked = isLiked(track.key());
    r.downloadedKeys = downloaded_;
    auto weak = weakThis<LibraryPageState>();
    r.toggleLike = [weak, track] {
      if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->toggleLike(track));
    };
    r.alive = weak;
    showQuickTrackMenu(context(), std::move(r));
  }

  void playPause(const core::Track& track, const SharedTracks& list, int index) {
    ShellPlayback* p = playerControllerOrNull();
    if (!p) return;
    // The button of the current track pauses or resumes it; the button of another track starts the
    // list from that track. Tracks are compared by url, so the current one is recognised in
    // whichever list it is shown.
    if (currentUrl_ && *currentUrl_ == track.url) {
      kit::spawn(ignoringFailure(playing_ ? p->pause() : p->play()));
      return;
    }
    playTracks(list, index);
  }

  // `list` is shared by every row of the list: a row's callbacks hold it,
  // never a copy (2,000 favourites copied into each row's two play
  // callbacks made each built row cost milliseconds).
  ViewPtr trackRow(const SharedTracks& list, int index, int number,
                   std::optional<std::string> playlistId, bool inFavourites = false) {
    // `index` is the place in the whole list and must be inside it; `number` is only the figure
    // shown in the row.
    const core::Track& t = (*list)[std::size_t(index)];
    LibraryTrackRowModel m;
    m.number = number;
    m.track = t;
    // The test for an empty url keeps tracks without one from being marked as current when the
    // playing track has none either.
    m.current = currentUrl_ && !t.url.empty() && *currentUrl_ == t.url;
    m.playing = m.current && playing_;
    m.favourite = isLiked(t.key());
    m.downloaded = downloaded_.count(t.key()) > 0;
    auto weak = weakThis<LibraryPageState>();
    auto with = [weak](std::function<void(LibraryPageState&)> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    m.onTap = with([list, index](LibraryPageState& s) { s.playTracks(list, index); });
    m.onPlayPause = with([list, index](LibraryPageState& s) {
      s.playPause((*list)[std::size_t(index)], list, index);
    });
    // This callback keeps a copy of one track rather than its index, so it toggles the track the
    // row showed.
    m.onToggleFavourite = with([t](LibraryPageState& s) { s.scope_.spawn(s.toggleLike(t)); });
    m.onArtist = with([t](LibraryPageState& s) { openArtistOf(s.context(), t); });
    m.onMenu = [weak, t, playlistId, inFavourites](kit::Offset at) {
      if (auto s = weak.lock(); s && s->mounted())
        s->showTrackMenuFor(t, playlistId, inFavourites, at);
    };
    // The key follows the track, not the position, so a row can be matched to its track again when
    // filtering or a reload moves it.
    return kit::keyed(kit::Key("row_" + t.key()), libraryTrackRow(std::move(m)));
  }

  // ---- the root view ----

  double available(kit::BuildContext& ctx) const {
    // The reported width is more exact, as the page may be narrower than the window; the window's
    // width fills in until the first report.
    return width_ > 0 ? width_ : kit::mediaOf(ctx).size.width;
  }

  CollectionTileModel tileModel(const std::string& id, bool list) {
    const TilesLayout& layout = TilesLayout::shared();
    const bool fav = id == kFavouritesTileId;
    const std::vector<core::Track>& tracks = tracksOf(id);
    CollectionTileModel m;
    const core::Playlist* playlist = nullptr;
    // Callers must pass an id found in data_. rootView() takes its ids from rootTileIds(), which
    // leaves unknown playlists out, so the exception marks a broken rule rather than a normal
    // case.
    if (!fav && !(playlist = data_->playlistById(id))) throw std::out_of_range("no playlist " + id);
    m.title = fav ? translate("Любимые треки") : playlist->name;
    m.subtitle = trackCountLabel((long long)tracks.size());
    // List rows put the kind in front of the count; grid tiles show the count alone.
    if (list) m.subtitle = translate(fav ? "Избранное" : "Плейлист") + " · " + m.subtitle;
    std::optional<double> iconSize;
    if (list) iconSize = 24;
    m.cover =
        fav ? favouritesTileIcon(layout, iconSize) : playlistCover(layout, *playlist, iconSize);
    m.pinned = layout.isPinned(id);
    m.downloaded = offline_.count(id) > 0;
    m.playable = !tracks.empty();
    auto weak = weakThis<LibraryPageState>();
    m.onOpen = [weak, id] {
      if (auto s = weak.lock(); s && s->mounted()) s->openTile(id);
    };
    m.onPlay = [weak, id] {
      if (auto s = weak.lock(); s && s->mounted()) s->playTile(id);
    };
    m.onTogglePin = [weak, id] {
      if (auto s = weak.lock(); s && s->mounted()) s->togglePin(id);
    };
    m.onMenu = [weak, id](kit::Offset at) {
      if (auto s = weak.lock(); s && s->mounted()) s->showTileMenu(id, at);
    };
    return m;
  }

  ViewPtr rootHeader(const ShellColors& c, std::string_view q, int results, bool wide) {
    const TilesLayout& layout = TilesLayout::shared();
    kit::Children title{libraryLine(translate("Медиатека"), libraryTitleStyle(c))};
    // The pill appears only during a search. Its number adds tiles and tracks: 3 matching tiles
    // and 12 matching tracks give 15.
    if (!q.empty()) {
      title.push_back(kit::sizedBox(12, std::nullopt));
      title.push_back(libraryPill(c, translate("Результаты") + ": " + std::to_string(results)));
    }
    const bool list = layout.view == "list";
    std::string downloadsTip = translate("Скачанное");
    if (!downloaded_.empty()) downloadsTip += " (" + std::to_string(downloaded_.size()) + ")";
    auto weak = weakThis<LibraryPageState>();
    auto with = [weak](std::function<void(LibraryPageState&)> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    kit::Children buttons{
        shellToolbarButton(translate(list ? "Вид плитками" : "Вид списка"),
                           list ? "grid_view" : "view_list", false,
                           with([](LibraryPageState& s) { s.toggleView(); })),
        shellToolbarButton(downloadsTip, "download_done", false, with([](LibraryPageState& s) {
                             if (DesktopNavState* nav = s.view().nav)
                               nav->openLibraryCollection("__downloads__");
                           })),
        shellToolbarButton(translate("Новый плейлист"), "add", false, with([](LibraryPageState& s) {
                             kit::spawn(promptCreatePlaylist(s.actionHost()));
                           })),
        shellToolbarButton(
            translate("Импорт"), "move_to_inbox", false,
            with([](LibraryPageState& s) { openImportWizard(s.context(), s.view().nav); })),
    };
    ViewPtr titleGroup =
        kit::row(std::move(title), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                    .mainAxisSize = kit::MainAxisSize::min});
    ViewPtr buttonGroup = kit::row(std::move(buttons), {.mainAxisSize = kit::MainAxisSize::min});
    // From 520 px on, the title and the buttons share one row and the title takes the free space.
    // Below that the buttons go under the title.
    if (wide) {
      return kit::row(
          {kit::expanded(kit::align(kit::Alignment::centerLeft(), titleGroup)), buttonGroup},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    }
    return kit::column({titleGroup, kit::sizedBox(std::nullopt, 8), buttonGroup},
                       {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                        .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr rootView(kit::BuildContext& ctx) {
    const ShellColors& c = shellColorsOf(ctx);
    const TilesLayout& layout = TilesLayout::shared();
    const std::string q = libraryQuery(lastQuery_);
    const std::vector<std::string> ids = rootTileIds(tileOrder_, *data_, q);
    // One shared list for the result rows, so that each row's callbacks keep a pointer and not a
    // copy. It is empty without a query, which also leaves out the track section further down.
    const auto results =
        std::make_shared<const std::vector<core::Track>>(libraryTrackResults(*data_, q));
    kit::Children content;
    content.push_back(staggeredEntrance(
        {.index = 0}, rootHeader(c, q, int(ids.size() + results->size()), available(ctx) >= 520)));
    if (ViewPtr banner = libraryYearBanner()) {
      content.push_back(kit::sizedBox(std::nullopt, 14));
      content.push_back(banner);
    }
    content.push_back(kit::sizedBox(std::nullopt, 18));
    // Tested before the empty case, so a library that has not been read yet shows progress and not
    // "nothing found".
    if (!loaded_) {
      content.push_back(kit::sizedBox(std::nullopt, 240, kit::center(libraryProgress())));
      return rootScroll(std::move(content));
    }
    if (ids.empty() && results->empty()) {
      content.push_back(kit::sizedBox(
          std::nullopt, 280,
          kit::center(kit::column({shellIcon("search_off", 48, argb(c.onSurfaceVariant)),
                                   kit::sizedBox(std::nullopt, 12),
                                   libraryLine(translate("Ничего не найдено"),
                                               libraryText(15, 600, argb(c.onSurfaceVariant)))},
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                   .mainAxisSize = kit::MainAxisSize::min}))));
      return rootScroll(std::move(content));
    }
    if (layout.view == "list") {
      for (const auto& id : ids)
        content.push_back(
            kit::keyed(kit::Key("tile_" + id), collectionListRow(tileModel(id, true))));
    } else {
      const LibraryGrid g = libraryGrid(available(ctx), kit::mediaOf(ctx).textScale);
      // Each step builds one row. With 7 tiles in 3 columns the rows start at 0, 3 and 6.
      // `columns` must be at least 1, or the loop would not advance.
      for (std::size_t i = 0; i < ids.size(); i += std::size_t(g.columns)) {
        kit::Children cells;
        for (std::size_t j = i; j < i + std::size_t(g.columns); ++j) {
          if (j > i) cells.push_back(kit::sizedBox(kLibraryGridSpacing, std::nullopt));
          // Places past the last tile get an empty box of the same size. In the example the third
          // row holds one tile and two empty boxes, which keeps the columns aligned.
          cells.push_back(kit::sizedBox(
              g.cellWidth, g.cellHeight,
              j < ids.size() ? kit::keyed(kit::Key("tile_" + ids[j]),
                                          collectionGridTile(tileModel(ids[j], false)))
                             : nullptr));
        }
        if (i > 0) content.push_back(kit::sizedBox(std::nullopt, kLibraryGridSpacing));
        content.push_back(
            kit::row(std::move(cells), {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
      }
    }
    if (!results->empty()) {
      content.push_back(kit::sizedBox(std::nullopt, 24));
      content.push_back(libraryLine(translate("Треки") + " · " + std::to_string(results->size()),
                                    libraryText(18, 800, argb(c.onSurface))));
      content.push_back(kit::sizedBox(std::nullopt, 8));
      // Results are numbered from 1 in the order found, and playing one queues the result list,
      // not the collection the track came from.
      for (std::size_t i = 0; i < results->size(); ++i)
        content.push_back(trackRow(results, int(i), int(i) + 1, std::nullopt));
    }
    content.push_back(kit::sizedBox(std::nullopt, 24));
    return rootScroll(std::move(content));
  }

  ViewPtr rootScroll(kit::Children content) {
    // The root view has its own controller, so scrolling the tiles does not touch the flag that
    // moves a collection's header.
    return kit::scrollView(
        kit::padding(
            kit::EdgeInsets::only(kPageInset, 8, kPageInset, 0),
            kit::column(std::move(content), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})),
        {.controller = rootScroll_, .scrollbar = true});
  }

  // ---- the collection view ----

  ViewPtr collectionView(kit::BuildContext& ctx) {
    const ShellColors& c = shellColorsOf(ctx);
    const LibraryPage& v = view();
    const core::Playlist* playlist = nullptr;
    if (!v.favourites && v.collectionId) {
      playlist = data_->playlistById(*v.collectionId);
    }
    // Reported only once loaded_ is set. Before that a missing playlist may simply not have been
    // read, and the page goes on with an empty list and shows progress.
    if (!v.favourites && loaded_ && !playlist) return notFound(c);
    static const std::vector<core::Track> none;
    const std::vector<core::Track>& tracks =
        v.favourites ? data_->favourites.list() : (playlist ? playlist->tracks : none);
    const std::string q = libraryQuery(lastQuery_);
    // Holds indexes into the full list. If the tracks at 1 and 4 of five match, `shown` is {1, 4};
    // the rows carry the numbers 2 and 5, and a tap on the second plays the whole collection from
    // index 4.
    std::vector<int> shown;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (trackMatchesQuery(tracks[i], q)) shown.push_back(int(i));
    }
    // Its own layer: the cover's gradient, the backdrop and the shadow are
    // not painted again for every frame of the list scrolling under it.
    ViewPtr header = staggeredEntrance(
        {.index = 0}, kit::repaintBoundary(collectionHeader(ctx, playlist, tracks, shown)));
    ViewPtr rule = kit::sizedBox(std::nullopt, 1, kit::colored(argb(c.outlineVariant)));
    ViewPtr body;
    // The order of these cases matters: unread data also looks like an empty collection, and an
    // empty collection also has no matches. Each message is therefore given for the first reason
    // that applies.
    if (!loaded_) {
      body = kit::center(libraryProgress());
    } else if (tracks.empty()) {
      body = kit::center(kit::padding(
          24, kit::text(translate(v.favourites ? "Жми ♥ в плеере — трек появится здесь."
                                               : "Пусто. Добавляй треки через ⋮ → «В плейлист…»"),
                        libraryText(15, 500, argb(c.onSurfaceVariant)),
                        {.align = kit::TextAlign::center})));
    } else if (shown.empty()) {
      body = kit::center(libraryLine(translate("Ничего не найдено"),
                                     libraryText(15, 600, argb(c.onSurfaceVariant))));
    }
    if (body) {
      return kit::column({header, rule, kit::expanded(body)},
                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    }
    // One scroll area: the header scrolls away with the rows, and its
    // backdrop rests once it is 300 px up (headerActive).
    auto head = std::make_shared<kit::Children>(kit::Children{header, rule});
    // During a search this adds a line such as "2 / 5", matches out of all tracks. It makes the
    // head four items long instead of three.
    if (!q.empty()) {
      head->push_back(
          kit::padding(kit::EdgeInsets::only(kPageInset, 10, kPageInset, 0),
                       libraryLine(translate("Результаты") + ": " + std::to_string(shown.size()) +
                                       " / " + std::to_string(tracks.size()),
                                   libraryText(13, 600, argb(c.onSurfaceVariant)))));
    }
    head->push_back(kit::padding(kit::EdgeInsets::only(kPageInset - 8, 8, kPageInset - 8, 4),
                                 trackListHeader(cataloguePaletteOf(ctx))));
    std::optional<std::string> playlistId;
    if (playlist) playlistId = playlist->id;
    const bool inFavourites = view().favourites;
    // Without a playlist this can only be the favourites: a missing playlist has already returned,
    // either as not found or with the progress view.
    SharedTracks list = sharedTracksOf(playlist ? playlist->id : std::string(kFavouritesTileId));
    // The row builder runs after this method has returned, so it needs a copy of the indexes that
    // it owns together with `head` and `list`.
    auto rows = std::make_shared<std::vector<int>>(shown);
    // The first twelve rows enter after the header; rows built again later
    // (scrolled back into view) show at once.
    if (!rowsEntranceUntil_ || rowsEntranceKey_ != entranceKeyOf(playlistId, q)) {
      // A new collection or query gets a new one-second window. A rebuild of the same list, after
      // a like for example, keeps the old deadline and does not play the entrance again.
      rowsEntranceKey_ = entranceKeyOf(playlistId, q);
      rowsEntranceUntil_ = kit::clock().now() + 1s;
    }
    const kit::Duration until = *rowsEntranceUntil_;
    auto weak = weakThis<LibraryPageState>();
    const int headCount = int(head->size());
    return kit::measuredListView(
        headCount + int(rows->size()),
        [weak, head, list, rows, playlistId, inFavourites, until](kit::BuildContext&,
                                                                  int i) -> ViewPtr {
          // The first items are the head, the rest are rows. With a head of four and rows {1, 4},
          // item 5 is row 1, which is track index 4 with the number 5.
          if (i < int(head->size())) return (*head)[std::size_t(i)];
          auto s = weak.lock();
          // The list may still ask for an item after the page has gone; it then gets an empty box.
          if (!s) return kit::sizedBox(0, 0);
          const int shownIndex = i - int(head->size());
          const int index = (*rows)[std::size_t(shownIndex)];
          ViewPtr row = kit::padding(kit::EdgeInsets::symmetric(kPageInset - 8, 0),
                                     s->trackRow(list, index, index + 1, playlistId, inFavourites));
          // The header took entrance place 0, so the rows take 1 to 12.
          if (shownIndex < 12)
            row = staggeredEntrance({.index = shownIndex + 1, .playUntil = until}, row);
          return row;
        },
        {.cacheExtent = 900,
         .estimate =
             [headCount](int i, double) {
               // Heights assumed for the header, for the other head items and for the track rows.
               return i == 0 ? 260.0 : i < headCount ? 40.0 : kLibraryTrackRowHeight;
             }},
        {.controller = scroll_, .scrollbar = true});
  }

  static std::string entranceKeyOf(const std::optional<std::string>& playlistId,
                                   const std::string& query) {
    // The query is part of the key, so the same collection under another filter counts as another
    // list.
    return (playlistId ? *playlistId : std::string(kFavouritesTileId)) + "|" + query;
  }

  ViewPtr notFound(const ShellColors& c) {
    auto weak = weakThis<LibraryPageState>();
    return kit::center(kit::column(
        {shellIcon("queue_music", 48, argb(c.onSurfaceVariant)), kit::sizedBox(std::nullopt, 12),
         libraryLine(translate("Плейлист не найден или удалён"),
                     libraryText(16, 600, argb(c.onSurface))),
         kit::sizedBox(std::nullopt, 16),
         libraryActionButton(c, "arrow_back", translate("Медиатека"), false, true,
                             [weak] {
                               // Looks at the navigation object when clicked, since the page may
                               // have been given another one, or none, since this view was built.
                               if (auto s = weak.lock(); s && s->mounted() && s->view().nav)
                                 s->view().nav->select(DesktopNavTab::library);
                             })},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center,
         .mainAxisSize = kit::MainAxisSize::min}));
  }

  ViewPtr collectionHeader(kit::BuildContext& ctx, const core::Playlist* playlist,
                           const std::vector<core::Track>& tracks, const std::vector<int>& shown) {
    const ShellColors& c = shellColorsOf(ctx);
    const LibraryPage& v = view();
    const TilesLayout& layout = TilesLayout::shared();
    const double w = available(ctx);
    const bool narrow = w < 600;
    const double size = narrow ? 148 : 210;
    // While the playlist is unread, the id asked for is used, so the cover's key is the same
    // before and after loading. Without any id the string is empty, and the pin mark and the
    // offline button are left out.
    const std::string id = v.favourites ? std::string(kFavouritesTileId)
                                        : (playlist ? playlist->id : v.collectionId.value_or(""));
    ViewPtr picture;
    if (v.favourites) {
      // The icon is sized as a share of the cover: 84 px on the wide cover of 210, 59.2 px on the
      // narrow one of 148.
      picture = favouritesTileIcon(layout, 0.4 * size);
    } else if (playlist) {
      picture = playlistCover(layout, *playlist, 0.36 * size);
    }
    std::function<void()> onCover;
    if (v.favourites) {
      onCover = [weak = weakThis<LibraryPageState>()] {
        if (auto s = weak.lock(); s && s->mounted()) showTileStyleSheet(s->context());
      };
    } else if (playlist) {
      // The id, not the playlist: the header is rebuilt often and a copy of
      // a long list in every build's closure adds up.
      onCover = [weak = weakThis<LibraryPageState>(), id = playlist->id] {
        // The playlist is found again by its id when the cover is clicked, so a reload in between
        // does no harm.
        if (auto s = weak.lock(); s && s->mounted()) s->changePlaylistCover(id);
      };
    }
    // The cover keeps one key per collection, the shared element a flight
    // between its tile and this header follows.
    ViewPtr cover = kit::keyed(
        kit::Key(v.favourites ? std::string("desktop_col_hero_fav") : "desktop_col_hero_pl_" + id),
        collectionCover(size, picture,
                        translate(v.favourites ? "Оформить плитку" : "Сменить обложку"), onCover));
    kit::TextStyle kindStyle = libraryText(12, 800, argb(c.onSurfaceVariant));
    kindStyle.letterSpacing = 1.2;
    kit::Children kind{kit::text(translate(v.favourites ? "Избранное" : "Плейлист"), kindStyle,
                                 {.maxLines = 1, .softWrap = false, .upperCase = true})};
    if (!id.empty() && layout.isPinned(id)) {
      kind.push_back(kit::sizedBox(10, std::nullopt));
      kind.push_back(libraryPill(c, translate("Закреплён"), "push_pin"));
    }
    std::string title =
        v.favourites ? translate("Любимые треки") : (playlist ? playlist->name : "");
    const std::string summary =
        trackCountLabel((long long)tracks.size()) + " · " + collectionDurationText(tracks);
    auto weak = weakThis<LibraryPageState>();
    const bool any = !tracks.empty();
    // Play starts at the first track the filter shows but queues the whole collection: with
    // matches at 1 and 4 it starts at index 1. With no match it starts at the beginning.
    const int first = shown.empty() ? 0 : shown.front();
    // The buttons, and the queue when played, share the collection's list.
    SharedTracks list = sharedTracksOf(id);
    kit::Children buttons{
        libraryActionButton(c, "play_arrow", translate("Играть"), true, any,
                            [weak, list, first] {
                              if (auto s = weak.lock(); s && s->mounted())
                                s->playTracks(list, first);
                            }),
        kit::sizedBox(10, std::nullopt),
        libraryActionButton(c, "shuffle", translate("Перемешать"), false, any,
                            [list] {
                              // This callback needs only the player and the list it holds, so it
                              // does not go through the page.
                              if (ShellPlayback* p = playerControllerOrNull(); p && !list->empty())
                                kit::spawn(ignoringFailure(p->playSharedQueueShuffled(list)));
                            }),
        kit::sizedBox(6, std::nullopt)};
    // The offline button is supplied by the downloads part through a hook and gets the same shared
    // list as the play buttons.
    if (const auto& offline = libraryDownloadsHooks().offlineButton; offline && !id.empty()) {
      buttons.push_back(offline(
          id, v.favourites ? translate("Любимое") : (playlist ? playlist->name : ""), list, 44));
      buttons.push_back(kit::sizedBox(6, std::nullopt));
    }
    buttons.push_back(anchoredButton(
        "more_horiz", translate("Ещё"), argb(c.onSurface),
        [weak, id](kit::Offset at) {
          if (auto s = weak.lock(); s && s->mounted()) s->showCollectionMenu(id, at);
        },
        44, argb(c.surfaceContainerHighest)));
    kit::TextStyle titleStyle = libraryText(narrow ? 26 : 34, 800, argb(c.onSurface));
    titleStyle.letterSpacing = -0.6;
    ViewPtr info = kit::column(
        {kit::row(std::move(kind), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
         kit::sizedBox(std::nullopt, 8), kit::text(title, titleStyle, {.maxLines = 2}),
         kit::sizedBox(std::nullopt, 6),
         libraryLine(summary, libraryText(14, 500, argb(c.onSurfaceVariant))),
         kit::sizedBox(std::nullopt, 16),
         kit::wrap(std::move(buttons), {.spacing = 0, .runSpacing = 8})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
         .mainAxisSize = kit::MainAxisSize::min});
    // Under 600 px the texts go below the cover; otherwise they stand beside it and take the
    // remaining width.
    ViewPtr content = narrow
                          ? kit::column({cover, kit::sizedBox(std::nullopt, 16), info},
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                         .mainAxisSize = kit::MainAxisSize::min})
                          : kit::row({cover, kit::sizedBox(24, std::nullopt), kit::expanded(info)},
                                     {.crossAxisAlignment = kit::CrossAxisAlignment::end});
    // The decorative backdrop fills the header and moves while it is near
    // the top (headerActive).
    AnimatedDecorTileOptions tile;
    tile.intensity = 0.56;
    tile.amplitude = 0.9;
    tile.centre = 0.76;
    tile.spacing = 0.13;
    // Changed by updateScrollFlag(), so the animation stops while the header is scrolled away.
    tile.active = headerActive_;
    tile.theme = decorThemeOf(themeContextOf(ctx));
    // The backdrop comes first and so lies under the content. It ignores the pointer, so it cannot
    // take clicks meant for the header.
    return kit::stack(
        {kit::fill(kit::ignorePointer(true, animatedDecorTile(std::move(tile)))),
         kit::padding(kit::EdgeInsets::only(kPageInset + 6, 16, kPageInset, 20), content)},
        kit::Alignment::topLeft(), kit::StackFit::loose);
  }

  // Shared with the rows' lists (which point into it), replaced whole.
  std::shared_ptr<const LibrarySnapshot> data_ = std::make_shared<const LibrarySnapshot>();
  std::map<std::string, SharedTracks> sharedLists_;  // into data_'s lists
  // Empty until the first reload has finished; rootTileIds() then falls back to the favourites
  // followed by the playlists in list order.
  std::vector<std::string> tileOrder_;
  std::shared_ptr<const FavouriteKeys> favouriteKeys_;
  std::map<std::string, bool> likedNow_;
  // offline_ holds collection ids, downloaded_ holds track keys; the two must not be mixed up in
  // lookups.
  std::set<std::string> offline_, downloaded_;
  bool loaded_ = false, reloading_ = false, reloadPending_ = false;
  // How the next pass of reload() reads the playlists; it is set back each time a pass takes it.
  PlaylistsRead nextRead_ = PlaylistsRead::ifChanged;
  bool headerActive_ = true;
  // Until when the collection's first rows enter, and for which list.
  std::optional<kit::Duration> rowsEntranceUntil_;
  std::string rowsEntranceKey_;
  std::string lastQuery_;
  std::optional<std::string> currentUrl_;
  bool playing_ = false;
  // Zero means that no width has been reported yet; see available().
  double width_ = 0;
  std::shared_ptr<kit::ScrollController> scroll_;
  std::shared_ptr<kit::ScrollController> rootScroll_ = std::make_shared<kit::ScrollController>();
  kit::Subscription scrollSub_, navSub_, playerSub_;
  std::vector<kit::Subscription> revisionSubs_;
  kit::Timer reloadTimer_, offlineTimer_, widthTimer_;
  // Holds the tasks that work on the page's own state, such as reloads and likes, so that
  // dispose() can cancel them together.
  kit::TaskScope scope_;
};

}  // namespace

LibraryDownloadsHooks& libraryDownloadsHooks() {
  // One set for the whole process, created at the first call. Callers get a reference and fill in
  // what they provide, so each function in it may be empty and is tested before use.
  static LibraryDownloadsHooks hooks;
  return hooks;
}

std::unique_ptr<kit::StateBase> LibraryPage::createState() const {
  return std::make_unique<LibraryPageState>();
}

// With `favourites` false and no id the page is the library's root. With `favourites` true an id
// other than the downloads one has no effect on what is shown.
ViewPtr libraryPage(DesktopNavState* nav, bool favourites, std::optional<std::string> collectionId,
                    std::function<ViewPtr()> downloadsPage) {
  auto p = std::make_shared<LibraryPage>();
  p->nav = nav;
  p->favourites = favourites;
  p->collectionId = std::move(collectionId);
  p->downloadsPage = std::move(downloadsPage);
  return p;
}

}  // namespace zevo::ui
