/*
 * Shows a published playlist in two layouts driven by one state object: a scrolling page inside
 * the shell when the view has a `nav`, otherwise a pushed page with its own bar, search and track
 * selection. Opening a code subscribes to its realtime topic and spawns a load that fills the
 * playlist data first and reads the likes after it. Building only reads the stored fields, while
 * taps, realtime events and player changes alter them through setState. Answers that arrive after
 * a wait are applied only while the state is still mounted, and likes and favourites are flipped
 * on screen before the answer comes.
 */
#include "ui/library/shared_playlist_page.h"

#include <glib.h>

#include <chrono>
#include <set>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/catalogue/pages/catalogue_rows.h"
#include "ui/common/controls/control_palette.h"
#include "ui/common/controls/shared_controls.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_list_palette.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/library/library_backend.h"
#include "ui/library/library_data.h"
#include "ui/library/library_tiles.h"
#include "ui/library/playlist_page.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/library/tiles_layout.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/pushed_page.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/search/search_fields.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using Callback = std::function<void()>;

// Goes through GLib because the texts are UTF-8 with Cyrillic letters, which a byte-by-byte
// toupper would not convert. The returned buffer belongs to the caller, hence the copy into `out`
// before g_free.
std::string upperCase(const std::string& text) {
  gchar* up = g_utf8_strup(text.c_str(), gssize(text.size()));
  std::string out = up ? up : text;
  g_free(up);
  return out;
}

// Strips only spaces, tabs and line breaks, and a blank text gives "". For " a b " the first kept
// index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3 and "a b" remains.
std::string trimmed(const std::string& text) {
  const auto b = text.find_first_not_of(" \t\n\r");
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(" \t\n\r") - b + 1);
}

// The pushed page derives its paddings from this value: the bar uses 28 - 16 = 12 on the left and
// 28 - 12 = 16 on the right, the body 28 - 8 = 20. The header adds 8 of its own, which puts its
// texts at 28 again.
constexpr double kInset = 28;
// The pushed page's search field with its room above.
constexpr double kSearchFieldHeight = 66;

// Wraps a playback call that nobody awaits, so that its failure ends here instead of leaving the
// spawned task. The task is taken by value and so lives in this coroutine's frame until it
// finishes.
kit::Task<void> quietly(kit::Task<void> t) {
  try {
    co_await std::move(t);
  } catch (...) {
  }
}

// All three conditions must hold before likes are read, toggled or shown in the pushed bar. The
// positive user id also matters in applyLikeEvent, which compares it with the id in an event.
bool signedIn() {
  ApiClient& api = apiClient();
  return api.isConfigured() && api.token().has_value() && api.currentUserId() > 0;
}

// State behind both layouts. `data_` may be shown only while `loading_` and `failed_` are both
// false: during a reload it still holds the previous playlist's tracks. Work that touches this
// state after a wait runs in `scope_` and checks mounted() when it resumes.
class SharedPlaylistState : public kit::State<SharedPlaylistView> {
 public:
  void initState() override {
    search_ = std::make_shared<kit::TextEditingController>();
    // Compares the text with `query_` first, so a notification that leaves the text as it was
    // causes no rebuild.
    searchSub_ = search_->listen([this] {
      if (mounted() && search_->text() != query_) setState([this] { query_ = search_->text(); });
    });
    // Any change of the favourites, including one made by this page's own hearts, reloads the
    // whole key set.
    favouritesSub_ = favouritesRevision().listen([this] { scope_.spawn(loadFavouriteKeys()); });
    likesSub_ = realtimeClient().playlistLikesEvent.listen([this] { applyLikeEvent(); });
    // Without a player the page still works, but no row is marked as current and the play buttons
    // do nothing.
    if (ShellPlayback* p = playerControllerOrNull()) {
      playerSub_ = p->onChanged([this] {
        if (mounted()) setState([this] { readNowPlaying(); });
      });
    }
    readNowPlaying();
    start();
    scope_.spawn(loadFavouriteKeys());
  }

  // The same state object can be handed another code. The old topic has to be released with
  // `old.code`, because view() already returns the new one; start() then subscribes to the new
  // topic and loads. Clearing `liked_` takes the heart out of the pushed bar until the new
  // playlist's like state is known.
  void didUpdateView(const SharedPlaylistView& old) override {
    if (old.code != view().code) {
      stopTopic(old.code);
      // Another playlist: its own like state and saved copy.
      data_.savedId.reset();
      liked_.reset();
      likes_ = 0;
      start();
    }
  }

  // view().code is the code whose topic is held at this point, since didUpdateView moves the
  // subscription on each change. Cancelling the scope stops loads, saves and toggles; playback
  // calls are spawned outside it and go on after the page closes.
  void dispose() override {
    stopTopic(view().code);
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    if (view().nav) return shellPage(ctx);
    // The pushed page: its own bar over a body that selects the listed
    // tracks for the selection bar.
    auto weak = weakThis<SharedPlaylistState>();
    // Both callbacks are handed to the page host and may run when this state is already gone, so
    // they hold it weakly and fall back to an empty box or an empty list.
    PageShellHooksOptions host;
    host.builder = [weak](kit::BuildContext& ctx,
                          const std::shared_ptr<TrackSelection>& selection) -> ViewPtr {
      auto s = weak.lock();
      if (!s || !s->mounted()) return kit::sizedBox(0, 0);
      return s->pushedBody(ctx, selection);
    };
    // Must list the same tracks in the same order as the rows pushedBody draws, as selection works
    // on what is listed. With tracks A, B, C and a query matching A and C it gives A, C.
    host.tracks = [weak]() -> std::vector<core::Track> {
      auto s = weak.lock();
      std::vector<core::Track> out;
      if (!s || s->loading_ || s->failed_) return out;
      for (int i : s->shownIndices()) out.push_back(s->data_.tracks[std::size_t(i)]);
      return out;
    };
    return kit::column(
        {pushedBar(shellColorsOf(ctx)), kit::expanded(selectablePage(std::move(host)))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

 private:
  // The indices of the tracks that match the pushed page's query, in
  // playlist order.
  std::vector<int> shownIndices() const {
    const std::string q = libraryQuery(query_);
    // Positions are kept rather than tracks, so that a tapped row can be traced back to its place
    // in the whole playlist.
    std::vector<int> shown;
    for (std::size_t i = 0; i < data_.tracks.size(); ++i) {
      if (trackMatchesQuery(data_.tracks[i], q)) shown.push_back(int(i));
    }
    return shown;
  }

  template <class Fn>
  Callback act(Fn fn) {
    // Turns a handler that takes the state into a plain callback. The weak pointer keeps a button
    // from prolonging the state's life, and a tap that comes after unmounting is dropped. Handlers
    // passed in can therefore use the state without checking it again.
    return [weak = weakThis<SharedPlaylistState>(), fn = std::move(fn)] {
      if (auto s = weak.lock(); s && s->mounted()) fn(*s);
    };
  }

  // ---- the shell's page: one scrolling list ----

  ViewPtr shellPage(kit::BuildContext& ctx) {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    const ControlPalette cp = controlPalette(themeContextOf(ctx));
    DesktopNavState* nav = view().nav;
    kit::Children items{
        kit::align(kit::Alignment::centerLeft(), backButtonBar(cp, [nav] { nav->goBack(); })),
        kit::sizedBox(std::nullopt, 18)};
    if (loading_) {
      // Forgetting the deadline here lets the rows of the next successful load make their entrance
      // anew.
      entranceUntil_.reset();
      items.push_back(centredSpinner(p));
    } else if (failed_) {
      entranceUntil_.reset();
      items.push_back(kit::padding(
          kit::EdgeInsets::only(0, 60, 0, 0),
          emptyState(p, "link_off", translate("Плейлист не найден — возможно, его удалили."))));
    } else {
      // Set once, by the first build that has data. Later rebuilds keep the same deadline, so a
      // like or a player change does not restart the entrance or extend it.
      if (!entranceUntil_) entranceUntil_ = kit::clock().now() + std::chrono::seconds(1);
      items.push_back(shellHeader(p, cp, shellPageWidth(ctx, nav)));
      items.push_back(kit::sizedBox(std::nullopt, 24));
      if (data_.tracks.empty()) {
        items.push_back(kit::padding(kit::EdgeInsets::symmetric(0, 32),
                                     centredText(translate("В плейлисте нет треков"),
                                                 pageText(15, 600, p.onSurfaceVariant))));
      } else {
        items.push_back(trackListHeader(p));
        items.push_back(kit::sizedBox(std::nullopt, 4));
        for (int i = 0; i < int(data_.tracks.size()); ++i) items.push_back(resultRow(i));
      }
    }
    return lazyPageList(std::move(items), kit::EdgeInsets::only(28, 8, 28, 32));
  }

  // Below 600 the cover stands above the texts, from 600 on left of them.
  ViewPtr shellHeader(const CataloguePalette& p, const ControlPalette& cp, double width) {
    const bool wide = width >= 600;
    // The loaded data has no cover of its own, so the first track's artwork stands for the
    // playlist; an empty playlist passes none.
    std::optional<std::string> artwork;
    if (!data_.tracks.empty()) artwork = data_.tracks[0].artwork;
    ViewPtr cover = coverSquare(p, artwork, wide ? 168 : 128, 18, "queue_music");

    kit::TextStyle eyebrowStyle = pageText(12, 800, p.primary);
    eyebrowStyle.letterSpacing = 1;
    const bool any = !data_.tracks.empty();
    std::string meta = trackCountText((long long)data_.tracks.size());
    // The separator is added only together with a duration text, so the line never ends in a
    // dangling dot.
    if (const std::string d = totalDurationText(data_.tracks); !d.empty()) meta += " · " + d;

    // `any` switches off play, shuffle and save for a playlist without tracks. The like button
    // stays active, as a like does not depend on the tracks.
    kit::Children controls{
        playRoundButton(cp, any, act([](SharedPlaylistState& s) { s.play(0, false); })),
        shuffleIconButton(cp, translate("Перемешать"),
                          act([](SharedPlaylistState& s) { s.play(0, true); }), any),
        shellSaveButton(p, any), shellLikeButton(p)};
    kit::Children texts{kit::text(eyebrowText(), eyebrowStyle, {.maxLines = 1}),
                        kit::sizedBox(std::nullopt, 8),
                        kit::text(shownName(), pageText(34, 900, p.onSurface), {.maxLines = 2}),
                        kit::sizedBox(std::nullopt, 10),
                        kit::text(meta, pageText(15, 500, p.onSurfaceVariant), {.maxLines = 1}),
                        kit::sizedBox(std::nullopt, 16),
                        kit::wrap(std::move(controls), {.spacing = 12, .runSpacing = 10})};
    ViewPtr column = stackedColumn(std::move(texts), kit::CrossAxisAlignment::start);
    if (!wide)
      return stackedColumn({cover, kit::sizedBox(std::nullopt, 18), column},
                           kit::CrossAxisAlignment::start);
    return kit::row({cover, kit::sizedBox(26, std::nullopt), kit::expanded(column)},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::end});
  }

  // "ПЛЕЙЛИСТ · ОТ …": the kind and the owner, in upper case.
  std::string eyebrowText() const {
    // Upper case is applied last, after translation and filling in, so the owner's name is raised
    // too: owner "dj" gives "ПЛЕЙЛИСТ · ОТ DJ" in Russian. Without an owner only the kind is left.
    std::string text = translate("Плейлист");
    if (!data_.owner.empty())
      text += " · " + i18n::fillPlaceholder(translate("от {name}"), "name", data_.owner);
    return upperCase(text);
  }

  ViewPtr shellSaveButton(const CataloguePalette& p, bool any) {
    Callback save = act([](SharedPlaylistState& s) { s.scope_.spawn(s.saveToLibrary()); });
    // Checked before the saved state: during a save the pill has no callback at all, so it cannot
    // be tapped.
    if (saving_) return savingPill(p.secondaryContainer, p.onSecondaryContainer, {});
    // The same callback serves both remaining looks, because saveToLibrary opens the copy when
    // `savedId` is set and creates one otherwise.
    if (data_.savedId)
      return pillButton(p, PillStyle::filled, "check",
                        translate("Сохранено") + " · " + translate("Открыть"),
                        any ? save : Callback{});
    return pillButton(p, PillStyle::tonal, "library_add", translate("Сохранить себе"),
                      any ? save : Callback{});
  }

  // A pill with the heart and, above 0, the count; works only signed in.
  ViewPtr shellLikeButton(const CataloguePalette& p) {
    // A like state that is not known yet is drawn as an empty heart here, whereas the pushed bar
    // leaves the heart out until it is known.
    const bool liked = liked_.value_or(false);
    kit::Children parts{kit::icon(liked ? "favorite" : "favorite_border",
                                  {.size = 20,
                                   .color = kit::Color::fromARGB(liked ? p.primary : p.onSurface),
                                   .filled = liked})};
    if (likes_ > 0) {
      parts.push_back(kit::sizedBox(8, std::nullopt));
      parts.push_back(kit::text(std::to_string(likes_), pageText(14, 700, p.onSurface)));
    }
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(22);
    d.color = kit::Color::fromARGB(liked ? p.primaryContainer : p.secondaryContainer);
    ViewPtr body = kit::decorated(
        d,
        kit::sizedBox(std::nullopt, 44,
                      kit::padding(kit::EdgeInsets::symmetric(16, 0),
                                   kit::row(std::move(parts),
                                            {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                             .mainAxisSize = kit::MainAxisSize::min}))));
    return kit::tooltip(
        translate("Нравится"),
        tappableArea(act([](SharedPlaylistState& s) { s.scope_.spawn(s.toggleLike()); }), body));
  }

  // The busy look of a save button: a small spinner and "Сохраняю…".
  static ViewPtr savingPill(std::uint32_t background, std::uint32_t foreground,
                            std::optional<std::uint32_t> border) {
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(22);
    d.color = kit::Color::fromARGB(background);
    if (border) d.border = kit::BorderSide{kit::Color::fromARGB(*border), 1};
    return kit::decorated(
        d,
        kit::sizedBox(
            std::nullopt, 44,
            kit::padding(
                kit::EdgeInsets::symmetric(18, 0),
                kit::row({progressSpinner(16, foreground), kit::sizedBox(8, std::nullopt),
                          kit::flexible(kit::text(translate("Сохраняю…"),
                                                  pageText(14, 700, foreground), {.maxLines = 1}))},
                         {.mainAxisAlignment = kit::MainAxisAlignment::center,
                          .crossAxisAlignment = kit::CrossAxisAlignment::center,
                          .mainAxisSize = kit::MainAxisSize::min}))));
  }

  // A row counts as current by equal URL or, failing that, by equal key. The key covers a track
  // whose player record has another URL but the same source and id. Empty URLs, sources and ids
  // are excluded, as otherwise two unrelated tracks lacking them could match. A track listed twice
  // is marked in both rows.
  bool isNowPlaying(const core::Track& t) const {
    if (currentUrl_ && !t.url.empty() && *currentUrl_ == t.url) return true;
    return currentKey_ && !t.source.empty() && !t.id.empty() && *currentKey_ == t.key();
  }

  ViewPtr resultRow(int index) {
    const core::Track& t = data_.tracks[std::size_t(index)];
    TrackResultRowOptions o;
    o.number = index + 1;
    o.track = t;
    o.isCurrent = isNowPlaying(t);
    o.isPlaying = o.isCurrent && playing_;
    o.isLiked = favouriteKeys_.count(t.key()) > 0;
    o.onTap = act([index](SharedPlaylistState& s) { s.play(index, false); });
    // Whether the row is current is decided at the moment of the tap, not taken from
    // `o.isCurrent`, which dates from the last build. On the current track it pauses or resumes;
    // on another one it starts the playlist from that row.
    o.onPlayPause = act([index](SharedPlaylistState& s) {
      ShellPlayback* p = playerControllerOrNull();
      if (!p) return;
      if (s.isNowPlaying(s.data_.tracks[std::size_t(index)])) {
        kit::spawn(quietly(s.playing_ ? p->pause() : p->play()));
      } else {
        s.play(index, false);
      }
    });
    // The handler keeps its own copy of the track, so it acts on the record the row was built with
    // even if `data_` is replaced later.
    o.onLike = act([t](SharedPlaylistState& s) { s.toggleRowFavourite(t); });
    if (!trimmed(t.artist).empty()) {
      // Not null here, because rows of this kind are built only by shellPage, which runs only with
      // a `nav`. The pointer is captured bare, so the navigation state has to outlive the row.
      DesktopNavState* nav = view().nav;
      o.onArtist = [nav, t] { nav->openArtist(t.artist, t); };
    }
    o.onMore = act([t](SharedPlaylistState& s) { showTrackMenu(s.context(), {.track = t}); });
    ViewPtr row = trackResultRow(std::move(o));
    // The first twelve rows enter after the back bar and the header.
    if (index < 12) row = staggeredEntrance({.index = index + 2, .playUntil = entranceUntil_}, row);
    // The key is the position and not the track, since a playlist may hold the same track twice
    // and keys among siblings have to differ.
    return kit::keyed(kit::Key("shared_" + std::to_string(index)), row);
  }

  // ---- the pushed page ----

  ViewPtr pushedBar(const ShellColors& c) {
    kit::Children actions{
        shellToolbarButton(translate(searchOpen_ ? "Закрыть поиск" : "Поиск в плейлисте"),
                           searchOpen_ ? "close" : "search", searchOpen_,
                           act([](SharedPlaylistState& s) { s.toggleSearch(); }))};
    // `liked_` gets a value from a successful read, from the user's own like event or from a
    // toggle. Until then, or when signed out, the bar shows no heart.
    if (liked_ && signedIn()) {
      const kit::Color red = kit::Color::fromARGB(0xFFFF5252);
      kit::Children heart{shellIcon(*liked_ ? "favorite" : "favorite_border", 22,
                                    *liked_ ? red : argb(c.onSurfaceVariant), *liked_)};
      if (likes_ >= 1) {
        heart.push_back(kit::sizedBox(6, std::nullopt));
        heart.push_back(
            libraryLine(std::to_string(likes_), libraryText(14, 700, argb(c.onSurface))));
      }
      actions.push_back(kit::sizedBox(4, std::nullopt));
      actions.push_back(tappableArea(
          act([](SharedPlaylistState& s) { s.scope_.spawn(s.toggleLike()); }),
          kit::padding(
              kit::EdgeInsets::symmetric(10, 9),
              kit::row(std::move(heart), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
    }
    kit::TextStyle title = libraryTitleStyle(c);
    title.size = 20;
    kit::Children bar{pushedPageBackButton(), kit::sizedBox(8, std::nullopt),
                      kit::expanded(libraryLine(translate("Плейлист"), title))};
    for (auto& a : actions) bar.push_back(std::move(a));
    return kit::padding(
        kit::EdgeInsets::only(kInset - 16, 6, kInset - 12, 6),
        kit::sizedBox(
            std::nullopt, 44,
            kit::row(std::move(bar), {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  // Runs inside the selection host's builder, so it is rebuilt with the current `selection`. The
  // loading and failed cases have to return first, because everything below them reads `data_`.
  ViewPtr pushedBody(kit::BuildContext& ctx, const std::shared_ptr<TrackSelection>& selection) {
    const ShellColors& c = shellColorsOf(ctx);
    if (loading_) return kit::center(libraryProgress());
    if (failed_)
      return kit::center(libraryLine(translate("Плейлист не найден или удалён"),
                                     libraryText(16, 600, argb(c.onSurface))));
    const std::vector<int> shown = shownIndices();
    kit::Children content{pushedHeader(ctx, c), kit::sizedBox(std::nullopt, 12)};
    // Reached by a query without matches and by a playlist without tracks alike. The header is
    // already in `content`, so the search field stays in reach for changing the query.
    if (shown.empty()) {
      content.push_back(
          kit::sizedBox(std::nullopt, 160,
                        kit::center(libraryLine(translate("Ничего не найдено"),
                                                libraryText(15, 600, argb(c.onSurfaceVariant))))));
    } else {
      TrackListOptions o;
      if (shown.size() == data_.tracks.size()) {
        o.tracks = data_.tracks;  // every track: the playlist's own list
      } else {
        std::vector<core::Track> rows;
        rows.reserve(shown.size());
        for (int i : shown) rows.push_back(data_.tracks[std::size_t(i)]);
        o.tracks = std::move(rows);
      }
      o.selection = selection;
      // A filtered list still plays the whole playlist from the tapped track.
      o.onTap = act_index([shown](SharedPlaylistState& s, int i) {
        // `shown` is captured by value and belongs to the rows built with it. With shown = {0, 2,
        // 5}, a tap on row 1 plays playlist index 2. The range check drops an index that does not
        // fit this list.
        if (i >= 0 && std::size_t(i) < shown.size()) s.play(shown[std::size_t(i)], false);
      });
      content.push_back(trackListView(o, trackListPalette(themeContextOf(ctx))));
    }
    // Room at the end while tracks are selected, so the bar covers no row.
    content.push_back(
        kit::sizedBox(std::nullopt, selection && selection->hasSelection() ? 96 : 24));
    return kit::scrollView(
        kit::padding(
            kit::EdgeInsets::only(kInset - 8, 4, kInset - 8, 0),
            kit::column(std::move(content), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min})),
        {.scrollbar = true});
  }

  template <class Fn>
  std::function<void(int)> act_index(Fn fn) {
    // The counterpart of act() for callbacks that receive a row index, with the same weak hold and
    // mounted check.
    return [weak = weakThis<SharedPlaylistState>(), fn = std::move(fn)](int i) {
      if (auto s = weak.lock(); s && s->mounted()) fn(*s, i);
    };
  }

  ViewPtr pushedHeader(kit::BuildContext& ctx, const ShellColors& c) {
    const CataloguePalette p = cataloguePaletteOf(ctx);
    const bool any = !data_.tracks.empty();
    std::string meta = trackCountLabel((long long)data_.tracks.size());
    if (!data_.owner.empty())
      meta += " · " + i18n::fillPlaceholder(translate("от {name}"), "name", data_.owner);
    kit::TextStyle title = libraryTitleStyle(c);
    title.size = 30;
    ViewPtr listen =
        pillButton(p, PillStyle::filled, "play_arrow", translate("Слушать"),
                   any ? act([](SharedPlaylistState& s) { s.play(0, false); }) : Callback{}, true);
    ViewPtr save;
    Callback onSave = act([](SharedPlaylistState& s) { s.scope_.spawn(s.saveToLibrary()); });
    // Same order of cases as in shellSaveButton: busy, then saved, then not saved. The busy pill
    // again takes no taps.
    if (saving_) {
      save = kit::opacity(0.38, savingPill(p.secondaryContainer, p.onSecondaryContainer, {}));
    } else if (data_.savedId) {
      kit::BoxDecoration d;
      d.borderRadius = kit::BorderRadius::circular(22);
      d.color = kit::Color::fromARGB(p.primaryContainer);
      d.border = kit::BorderSide{kit::Color::fromARGB(p.primary), 1};
      // A tap on the saved pill goes to saveToLibrary, which only opens the existing copy in this
      // case.
      save = tappableArea(
          any ? onSave : Callback{},
          kit::decorated(
              d, kit::sizedBox(
                     std::nullopt, 44,
                     kit::padding(
                         kit::EdgeInsets::symmetric(18, 0),
                         kit::row({kit::icon("check",
                                             {.size = 20,
                                              .color = kit::Color::fromARGB(p.onPrimaryContainer)}),
                                   kit::sizedBox(8, std::nullopt),
                                   kit::flexible(kit::text(translate("Сохранено"),
                                                           pageText(14, 700, p.onPrimaryContainer),
                                                           {.maxLines = 1}))},
                                  {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                   .crossAxisAlignment = kit::CrossAxisAlignment::center})))));
    } else {
      save = pillButton(p, PillStyle::tonal, "library_add", translate("Сохранить себе"),
                        any ? onSave : Callback{}, true);
    }
    kit::Children column{
        kit::text(shownName(), title, {.maxLines = 2}), kit::sizedBox(std::nullopt, 6),
        libraryLine(meta, libraryText(14, 500, argb(c.onSurfaceVariant))),
        kit::sizedBox(std::nullopt, 16),
        kit::row({kit::expanded(listen), kit::sizedBox(10, std::nullopt), kit::expanded(save)})};
    // The search field opens and closes over 200 ms.
    const bool open = searchOpen_ && any;
    ViewPtr field = open ? searchField() : kit::sizedBox(0, 0);
    // The field is pinned to the top of a box whose height runs between 0 and 66, and the clip
    // hides what does not fit yet. Without the clip the field would be painted over the track list
    // while the box is still low. On closing, the field is swapped for an empty box at once and
    // only the height animates.
    column.push_back(kit::clipRect(
        kit::animatedSize(std::nullopt, open ? kSearchFieldHeight : 0.0,
                          kit::stack({kit::positioned({.left = 0, .top = 0, .right = 0}, field)}),
                          {.duration = std::chrono::milliseconds(200)})));
    return kit::padding(
        kit::EdgeInsets::only(8, 12, 8, 4),
        kit::column(std::move(column), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min}));
  }

  // ---- loading ----

  void start() {
    // Called from initState and didUpdateView, and the flags are set directly so that the next
    // build already shows the spinner. Each subscription made here is released by stopTopic,
    // either on a change of code or in dispose.
    const std::string code = view().code;
    if (!code.empty()) realtimeClient().subscribe("playlist:" + code);
    loading_ = true;
    failed_ = false;
    scope_.spawn(load(code));
  }

  // Takes the code as a parameter because the one to release is not always view().code. It skips
  // an empty code just as start() does, which keeps the two calls paired.
  void stopTopic(const std::string& code) {
    if (!code.empty()) realtimeClient().unsubscribe("playlist:" + code);
  }

  kit::Task<void> load(std::string code) {
    if (mounted())
      setState([this] {
        loading_ = true;
        failed_ = false;
      });
    try {
      SharedPlaylistData d = co_await loadSharedPlaylist(apiClient(), code);
      // A change of code does not cancel the load in progress. If "a" is replaced by "b" while the
      // answer for "a" is on its way, this check drops the late answer instead of showing it under
      // "b".
      if (!mounted() || view().code != code) co_return;
      setState([&] {
        // Replaces the data as a whole, including `savedId`, which the loader has looked up for
        // this playlist.
        data_ = std::move(d);
        loading_ = false;
        failed_ = false;
      });
    } catch (...) {
      // A late failure is held back by the same test, so the old code cannot put the new playlist
      // into the failed state.
      if (mounted() && view().code == code)
        setState([this] {
          loading_ = false;
          failed_ = true;
        });
      co_return;
    }
    // Likes are read last and outside the try block. readLikes swallows its own errors, so a
    // playlist that has loaded stays visible when only its likes cannot be fetched.
    co_await readLikes(code);
  }

  kit::Task<void> readLikes(std::string code) {
    // Signed out, nothing is requested and `liked_` stays without a value.
    if (!signedIn()) co_return;
    try {
      SharedLikes l = co_await fetchSharedLikes(apiClient(), code);
      if (!mounted() || view().code != code) co_return;
      setState([&] {
        liked_ = l.liked;
        likes_ = l.likes;
      });
    } catch (...) {
    }
  }

  // The new set is built aside and swapped in only when complete. A failed read leaves the
  // previous keys, and with them the hearts, as they were.
  kit::Task<void> loadFavouriteKeys() {
    try {
      std::vector<core::Track> favs = co_await libraryBackend().favoriteTracks();
      if (!mounted()) co_return;
      std::set<std::string> keys;
      for (const auto& t : favs) keys.insert(t.key());
      setState([&] { favouriteKeys_ = std::move(keys); });
    } catch (...) {
    }
  }

  void applyLikeEvent() {
    // The value may be absent or not an object, and both are ignored. Further fields are checked
    // for presence and type before use, because reading a missing or wrongly typed JSON member is
    // an error.
    const auto& event = realtimeClient().playlistLikesEvent.value();
    if (!mounted() || !event || !event->is_object()) return;
    const nlohmann::json& m = *event;
    auto code = m.find("code");
    // Naming no playlist, it stands for a burst about many: this one's
    // count is read again.
    if (code == m.end()) {
      if (!loading_ && !failed_) scope_.spawn(readLikes(view().code));
      return;
    }
    // The event source is shared by all playlists, so an event naming another code is not for this
    // page.
    if (!code->is_string() || code->get<std::string>() != view().code) return;
    setState([&] {
      // The contains() test has to come first: operator[] on a const JSON object must not be used
      // with a missing key. An event without a numeric count leaves `likes_` alone.
      if (m.contains("likes") && m["likes"].is_number()) likes_ = sharedLikesOf(m, likes_).likes;
      auto by = m.find("liked_by");
      auto liked = m.find("liked");
      // The heart follows an event only when it was caused by this same user, for instance in
      // another session. If user 7 is signed in and user 9 likes the playlist, the count changes
      // but user 7's heart does not.
      if (signedIn() && by != m.end() && by->is_number_integer() &&
          by->get<long long>() == apiClient().currentUserId() && liked != m.end() &&
          liked->is_boolean())
        liked_ = liked->get<bool>();
    });
  }

  void readNowPlaying() {
    // Cleared first, so that nothing stays marked when the player is gone or has no track. It
    // calls no setState itself; the player listener wraps it in one, and initState runs it before
    // the first build.
    currentUrl_.reset();
    currentKey_.reset();
    playing_ = false;
    if (ShellPlayback* p = playerControllerOrNull()) {
      if (auto t = p->currentTrack()) {
        currentUrl_ = t->url;
        // The key is kept only when both of its parts are present, the same rule isNowPlaying
        // applies to a row.
        if (!t->source.empty() && !t->id.empty()) currentKey_ = t->key();
      }
      playing_ = p->playing();
    }
  }

  // ---- actions ----

  void play(int index, bool shuffle) {
    // `index` counts in the whole playlist, never in a filtered list. A shuffled start ignores it,
    // so the callers pass 0. The call is spawned outside `scope_`, which lets playback start even
    // if the page closes right after the tap.
    ShellPlayback* p = playerControllerOrNull();
    if (!p || data_.tracks.empty()) return;
    // The queue shares the page's records.
    if (shuffle) {
      kit::spawn(quietly(p->playSharedQueueShuffled(data_.tracks.pointer())));
    } else {
      kit::spawn(quietly(p->playSharedQueue(data_.tracks.pointer(), index)));
    }
  }

  kit::Task<void> toggleLike() {
    if (!signedIn()) co_return;
    // Both old values are kept for the way back, since the next step overwrites them before the
    // service has answered.
    const bool before = liked_.value_or(false);
    const long long was = likes_;
    // Shows the result at once: liked with 5 likes becomes not liked with 4. The lower bound keeps
    // an unlike at a count of 0 from giving -1.
    setState([&] {
      liked_ = !before;
      likes_ = std::max(0LL, likes_ + (before ? -1 : 1));
    });
    try {
      // `likes_` already includes the change here, so a new like on 4 is sent along as 5. The
      // answer then replaces both guessed values.
      SharedLikes l = co_await toggleSharedLike(apiClient(), view().code, likes_);
      if (!mounted()) co_return;
      setState([&] {
        liked_ = l.liked;
        likes_ = l.likes;
      });
    } catch (...) {
      if (!mounted()) co_return;
      // Puts back the state from before the tap, so the heart does not claim a like the service
      // has not confirmed.
      setState([&] {
        liked_ = before;
        likes_ = std::max(0LL, was);
      });
      showAppSnackBar(context(), translate("Не получилось — проверь интернет"));
    }
  }

  // Inside the shell the copy opens as a library collection, on the pushed page as a further page.
  // With neither a `nav` nor a navigator nothing happens.
  void openSaved(const std::string& id) {
    if (DesktopNavState* nav = view().nav) {
      nav->openLibraryCollection(id);
    } else if (NavigatorPort* n = appPorts().navigator) {
      n->pushPage([id] { return playlistPage(id); });
    }
  }

  kit::Task<void> saveToLibrary() {
    // With a copy at hand the button means "open", and no second playlist is created.
    if (data_.savedId) {
      openSaved(*data_.savedId);
      co_return;
    }
    // `saving_` is raised before the first wait, so a second tap during the save returns here
    // instead of creating a duplicate.
    if (saving_ || data_.tracks.empty()) co_return;
    setState([this] { saving_ = true; });
    // Taken before the wait, so the saved playlist and the message below use one and the same
    // name. For an unnamed playlist this is the translated "Плейлист", never an empty name.
    const std::string name = shownName();
    try {
      const std::string id = co_await saveSharedPlaylist(name, data_.tracks);
      // Stands before the mounted check on purpose of order: the library has changed by now, and
      // its listeners need to hear of it even if this page is closed.
      bump(libraryRevision());
      if (view().nav) scheduleSync();
      if (mounted()) {
        // Turns the button from saving to opening the new copy without loading the page again.
        setState([&] { data_.savedId = id; });
        std::string text = translate("Плейлист «{name}» сохранён в медиатеку");
        text = i18n::fillPlaceholder(text, "name", name);
        // The message can stay on screen longer than the page, so its action holds the state
        // weakly and does nothing once the page is gone.
        auto weak = weakThis<SharedPlaylistState>();
        showAppSnackBar(context(), text, translate("Открыть"), [weak, id] {
          if (auto s = weak.lock(); s && s->mounted()) s->openSaved(id);
        });
      }
    } catch (...) {
      const std::string why = libraryWriteFailureText(
          "save shared playlist", std::current_exception(), "Не получилось сохранить");
      if (mounted()) showAppSnackBar(context(), translate(why));
    }
    // Placed after the try block, so success and failure both end the busy look. If it were
    // skipped, the guard at the top would block every later save.
    if (mounted()) setState([this] { saving_ = false; });
  }

  // The heart of a row: flips at once, settles on the library's answer and
  // tells the other pages, or flips back when the toggle fails.
  void toggleRowFavourite(const core::Track& t) {
    const std::string key = t.key();
    // The old value goes along to settleFavourite, which needs it for the way back, as the set is
    // already changed on the next line.
    const bool was = favouriteKeys_.count(key) > 0;
    setState([&] { setFavouriteKey(key, !was); });
    scope_.spawn(settleFavourite(t, was));
  }

  void setFavouriteKey(const std::string& key, bool liked) {
    if (liked) {
      favouriteKeys_.insert(key);
    } else {
      favouriteKeys_.erase(key);
    }
  }

  kit::Task<void> settleFavourite(core::Track t, bool was) {
    const std::string key = t.key();
    try {
      // The library's answer decides, not the guess made by the tap: if `now` differs from the
      // flipped value, the heart is corrected.
      const bool now = co_await libraryBackend().toggleFavourite(t);
      if (mounted()) setState([&] { setFavouriteKey(key, now); });
      // Also wakes this page's own favourites listener, which reads the keys again. It runs even
      // when the page has been closed, because other views show the same favourites.
      bump(favouritesRevision());
    } catch (...) {
      noticeLibraryWriteFailure("like", std::current_exception());
      if (mounted()) setState([&] { setFavouriteKey(key, was); });
    }
  }

  // ---- views ----

  std::string shownName() const { return data_.name.empty() ? translate("Плейлист") : data_.name; }

  void toggleSearch() {
    // Closing empties the field and the query together, so the full list returns and a reopened
    // search starts blank.
    setState([this] {
      if (searchOpen_) {
        searchOpen_ = false;
        search_->setText("");
        query_.clear();
      } else {
        searchOpen_ = true;
      }
    });
  }

  ViewPtr searchField() {
    // The inner call is fully qualified because this method has the same name as the free function
    // and would hide it.
    return kit::padding(
        kit::EdgeInsets::only(8, 8, 8, 0),
        zevo::ui::searchField(
            {.controller = search_, .hint = translate("Поиск в плейлисте"), .autofocus = true}));
  }

  // `loading_` starts as true, so a build before any answer shows the spinner and not an empty
  // playlist.
  bool loading_ = true, failed_ = false, saving_ = false, searchOpen_ = false;
  SharedPlaylistData data_;
  // No value means "not known", which is different from false: the pushed bar hides the heart for
  // the first and draws it empty for the second.
  std::optional<bool> liked_;
  long long likes_ = 0;
  // Holds Track::key() values. It can briefly run ahead of the library while a toggle waits for
  // its answer.
  std::set<std::string> favouriteKeys_;
  std::optional<std::string> currentUrl_, currentKey_;
  bool playing_ = false;
  std::optional<kit::Duration> entranceUntil_;  // while the loaded rows enter
  std::string query_;
  std::shared_ptr<kit::TextEditingController> search_;
  kit::Subscription searchSub_, favouritesSub_, likesSub_, playerSub_;
  // Owns the loads, saves and toggles that use this state; dispose() cancels it.
  kit::TaskScope scope_;
};

}  // namespace

std::unique_ptr<kit::StateBase> SharedPlaylistView::createState() const {
  return std::make_unique<SharedPlaylistState>();
}

// `nav` chooses the layout and the way a saved copy is opened; null stands for the pushed page.
// The view keeps the bare pointer, so the navigation state has to outlive it.
ViewPtr sharedPlaylistPage(DesktopNavState* nav, std::string code) {
  auto v = std::make_shared<SharedPlaylistView>();
  v->nav = nav;
  v->code = std::move(code);
  return v;
}

ViewPtr publicPlaylistPage(std::string code) {
  return sharedPlaylistPage(nullptr, std::move(code));
}

}  // namespace zevo::ui
