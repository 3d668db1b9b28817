/*
 * Shows one playlist as a page: a toolbar, an optional search field, a cover with play buttons,
 * the track rows and a bar for selected tracks. The playlist is looked up by id in an immutable
 * list of playlists, which the page holds by shared pointer together with a process-wide cache and
 * the play queue. Edits go to the core first and then bump the library revision; the page listens
 * to that revision and reads the list again shortly after. Work that outlasts a call runs as
 * coroutines, so the code copies what it needs before a wait and checks that the page is still
 * mounted afterwards.
 */
#include "ui/library/playlist_page.h"

#include <algorithm>
#include <utility>

#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/core_api.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/library/library_data.h"
#include "ui/library/library_page.h"
#include "ui/library/library_tiles.h"
#include "ui/library/playlist_share.h"
#include "ui/library/tile_cover.h"
#include "ui/library/tiles_layout.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/playlists_read.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/search/search_fields.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

// The last list read, shared by the open pages (none copies it); null
// before the first read.
using SharedPlaylists = std::shared_ptr<const std::vector<core::Playlist>>;
// Returns the one pointer by reference, so an assignment through it changes what the next page
// starts with. Holders of the earlier pointer keep their list alive and unchanged, which is why
// the vector is const.
SharedPlaylists& playlistsCache() {
  static SharedPlaylists cache;
  return cache;
}

// Runs a task to its end and drops whatever it throws. It suits steps whose failure must not stop
// the caller; a caller that has to report the failure needs its own try block.
kit::Task<void> quietly(kit::Task<void> t) {
  try {
    co_await std::move(t);
  } catch (...) {
  }
}

// The window size and the palette are read from the context before the wait. The page can close
// while the dialog is open, so callers test mounted() after this returns, even when the answer is
// yes.
kit::Task<bool> confirm(kit::BuildContext& ctx, std::string title, std::string message) {
  LayoutMetrics metrics;
  metrics.size = kit::mediaOf(ctx).size;
  ConfirmDialogRequest question;
  question.title = std::move(title);
  question.message = std::move(message);
  const bool yes = co_await showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), metrics,
                                              std::move(question));
  co_return yes;
}

// Callbacks given to views and timers hold a weak pointer and test mounted(), because they can run
// after the page has gone. Tasks that belong to the page run in scope_; playback and sharing are
// spawned outside it.
class PlaylistPageState : public kit::State<PlaylistPage> {
 public:
  void initState() override {
    // A cached list lets the first build show the playlist at once. The fresh read below still
    // runs, since the cache may be older than the core's data.
    if (playlistsCache()) {
      playlists_ = playlistsCache();
      loaded_ = true;
    }
    search_ = std::make_shared<kit::TextEditingController>();
    // The writes on this page arrive here too, through their bump of the revision. The 90 ms wait
    // puts the read slightly after the change, and the weak pointer covers a page closed in
    // between.
    revisionSub_ = libraryRevision().listen([this] {
      auto weak = weakThis<PlaylistPageState>();
      reloadTimer_ = kit::Timer::once(90ms, [weak] {
        if (auto s = weak.lock(); s && s->mounted())
          s->scope_.spawn(s->reload(PlaylistsRead::ifChanged));
      });
    });
    scope_.spawn(reload(PlaylistsRead::fresh));
    // The weak pointer is a parameter, not a capture: the lambda object dies at the end of this
    // statement, while parameters are kept in the coroutine's frame. The rebuild afterwards lets
    // the pin button and the cover follow the loaded layout, and it comes after a failed load as
    // well.
    scope_.spawn([](std::weak_ptr<PlaylistPageState> weak) -> kit::Task<void> {
      co_await quietly(TilesLayout::shared().load());
      if (auto s = weak.lock(); s && s->mounted()) s->setState();
    }(weakThis<PlaylistPageState>()));
  }

  // Stops the pending reload and the page's own tasks. A task started with kit::spawn is not in
  // the scope and goes on, so playback begun here outlives the page.
  void dispose() override {
    reloadTimer_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext&) override {
    auto weak = weakThis<PlaylistPageState>();
    PageShellHooksOptions host;
    host.builder = [weak](kit::BuildContext& ctx,
                          const std::shared_ptr<TrackSelection>& selection) -> ViewPtr {
      auto s = weak.lock();
      if (!s || !s->mounted()) return kit::sizedBox(0, 0);
      if (const core::Playlist* p = s->current()) return s->body(ctx, *p, selection);
      // Not (or not yet) in the loaded list: nothing but the select-all
      // toggle, so a deleted playlist leaves a blank page, not a message.
      return kit::column({s->emptyHeader(selection), kit::expanded(kit::sizedBox(0, 0))},
                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    };
    // Read at the time of the tap from the shared list, so a select-all
    // right after a reload takes the stored tracks.
    host.tracks = [weak]() -> std::vector<core::Track> {
      // Looks the playlist up by id on each call instead of keeping a pointer, and applies the
      // current query, so select-all takes only the tracks the search lets through.
      auto s = weak.lock();
      if (!s || !playlistsCache()) return {};
      for (const auto& p : *playlistsCache())
        if (p.id == s->view().playlistId) return s->shownTracks(p);
      return {};
    };
    // The page puts the bar below its list, so it never covers the last rows.
    host.showBar = false;
    return selectablePage(std::move(host));
  }

 private:
  std::vector<core::Track> shownTracks(const core::Playlist& playlist) const {
    const std::string q = libraryQuery(query_);
    std::vector<core::Track> out;
    for (const auto& t : playlist.tracks)
      if (trackMatchesQuery(t, q)) out.push_back(t);
    return out;
  }

  ViewPtr emptyHeader(const std::shared_ptr<TrackSelection>& selection) {
    return kit::padding(kit::EdgeInsets::only(12, 8, 12, 0),
                        kit::row({kit::spacer(), selectAllButton(selection)}));
  }

  // `pl` must be an element of *playlists_, as current() returns it: the track list below shares
  // ownership of that vector while pointing into it.
  ViewPtr body(kit::BuildContext& ctx, const core::Playlist& pl,
               const std::shared_ptr<TrackSelection>& selection) {
    const ShellColors& c = shellColorsOf(ctx);
    const core::Playlist* playlist = &pl;
    const kit::Size window = kit::mediaOf(ctx).size;
    const std::string q = libraryQuery(query_);
    // This decides about the hero and the reordering, while the rows are filtered by the query
    // alone. The two agree because closeSearch clears the query together with the open flag.
    const bool filtering = searchOpen_ && !q.empty();
    // The rows' indices in the playlist; none while every track shows, when
    // the list shows the playlist's own tracks instead of a copy.
    std::shared_ptr<std::vector<int>> shown;
    SharedTrackList shownTracks;
    if (q.empty()) {
      // The aliasing constructor points at the playlist's tracks but counts references on the
      // whole list, so the rows stay valid after a reload replaces playlists_.
      shownTracks = SharedTrackList(
          std::shared_ptr<const std::vector<core::Track>>(playlists_, &playlist->tracks));
    } else {
      // With a query matching tracks 1 and 4 of a playlist, `shown` becomes {1, 4} and the list
      // has two rows.
      shown = std::make_shared<std::vector<int>>();
      std::vector<core::Track> matching;
      for (std::size_t i = 0; i < playlist->tracks.size(); ++i) {
        if (trackMatchesQuery(playlist->tracks[i], q)) {
          shown->push_back(int(i));
          matching.push_back(playlist->tracks[i]);
        }
      }
      shownTracks = std::move(matching);
    }
    // Turns a row into an index of the whole playlist: with shown = {1, 4}, row 1 gives 4; without
    // a query the row is the index. The pointer is captured by value, so the callbacks keep the
    // mapping of the build they came from.
    auto at = [shown](int i) { return shown ? (*shown)[std::size_t(i)] : i; };
    const PlaylistPageLayout layout = playlistPageLayout(window.width, window.height);
    kit::Children column{headerBar(c, *playlist, selection, layout.compactHeader)};
    if (searchOpen_) column.push_back(searchField(layout.compactSearch));
    // The hero scrolls away with the rows (a short window keeps room for
    // them); it is not shown while a query filters the list.
    ViewPtr heroView = filtering ? nullptr : hero(c, *playlist, layout);
    auto weak = weakThis<PlaylistPageState>();
    TrackListOptions o;
    o.tracks = shownTracks;
    o.selection = selection;
    o.lazy = true;
    o.scrollController = scroll_;
    o.leading = heroView;
    // A tap under a filter starts the whole playlist at the tapped track; the queue is not
    // narrowed to the matching rows.
    o.onTap = [weak, at](int i) {
      if (auto s = weak.lock(); s && s->mounted()) s->play(false, at(i));
    };
    o.onRemove = [weak, at](int i) {
      if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->removeTrack(at(i)));
    };
    // saveOrder stores the order it gets as the playlist's complete track list. An order taken
    // from filtered rows would lose the hidden tracks, so dragging is offered only while no filter
    // or selection is active.
    if (!filtering && !(selection && selection->hasSelection())) {
      o.onReorder = [weak](std::vector<core::Track> order) {
        if (auto s = weak.lock(); s && s->mounted())
          s->scope_.spawn(s->saveOrder(std::move(order)));
      };
    }
    ViewPtr list;
    // Tested on the playlist, not on the filtered rows, so an empty playlist shows its hint even
    // during a search. The hero is null while filtering, hence the empty box in its place.
    if (playlist->tracks.empty()) {
      list = kit::scrollView(
          kit::column(
              {heroView ? heroView : kit::sizedBox(0, 0),
               kit::padding(kit::EdgeInsets::symmetric(24, 20),
                            kit::text(translate("Пусто. Добавляй треки через ⋮ → «В плейлист…»"),
                                      libraryText(15, 600, argb(c.onSurfaceVariant)),
                                      {.align = kit::TextAlign::center}))},
              {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
               .mainAxisSize = kit::MainAxisSize::min}),
          {.controller = scroll_});
    } else if (shownTracks.empty()) {
      // Reached only when the playlist has tracks and a non-empty query matches none of them.
      list = kit::center(libraryLine(translate("Ничего не найдено"),
                                     libraryText(15, 600, argb(c.onSurfaceVariant))));
    } else {
      list = trackListView(o, trackListPalette(themeContextOf(ctx)));
    }
    column.push_back(kit::expanded(list));
    // A null bar adds nothing to the column. The callback passes the weak pointer on, as the
    // removal runs over several waits.
    if (ViewPtr bar = selectionBarFor(selection, [weak](std::vector<core::Track> tracks) {
          return removeSelected(weak, std::move(tracks));
        }))
      column.push_back(bar);
    ViewPtr page =
        kit::column(std::move(column), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
    // From 680 px on the page is a centred column exactly 680 wide; below that it takes the full
    // width.
    if (window.width >= 680) page = kit::center(kit::sizedBox(680, std::nullopt, page));
    return page;
  }

  // The pointer leads into the list playlists_ holds now, and a reload or saveOrder may replace
  // that list. Don't keep it across a co_await; the methods here copy the id, the track or the
  // playlist first. Null means the id is not in the list.
  const core::Playlist* current() const {
    for (const auto& p : *playlists_) {
      if (p.id == view().playlistId) return &p;
    }
    return nullptr;
  }

  // The page's first read asks the core; one that follows a change shares
  // the read other pages made of it.
  kit::Task<void> reload(PlaylistsRead how) {
    // Only a fresh request is recorded, so a later ifChanged call cannot weaken one that is still
    // waiting.
    if (how == PlaylistsRead::fresh) nextRead_ = how;
    // One read runs at a time. Calls arriving during it set a flag and return: three such calls
    // lead to one further pass of the loop, not three.
    if (loading_) {
      reloadPending_ = true;
      co_return;
    }
    loading_ = true;
    do {
      reloadPending_ = false;
      try {
        // The request is taken and reset before the wait, so a fresh request that arrives during
        // the read is kept for the next pass.
        const PlaylistsRead read = std::exchange(nextRead_, PlaylistsRead::ifChanged);
        SharedPlaylists fresh = (co_await readPlaylists(read)).pointer();
        // An absent list becomes an empty one, because current() dereferences playlists_ without a
        // test.
        if (!fresh) fresh = std::make_shared<const std::vector<core::Playlist>>();
        // Stored before the mounted test, so a read that finishes after the page has closed still
        // serves the next page. It is a copy of the pointer, as `fresh` is moved from below.
        playlistsCache() = fresh;
        if (!mounted()) co_return;
        setState([&] {
          playlists_ = std::move(fresh);
          loaded_ = true;
        });
      } catch (...) {
        // A failed read keeps the list shown so far and does not touch the cache.
        if (!mounted()) co_return;
        if (!loaded_) setState([this] { loaded_ = true; });
      }
    } while (reloadPending_ && mounted());
    loading_ = false;
  }

  // `start` is an index into the whole playlist, not a row of a filtered list; shuffled play
  // ignores it. An empty playlist, an unknown id or an absent player makes this a no-op.
  void play(bool shuffle, int start) {
    const core::Playlist* p = current();
    ShellPlayback* player = playerControllerOrNull();
    if (!p || p->tracks.empty() || !player) return;
    // The queue shares the playlist's records with this page.
    ShellPlayback::SharedTracks tracks(playlists_, &p->tracks);
    if (shuffle) {
      kit::spawn(quietly(player->playSharedQueueShuffled(std::move(tracks))));
    } else {
      kit::spawn(quietly(player->playSharedQueue(std::move(tracks), start)));
    }
  }

  // `index` counts in the whole playlist. The range test matters because the callback may come
  // from a build made before the list became shorter.
  kit::Task<void> removeTrack(int index) {
    const core::Playlist* p = current();
    if (!p || index < 0 || std::size_t(index) >= p->tracks.size()) co_return;
    // Copied before the dialog, during which a reload may replace the list. The removal then goes
    // by source and id, so it does not depend on the track's position having stayed the same.
    const std::string id = p->id;
    const core::Track t = p->tracks[std::size_t(index)];
    const bool yes = co_await confirm(
        context(), translate("Удалить трек?"),
        i18n::fillPlaceholder(translate("Убрать «{t}» из плейлиста?"), "t", t.title));
    if (!yes || !mounted()) co_return;
    try {
      co_await native::removeFromPlaylist(id, t.source, t.id);
    } catch (...) {
      noticeLibraryWriteFailure("remove from playlist", std::current_exception());
    }
    // Sent after a failure too, so that the pages read the list again in either case.
    bump(libraryRevision());
  }

  // The bar's delete: each track in order; the library hears of it even
  // when one failed (which stops the loop and is passed on).
  static kit::Task<void> removeSelected(std::weak_ptr<PlaylistPageState> weak,
                                        std::vector<core::Track> tracks) {
    // The id is read once, before the first wait; the loop needs nothing more from the page. It
    // stays empty when the page is already gone, and then nothing is removed.
    std::string id;
    if (auto s = weak.lock()) id = s->view().playlistId;
    if (id.empty()) co_return;
    std::exception_ptr failure;
    try {
      // The removals are separate writes with no rollback: if the third of five fails, the first
      // two are gone and the last two are not tried.
      for (const auto& t : tracks) co_await native::removeFromPlaylist(id, t.source, t.id);
    } catch (...) {
      failure = std::current_exception();
    }
    bump(libraryRevision());
    if (failure) std::rethrow_exception(failure);
  }

  kit::Task<void> saveOrder(std::vector<core::Track> order) {
    const core::Playlist* p = current();
    if (!p) co_return;
    const std::string id = p->id;
    // Shown at once; the reload confirms it.
    auto shown = std::make_shared<std::vector<core::Playlist>>(*playlists_);
    for (auto& pl : *shown) {
      if (pl.id == id) pl.tracks = order;
    }
    playlists_ = std::move(shown);
    setState();
    try {
      co_await native::savePlaylistTracks(id, order);
    } catch (...) {
      noticeLibraryWriteFailure("reorder playlist", std::current_exception());
    }
    // Bumped after a failed save as well, so the reload that follows replaces the order shown
    // ahead of the write.
    bump(libraryRevision());
  }

  // A failed toggle ends without a message and leaves the view as it was. On success isPinned is
  // read after the change, so the message names the new state.
  kit::Task<void> togglePin() {
    const std::string id = view().playlistId;
    try {
      co_await TilesLayout::shared().togglePinned(id);
    } catch (...) {
      co_return;
    }
    if (!mounted()) co_return;
    setState();
    bump(libraryRevision());
    showAppSnackBar(
        context(), translate(TilesLayout::shared().isPinned(id) ? "Плитка закреплена на своём месте"
                                                                : "Плитка откреплена"));
  }

  kit::Task<void> deletePlaylist() {
    const core::Playlist* p = current();
    if (!p) co_return;
    // The name and id are needed after the dialog and the write, when a pointer into the list
    // might no longer be valid.
    const core::Playlist playlist = *p;
    const bool yes = co_await confirm(
        context(), i18n::fillPlaceholder(translate("Удалить «{n}»?"), "n", playlist.name),
        translate("Плейлист будет удалён безвозвратно."));
    if (!yes || !mounted()) co_return;
    try {
      co_await native::deletePlaylist(playlist.id);
    } catch (...) {
      const std::string why =
          libraryWriteFailureText("delete playlist", std::current_exception(), "Не получилось");
      if (mounted()) showAppSnackBar(context(), translate(why));
      // The playlist still exists, so its tile and the page stay as they are.
      co_return;
    }
    // The tile goes only once the core has deleted the playlist. A failure here is dropped, so it
    // cannot keep the page open on a playlist that no longer exists.
    co_await quietly(TilesLayout::shared().removeTile(playlist.id));
    bump(libraryRevision());
    // Closing comes last: it leads to dispose, which cancels the scope this task runs in.
    if (mounted()) {
      if (auto* nav = kit::navigatorOf(context())) nav->pop();
    }
  }

  ViewPtr headerBar(const ShellColors& c, const core::Playlist& p,
                    const std::shared_ptr<TrackSelection>& selection, bool compact) {
    auto weak = weakThis<PlaylistPageState>();
    // Wraps an action so that it runs on the live page or not at all; the lambdas passed in can
    // therefore use the state without testing it.
    auto with = [weak](std::function<void(PlaylistPageState&)> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    const bool pinned = TilesLayout::shared().isPinned(view().playlistId);
    (void)c;
    auto button = [compact](std::string tip, const char* icon, bool selected,
                            std::function<void()> tap, bool filled = false) {
      return shellToolbarButton(std::move(tip), icon, selected, std::move(tap), 0, filled, compact);
    };
    // The cover action captures a copy of the playlist, since `p` refers into a list that may be
    // replaced before the tap. Where sharing is unavailable, an empty box stands in the row
    // instead of its button.
    return kit::padding(
        compact ? kit::EdgeInsets::only(6, 4, 6, 0) : kit::EdgeInsets::only(12, 8, 12, 0),
        kit::row(
            {pushedPageBackButton(), kit::spacer(),
             button(translate("Поиск в плейлисте"), "search", searchOpen_,
                    with([](PlaylistPageState& s) { s.toggleSearch(); })),
             selectAllButton(selection),
             button(translate("Сменить обложку"), "photo_camera", false,
                    with([p](PlaylistPageState& s) { s.changeCover(p); })),
             button(translate(pinned ? "Открепить" : "Закрепить"), "push_pin", pinned,
                    with([](PlaylistPageState& s) { s.scope_.spawn(s.togglePin()); }), pinned),
             playlistSharingAvailable() ? button(translate("Поделиться"), "share", false,
                                                 with([](PlaylistPageState& s) { s.share(); }))
                                        : kit::sizedBox(0, 0),
             button(translate("Удалить плейлист"), "delete", false, with([](PlaylistPageState& s) {
                      s.scope_.spawn(quietly(s.deletePlaylist()));
                    }))}));
  }

  // Looks the context up at each call instead of storing it. The cover steps call it again after a
  // wait and stop on null, which means the page has closed.
  ShownContext shownContext() {
    return [weak = weakThis<PlaylistPageState>()]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
  }

  // "Сменить обложку" and a tap on the cover: the cover sheet, then a new
  // picture or, with a cover of its own, the reset.
  void changeCover(core::Playlist p) { scope_.spawn(coverSheetFor(shownContext(), std::move(p))); }

  static kit::Task<void> coverSheetFor(ShownContext where, core::Playlist p) {
    try {
      // The layout has to be loaded before it is asked for a cover, because the answer decides
      // whether the sheet offers the reset. After a failed load the layout is used as it stands.
      co_await TilesLayout::shared().load();
    } catch (...) {
    }
    kit::BuildContext* ctx = where();
    if (!ctx) co_return;
    const bool own = TilesLayout::shared().coverFor(p.id).has_value();
    kit::Future<std::optional<std::string>> chosen = showPlaylistCoverSheet(*ctx, own);
    const std::optional<std::string> choice = co_await std::move(chosen);
    if (!choice || !where()) co_return;
    // "reset" is the one answer with its own branch; any other value starts the choice of a new
    // picture, and no value ends here.
    if (*choice == "reset") {
      co_await resetPlaylistCover(std::move(where), p.id, p.name);
    } else {
      std::optional<std::string> id = p.id;
      (void)co_await changeTileCover(std::move(where), std::move(id));
    }
  }

  // Both hooks test the page again when called, so sharing can go on outside scope_ without
  // holding the page.
  void share() {
    const core::Playlist* p = current();
    if (!p) return;
    PlaylistActionHost host;
    auto weak = weakThis<PlaylistPageState>();
    host.mounted = [weak] {
      auto s = weak.lock();
      return s && s->mounted();
    };
    host.context = [weak]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
    kit::spawn(sharePlaylistText(shareOutletOf(std::move(host)), *p));
  }

  void closeSearch() {
    // The field's text and query_ are separate copies and both must go: the rows are filtered by
    // query_ even with the field closed, so a leftover query would hide tracks with no field to
    // show why.
    setState([this] {
      searchOpen_ = false;
      search_->setText("");
      query_.clear();
    });
    searchFocus_->unfocus();
  }

  void toggleSearch() {
    if (searchOpen_) {
      closeSearch();
      return;
    }
    setState([this] { searchOpen_ = true; });
    // The field takes the focus as soon as it is built.
    searchFocus_->requestFocus();
  }

  ViewPtr searchField(bool compact) {
    auto weak = weakThis<PlaylistPageState>();
    PillSearchFieldOptions o;
    o.controller = search_;
    o.focusNode = searchFocus_;
    o.hint = translate("Поиск в плейлисте…");
    o.compact = compact;
    o.onChanged = [weak](const std::string& text) {
      // Unchanged text causes no rebuild, so the list is filtered again only when the query really
      // differs.
      if (auto s = weak.lock(); s && s->mounted() && text != s->query_)
        s->setState([&] { s->query_ = text; });
    };
    o.onClose = [weak] {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      // Closing twice does nothing; otherwise the second call would rebuild the page and take the
      // focus away again.
      if (!s->searchOpen_ && s->query_.empty()) return;
      s->closeSearch();
    };
    return kit::padding(
        compact ? kit::EdgeInsets::symmetric(16, 4) : kit::EdgeInsets::symmetric(20, 8),
        pillSearchField(std::move(o)));
  }

  // The playlist's own cover, else its first track's artwork (one
  // picture, not the library tile's collage), else the glyph on a tint.
  static ViewPtr heroCover(const ShellColors& c, const core::Playlist& p, double side) {
    const TilesLayout& layout = TilesLayout::shared();
    // Serves both as the picture of a playlist without artwork and as the view for an image that
    // fails to load. Its icon follows the box: 72 px in a cover of 200.
    ViewPtr glyph =
        kit::colored(withAlpha(c.primary, 0.14),
                     kit::center(shellIcon("queue_music", side * 0.36, argb(c.onSurfaceVariant))));
    if (layout.coverFor(p.id)) return playlistCover(layout, p, side * 0.36);
    if (!p.tracks.empty() && isUsableImageUrl(p.tracks.front().artwork))
      return networkArtwork(*p.tracks.front().artwork, {.size = side, .errorView = glyph});
    return glyph;
  }

  // The small camera in the cover's lower right corner: a tap changes it.
  static ViewPtr cameraBadge(const ShellColors& c, double side) {
    // The badge follows the cover within 24 to 34 px: a side of 200 gives 34, 152 gives 25.84, and
    // 112 would give 19.04 but is raised to 24.
    const double d = std::clamp(side * 0.17, 24.0, 34.0);
    kit::BoxDecoration b;
    b.color = argb(c.primary);
    b.borderRadius = kit::BorderRadius::circular(d / 2);
    b.boxShadow.push_back({kit::Color{0, 0, 0, 0.35}, {0, 2}, 6, 0});
    return kit::sizedBox(
        d, d,
        kit::decorated(b, kit::center(shellIcon("photo_camera", d * 0.55, argb(c.onPrimary)))));
  }

  ViewPtr hero(const ShellColors& c, const core::Playlist& p, const PlaylistPageLayout& layout) {
    const double side = layout.coverSize;
    auto weak = weakThis<PlaylistPageState>();
    auto with = [weak](std::function<void(PlaylistPageState&)> fn) {
      return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    kit::Gestures coverTap;
    // With opaque hit testing the whole square takes the tap, whatever its picture or badge
    // covers.
    coverTap.behavior = kit::HitBehavior::opaque;
    coverTap.onTap = with([p](PlaylistPageState& s) { s.changeCover(p); });
    kit::Children children{
        kit::tooltip(
            translate("Сменить обложку"),
            kit::mouseRegion(
                {.cursor = "pointer"},
                kit::gestureDetector(
                    std::move(coverTap),
                    kit::sizedBox(
                        side, side,
                        kit::stack(
                            {kit::fill(kit::clipRRect(kit::BorderRadius::circular(22),
                                                      heroCover(c, p, side))),
                             kit::positioned({.right = 8, .bottom = 8}, cameraBadge(c, side))},
                            kit::Alignment::topLeft(), kit::StackFit::expand))))),
        kit::sizedBox(std::nullopt, 14),
        kit::text(p.name, libraryText(24, 800, argb(c.onSurface)),
                  {.align = kit::TextAlign::center, .maxLines = 2}),
        kit::sizedBox(std::nullopt, 4),
        libraryLine(trackCountLabel((long long)p.tracks.size()),
                    libraryText(14, 500, argb(c.onSurfaceVariant)))};
    if (!p.tracks.empty()) {
      // An empty playlist gets no buttons, as play() would do nothing with it.
      kit::Children buttons{
          libraryActionButton(c, "play_arrow", translate("Слушать"), true, true,
                              with([](PlaylistPageState& s) { s.play(false, 0); }),
                              layout.compactButtons),
          kit::sizedBox(layout.compactButtons ? 8 : 10, std::nullopt),
          libraryActionButton(c, "shuffle", translate("Перемешать"), false, true,
                              with([](PlaylistPageState& s) { s.play(true, 0); }),
                              layout.compactButtons)};
      // The whole playlist for offline play, when any of it can be downloaded.
      const bool downloadable =
          std::any_of(p.tracks.begin(), p.tracks.end(),
                      [](const core::Track& t) { return t.source != "local"; });
      // One track from another source than "local" is enough. The hook is an optional function, so
      // it is tested before the call.
      if (downloadable && libraryDownloadsHooks().offlineButton) {
        buttons.push_back(kit::sizedBox(layout.compactButtons ? 8 : 10, std::nullopt));
        // Shares ownership of the whole list as the rows do, so the button can hold the tracks
        // without a copy; `p` must therefore lie in *playlists_.
        buttons.push_back(libraryDownloadsHooks().offlineButton(
            p.id, p.name, std::shared_ptr<const std::vector<core::Track>>(playlists_, &p.tracks),
            layout.compactButtons ? 36 : 44));
      }
      children.push_back(kit::sizedBox(std::nullopt, 14));
      children.push_back(
          kit::row(std::move(buttons), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                        .crossAxisAlignment = kit::CrossAxisAlignment::center,
                                        .mainAxisSize = kit::MainAxisSize::min}));
    }
    return kit::padding(
        kit::EdgeInsets::only(20, 4, 20, 16),
        kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                          .mainAxisSize = kit::MainAxisSize::min}));
  }

  // Starts as an empty list and is never null, so builds before the first read simply find no
  // playlist.
  SharedPlaylists playlists_ = std::make_shared<const std::vector<core::Playlist>>();
  bool loaded_ = false, loading_ = false, reloadPending_ = false, searchOpen_ = false;
  PlaylistsRead nextRead_ = PlaylistsRead::ifChanged;
  // The text as typed; libraryQuery is applied to it at each use.
  std::string query_;
  std::shared_ptr<kit::TextEditingController> search_;
  // Created once with the state, like the scroll controller below, so focus and scroll position
  // survive rebuilds.
  std::shared_ptr<kit::FocusNode> searchFocus_ = std::make_shared<kit::FocusNode>();
  std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
  kit::Subscription revisionSub_;
  kit::Timer reloadTimer_;
  kit::TaskScope scope_;
};

}  // namespace

std::unique_ptr<kit::StateBase> PlaylistPage::createState() const {
  return std::make_unique<PlaylistPageState>();
}

// The view carries nothing but the id; the state finds the playlist itself and follows its
// changes.
ViewPtr playlistPage(std::string playlistId) {
  auto p = std::make_shared<PlaylistPage>();
  p->playlistId = std::move(playlistId);
  return p;
}

// Drops only the shared pointer: an open page keeps showing its own list, but its select-all finds
// no tracks until the next read fills the cache. A page opened meanwhile starts empty.
void forgetPlaylistPageLists() {
  playlistsCache().reset();
}

// Height is tested first, so a wide but short window of 1000 × 480 gets 112. The large cover needs
// both limits: 340 × 640 gives 200, while 330 × 800 and 800 × 600 give 152.
double playlistCoverSize(double width, double height) {
  if (height < 500) return 112;
  if (height >= 640 && width >= 340) return 200;
  return 152;
}

// The limits are independent and exclusive: a width of 370 makes the buttons compact but not the
// header, and 380 neither. A height of 480 has the small cover with the normal search field; at
// 450 the field is compact too.
PlaylistPageLayout playlistPageLayout(double width, double height) {
  return {.coverSize = playlistCoverSize(width, height),
          .compactButtons = width < 380,
          .compactHeader = width < 360,
          .compactSearch = height < 460};
}

}  // namespace zevo::ui
