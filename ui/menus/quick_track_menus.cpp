/*
 * Builds and runs the short track menus of library rows and home cards. A request first waits for
 * the track's status, then becomes a list of entries, and finally a popup. A chosen item sends its
 * id string through one dispatcher, which starts the matching action, often as a spawned task. The
 * open menu shares ownership of the request, and the page's `alive` token and the context's
 * mounted state are checked both before the menu opens and before an action runs. An id added to
 * an entry list does nothing until the dispatcher handles it too.
 */
#include "ui/menus/quick_track_menus.h"

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/core_api.h"
#include "ui/common/theme_colors/panel_tint.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/text_rules.h"
#include "ui/downloads/track_downloads.h"
#include "ui/library/library_tiles.h"
#include "ui/menus/track_actions.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
using i18n::fillPlaceholder;
using i18n::translate;

namespace {

std::string titled(const char* russian, const core::Track& t) {
  return fillPlaceholder(translate(russian), "t", t.title);
}

// An artist made only of blanks counts as none, so no artist entry is offered.
bool hasArtist(const core::Track& t) {
  return !trimmedText(t.artist).empty();
}

bool webLinkOf(const core::Track& t) {
  auto& d = trackActionDeps();
  return trackShareLink(t, d.webBase ? d.webBase() : "").has_value();
}

enum class Tone { plain, accent, error };

// The tone becomes two separate flags, destructive and accent, of which at most one is true; plain
// leaves both false and the item gets the neutral tint.
QuickMenuEntry entry(const char* id, const char* russian, const char* icon,
                     Tone tone = Tone::plain) {
  return {id, translate(russian), tone == Tone::error, icon, tone == Tone::accent};
}

bool inRoomNow() {
  auto& d = trackActionDeps();
  return d.inRoom && d.inRoom();
}

// Arguments are taken by value because the task can outlive the menu callback that spawned it.
kit::Task<void> addOne(ActionScope scope, core::Track track, bool desktopShell) {
  std::vector<core::Track> one{std::move(track)};
  try {
    (void)co_await addToPlaylist(scope, std::move(one), desktopShell);
  } catch (...) {
    // Only a thrown error is shown; closing the picker without adding anything stays silent.
    scope.show(translate(
        libraryWriteFailureText("add to playlist", std::current_exception(), "Не получилось")));
  }
}

// The request is a copy held by the task, so the track reference below stays valid across the
// waits even after the menu has gone.
kit::Task<void> removeFromList(ActionScope scope, QuickTrackMenuRequest r) {
  const core::Track& t = r.track;
  std::string title = translate("Удалить трек?");
  std::string message = r.inFavourites ? titled("Убрать «{t}» из любимого?", t)
                                       : titled("Убрать «{t}» из плейлиста?", t);
  const bool confirmed = co_await scope.confirm(std::move(title), std::move(message));
  if (!confirmed) co_return;
  // Favourites win over a playlist id: with both set, only the like is removed and the playlist is
  // left alone.
  if (r.inFavourites) {
    try {
      (void)co_await toggleFavourite(t);
    } catch (...) {
      scope.show(
          translate(libraryWriteFailureText("unlike", std::current_exception(), "Не получилось")));
      // Leaves before the bump, so a failed unlike does not announce a change of favourites.
      co_return;
    }
    bump(favouritesRevision());
    co_return;
  }
  if (!r.playlistId) co_return;
  try {
    co_await trackActionDeps().removeFromPlaylist(*r.playlistId, t.source, t.id);
  } catch (...) {
    scope.show(translate(libraryWriteFailureText("remove from playlist", std::current_exception(),
                                                 "Не получилось")));
  }
  bump(libraryRevision());
}

kit::Task<void> toggleHomeLike(core::Track t) {
  try {
    (void)co_await toggleFavourite(t);
  } catch (...) {
    // With no scope passed in, a failure shows no message; it only skips the bump.
    co_return;
  }
  bump(favouritesRevision());
}

kit::Task<void> redownload(ActionScope scope, core::Track t) {
  (void)co_await redownloadTrack(OfflineStore::instance(), scope, t);
}

void run(const std::string& id, kit::BuildContext& ctx, const QuickTrackMenuRequest& r) {
  const ActionScope scope = ActionScope::of(ctx, r.alive);
  const core::Track& t = r.track;
  // Asked at the press, not when the menu opened, so a room joined in between is taken into
  // account.
  const bool inRoom = inRoomNow();
  DesktopNavState* nav = desktopNavOf(ctx);
  if (id == "play") {
    if (r.onPlay) r.onPlay();
  } else if (id == "next") {
    kit::spawn(queueTrackNext(scope, t, inRoom));
  } else if (id == "queue") {
    kit::spawn(queueTrackAtEnd(scope, t, inRoom));
  } else if (id == "playlist") {
    // A desktop navigation state selects the dialog; without one the bottom sheet is used.
    kit::spawn(addOne(scope, t, nav != nullptr));
  } else if (id == "like") {
    // A home card toggles the like here, while a library row leaves it to the page's callback and
    // does nothing if none is set.
    if (r.kind == QuickTrackMenuKind::homeCard) {
      kit::spawn(toggleHomeLike(t));
    } else if (r.toggleLike) {
      r.toggleLike();
    }
  } else if (id == "artist") {
    openArtistFor(nav, t);
  } else if (id == "dl") {
    kit::spawn(startTrackDownload(scope, t));
  } else if (id == "redl") {
    kit::spawn(redownload(scope, t));
  } else if (id == "undl") {
    kit::spawn(confirmDeleteDownload(scope, t));
  } else if (id == "copy") {
    kit::spawn(copyTrackLink(scope, t));
  } else if (id == "remove") {
    kit::spawn(removeFromList(scope, r));
  } else if (id == "more") {
    // Only the track is handed to the full menu; the playlist and favourites context of this
    // request is not carried over.
    TrackMenuRequest full;
    full.track = t;
    showTrackMenu(ctx, std::move(full));
  }
}

void open(kit::BuildContext& ctx, QuickTrackMenuRequest r, std::vector<QuickMenuEntry> entries) {
  const ShellColors& c = shellColorsOf(ctx);
  // The item callbacks run after this function has returned, so each holds a share of the request.
  // The context is only borrowed.
  auto shared = std::make_shared<QuickTrackMenuRequest>(std::move(r));
  kit::BuildContext* at = &ctx;
  kit::MenuOptions o = libraryMenuOptions(c, 18);
  if (shared->kind == QuickTrackMenuKind::homeCard) {
    // The home page's cards open a menu in the player panels' colour and
    // shape, which follow the profile theme.
    const ThemeContext& theme = themeContextOf(ctx);
    const PanelCardShape shape = panelCardDecoration(theme);
    o.background = argb(panelTint(theme).argb);
    o.radius = shape.radius;
    o.border = argb(shape.border.argb);
  }
  std::vector<kit::MenuItem> items;
  for (auto& e : entries) {
    // An empty id marks a divider, which has no label or action.
    if (e.id.empty()) {
      items.push_back({.divider = true});
      continue;
    }
    // Accent changes only this tint; a destructive entry also gets its text style recoloured
    // below.
    const kit::Color tint = argb(e.destructive ? c.error
                                 : e.accent    ? c.primary
                                               : c.onSurfaceVariant);
    items.push_back(libraryMenuItem(
        e.label, e.icon, tint,
        [at, shared, id = e.id] {
          // The token is tested first because that needs no access to the context, which is
          // touched only while the page still exists.
          if (shared->alive.expired() || !at->mounted()) return;
          run(id, *at, *shared);
        },
        e.destructive ? o.style.withColor(argb(c.error)) : o.style));
  }
  // The request's point becomes a 1 by 1 rectangle for the menu to anchor to.
  kit::showMenu(ctx, kit::Rect{shared->at.x, shared->at.y, 1, 1}, std::move(items), o);
}

// The status questions come first; the menu opens once they are answered
// and only while the page is there.
kit::Task<void> openWhenKnown(kit::BuildContext* ctx, QuickTrackMenuRequest r) {
  QuickMenuFacts f;
  f.webLink = webLinkOf(r.track);
  const std::string key = r.track.source + ":" + r.track.id;
  if (r.kind == QuickTrackMenuKind::libraryRow) {
    f.liked = r.liked;
    if (r.track.source != "local") {
      // The page's own key set answers first, and a hit saves the native call. Source "abc" with
      // id "7" is looked up as "abc:7".
      f.downloaded = r.downloadedKeys.contains(key);
      if (!f.downloaded) {
        try {
          f.downloaded = co_await native::isDownloaded(r.track.source, r.track.id);
        } catch (...) {
          // A failed question counts as not downloaded, so the menu still opens and offers the
          // download.
          f.downloaded = false;
        }
      }
    }
  } else {
    try {
      // Home cards ask only about the like, since their menu has no download entries.
      f.liked = co_await native::isFavorite(r.track.source, r.track.id);
    } catch (...) {
      f.liked = false;
    }
  }
  // The page may have closed during the waits above, so this must come before the context is used.
  if (r.alive.expired() || !ctx->mounted()) co_return;
  // Built in a separate statement because the next call moves `r`, and the order in which call
  // arguments are evaluated is not fixed.
  std::vector<QuickMenuEntry> entries = r.kind == QuickTrackMenuKind::libraryRow
                                            ? libraryTrackMenuEntries(r, f)
                                            : homeTrackMenuEntries(r.track, f);
  open(*ctx, std::move(r), std::move(entries));
}

}  // namespace

// A downloaded, non-local track with an artist and a web link, opened inside a playlist, gives:
// next, queue, divider, playlist, like, artist, redl, undl, copy, divider, remove.
std::vector<QuickMenuEntry> libraryTrackMenuEntries(const QuickTrackMenuRequest& r,
                                                    const QuickMenuFacts& f) {
  const core::Track& t = r.track;
  const bool downloadable = t.source != "local";
  // A local track gets none of the three download entries, even if the facts say it is downloaded.
  const bool downloaded = downloadable && f.downloaded;
  std::vector<QuickMenuEntry> out{
      entry("next", "Играть следующим", "queue_play_next"),
      entry("queue", "Добавить в очередь", "add_to_queue"),
      {"", ""},
      entry("playlist", "В плейлист…", "playlist_add"),
      f.liked ? entry("like", "Убрать из любимого", "heart_broken", Tone::accent)
              : entry("like", "В любимые", "favorite"),
  };
  if (hasArtist(t)) out.push_back(entry("artist", "Исполнитель", "person"));
  if (downloaded) {
    out.push_back(entry("redl", "Перекачать", "refresh"));
    out.push_back(entry("undl", "Удалить из офлайна", "download_done", Tone::accent));
  } else if (downloadable) {
    out.push_back(entry("dl", "Скачать", "download"));
  }
  if (f.webLink) out.push_back(entry("copy", "Скопировать ссылку", "link"));
  if (r.playlistId || r.inFavourites) {
    out.push_back({"", ""});
    // The label tests inFavourites just as removeFromList does, so text and effect agree when a
    // playlist id is set as well.
    out.push_back(entry("remove", r.inFavourites ? "Убрать из любимого" : "Убрать из плейлиста",
                        "playlist_remove", Tone::error));
  }
  return out;
}

// Gives six entries at least, and eight when the track has both an artist and a web link. A liked
// track's entry has no accent here, unlike in the library menu.
std::vector<QuickMenuEntry> homeTrackMenuEntries(const core::Track& t, const QuickMenuFacts& f) {
  std::vector<QuickMenuEntry> out{
      entry("play", "Слушать", "play_arrow"),
      entry("next", "Включить следующим", "queue_play_next"),
      entry("queue", "Добавить в очередь", "add_to_queue"),
      f.liked ? entry("like", "Убрать из любимого", "heart_broken")
              : entry("like", "В любимые", "favorite"),
      entry("playlist", "В плейлист…", "playlist_add"),
  };
  if (hasArtist(t)) out.push_back(entry("artist", "Исполнитель", "person"));
  if (f.webLink) out.push_back(entry("copy", "Скопировать ссылку", "link"));
  out.push_back(entry("more", "Ещё", "more_horiz"));
  return out;
}

void installQuickTrackMenus() {
  // The builder returns at once and the menu appears later, so the request is moved into the task
  // while the context is passed as a pointer to be checked after the waits.
  setQuickTrackMenuBuilder([](kit::BuildContext& ctx, QuickTrackMenuRequest request) {
    kit::spawn(openWhenKnown(&ctx, std::move(request)));
  });
}

}  // namespace zevo::ui
