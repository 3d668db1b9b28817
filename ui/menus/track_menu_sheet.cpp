/*
 * Decides which entries a track's full menu has, draws them as a sheet and starts the action
 * behind the chosen one. fullTrackMenuItems turns a request and a set of facts into an ordered
 * list, and the sheet's state gathers those facts and calls it on each build. Facts at hand are
 * read before the first build; the download and library answers come later and rebuild the sheet
 * with other rows. A tap goes to choose, which closes the sheet and then runs the matching action.
 * installTrackMenu has to be called before a menu can open with this sheet.
 */
#include "ui/menus/track_menu_sheet.h"

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/core_api.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/text_rules.h"
#include "ui/downloads/track_downloads.h"
#include "ui/menus/track_actions.h"
#include "ui/player/player_controller.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
using i18n::fillPlaceholder;
using i18n::translate;
using kit::ViewPtr;
using Id = TrackMenuItemId;

namespace {

// The builder fills in the request and the close function before the view is shown; the state
// reads both through view().
class TrackMenuSheet : public kit::StatefulView {
 public:
  TrackMenuRequest request;
  std::function<void()> close;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds the facts for as long as the sheet is open and turns taps into actions.
class TrackMenuSheetState : public kit::State<TrackMenuSheet> {
 public:
  // Facts that need no waiting are set here, so the first build already has them. The other two
  // are asked in the background and arrive through setState.
  void initState() override {
    const auto& r = view().request;
    auto& d = trackActionDeps();
    // A function in the table may be empty, so it is tested before the call, and an empty one
    // counts as no.
    facts_.inRoom = d.inRoom && d.inRoom();
    facts_.signedIn = d.signedIn && d.signedIn();
    // Uses the same rule as the share actions, so the two share entries appear only for a track
    // that can have a link.
    facts_.shareable = trackShareLink(r.track, d.webBase ? d.webBase() : "").has_value();
    if (PlayerController* p = d.player ? d.player() : nullptr)
      facts_.repeating = p->isRepeatingTrack(r.track);
    // A local track has no download entries, so there is nothing to ask.
    if (r.track.source != "local") kit::spawn(askDownloaded(r.track));
    // With onRemove set, the library removal entry is never listed, so the lookup would be wasted.
    if (!r.onRemove) kit::spawn(askInLibrary(r.track));
  }
  // Drops the only owner of the token, so requests still waiting find it expired and leave this
  // state alone.
  void dispose() override { alive_.reset(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const auto& r = view().request;
    const bool compact = kit::mediaOf(ctx).size.width < 360;
    const double art = compact ? 44 : 56;
    kit::BoxDecoration tile;
    tile.color = withAlpha(c.primary, 0.16);
    tile.borderRadius = kit::BorderRadius::circular(12);
    // Serves as the cover when the track has no artwork or an empty address, and as the error view
    // when the image cannot be shown.
    ViewPtr glyph =
        kit::decorated(tile, kit::center(shellIcon("music_note", art * 0.45, argb(c.primary))));
    ViewPtr cover =
        r.track.artwork && !r.track.artwork->empty()
            ? kit::clipRRect(kit::BorderRadius::circular(12),
                             networkArtwork(*r.track.artwork, {.size = art, .errorView = glyph}))
            : glyph;
    kit::Children rows;
    rows.push_back(kit::padding(
        kit::EdgeInsets::symmetric(20, 14),
        kit::row({kit::sizedBox(art, art, cover), kit::sizedBox(14, std::nullopt),
                  kit::expanded(kit::column(
                      {kit::text(r.track.title, plainStyle(16, 800, argb(c.onSurface)),
                                 {.maxLines = 1, .softWrap = false}),
                       kit::text(r.track.artist, plainStyle(13, 500, argb(c.onSurfaceVariant)),
                                 {.maxLines = 1, .softWrap = false})},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                       .mainAxisSize = kit::MainAxisSize::min}))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
    kit::BoxDecoration line;
    line.color = withAlpha(c.outlineVariant, 0.6);
    rows.push_back(kit::decorated(line, kit::sizedBox(std::nullopt, 1)));
    // The list is made anew on each build, so a late answer changes the rows: downloaded turning
    // true replaces the one download row with redownload and deleteDownload.
    for (const auto& item : fullTrackMenuItems(r, facts_)) {
      const bool tinted = item.checked;
      kit::Children cells{
          shellIcon(item.icon, 22, tinted ? argb(c.primary) : argb(c.onSurfaceVariant)),
          kit::sizedBox(16, std::nullopt),
          kit::expanded(kit::text(item.label, plainStyle(15, 600, argb(c.onSurface)),
                                  {.maxLines = item.id == Id::removeFromLibrary ? 2 : 1}))};
      if (item.checked) cells.push_back(shellIcon("check", 20, argb(c.primary)));
      kit::Gestures g;
      // Makes the whole row take the tap, including the empty space beside the label.
      g.behavior = kit::HitBehavior::opaque;
      // The item is captured by value, because the list it comes from is gone once build returns.
      g.onTap = [this, item, at = &ctx] { choose(*at, item); };
      rows.push_back(kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              std::move(g),
              kit::sizedBox(std::nullopt, kit::kMenuRowHeight,
                            kit::padding(kit::EdgeInsets::symmetric(20, 0),
                                         kit::row(std::move(cells),
                                                  {.crossAxisAlignment =
                                                       kit::CrossAxisAlignment::center}))))));
    }
    // The sheet takes at most 82 percent of the window height, so 820 of 1000; a longer list
    // scrolls inside it.
    const double maxH = kit::mediaOf(ctx).size.height * 0.82;
    kit::BoxDecoration sheet;
    sheet.color = argb(c.surfaceContainerHigh);
    sheet.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
    return kit::decorated(
        sheet,
        kit::constrained(kit::BoxConstraints(0, kit::kInfinity, 0, maxH),
                         kit::scrollView(kit::padding(
                             kit::EdgeInsets::only(0, 6, 0, 12),
                             kit::column(std::move(rows),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})))));
  }

 private:
  // The track is taken by value, since the coroutine goes on after initState has returned.
  kit::Task<void> askDownloaded(core::Track t) {
    // Taken before the wait, while the state surely exists. After the wait it is checked first,
    // because the sheet may have been closed and this may no longer be touched.
    std::weak_ptr<const void> alive = alive_;
    bool d = false;
    try {
      d = co_await OfflineStore::instance().native().isDownloaded(t.source, t.id);
    } catch (...) {
      // A failed question leaves the fact unset, so the menu keeps offering download.
      co_return;
    }
    if (!alive.expired()) setState([this, d] { facts_.downloaded = d; });
  }
  kit::Task<void> askInLibrary(core::Track t) {
    std::weak_ptr<const void> alive = alive_;
    bool in = false;
    try {
      in = co_await isTrackInLibrary(t);
    } catch (...) {
      // Left unset, the fact hides the removal entry, just as false does.
      co_return;
    }
    if (!alive.expired()) setState([this, in] { facts_.inLibrary = in; });
  }

  // Closing the sheet can take this state with it, so the request, the room flag and the scope are
  // copied first. Actions that wait are spawned and go on by themselves with those copies.
  void choose(kit::BuildContext& ctx, const TrackMenuItem& item) {
    // Everything needed is taken before the sheet closes.
    const TrackMenuRequest r = view().request;
    const bool inRoom = facts_.inRoom;
    const ActionScope scope = ActionScope::of(ctx);
    kit::BuildContext* dialogs = scope.dialogContext();
    if (view().close) view().close();
    const core::Track& t = r.track;
    switch (item.id) {
      case Id::playNext:
        kit::spawn(queueTrackNext(scope, t, inRoom));
        break;
      case Id::addToQueue:
        kit::spawn(queueTrackAtEnd(scope, t, inRoom));
        break;
      case Id::extra:
        // All extra entries share one id, so the index tells which one was tapped. It is checked
        // against the copied list, and an entry without an action does nothing.
        if (item.extraIndex >= 0 && std::size_t(item.extraIndex) < r.extraActions.size() &&
            r.extraActions[std::size_t(item.extraIndex)].action)
          r.extraActions[std::size_t(item.extraIndex)].action();
        break;
      case Id::remove:
        if (r.onRemove) r.onRemove();
        break;
      case Id::share:
        kit::spawn(
            shareTrack(scope, t, [dialogs](std::string text) { copyToClipboard(dialogs, text); }));
        break;
      case Id::copyLink:
        kit::spawn(copyTrackLink(scope, t));
        break;
      case Id::radio:
        kit::spawn(startTrackRadio(scope, t));
        break;
      case Id::repeatOne:
        // Without a player the tap only closes the sheet.
        if (PlayerController* p = trackActionDeps().player()) kit::spawn(p->toggleRepeatTrack(t));
        break;
      case Id::download:
        kit::spawn(startTrackDownload(scope, t));
        break;
      case Id::redownload:
        // The lambda captures nothing and gets its values as parameters: a coroutine keeps copies
        // of its parameters, while captures would vanish with the temporary lambda at the end of
        // this statement.
        kit::spawn([](ActionScope s, core::Track tr) -> kit::Task<void> {
          (void)co_await redownloadTrack(OfflineStore::instance(), s, tr);
        }(scope, t));
        break;
      case Id::deleteDownload:
        kit::spawn(confirmDeleteDownload(scope, t));
        break;
      case Id::removeFromLibrary:
        kit::spawn(removeTrackFromLibrary(scope, t));
        break;
      case Id::addToPlaylist:
        // Parameters instead of captures, for the same lifetime reason as in redownload. Failures
        // are caught here because nobody awaits a spawned task; a set nav selects the desktop
        // dialog over the picker sheet.
        kit::spawn([](ActionScope s, core::Track tr, bool shell) -> kit::Task<void> {
          std::vector<core::Track> one{tr};
          try {
            (void)co_await addToPlaylist(s, std::move(one), shell);
          } catch (...) {
            s.show(translate(libraryWriteFailureText("add to playlist", std::current_exception(),
                                                     "Не получилось")));
          }
        }(scope, t, r.nav != nullptr));
        break;
      case Id::artist:
        openArtistFor(r.nav, t);
        break;
      case Id::hideArtist:
        kit::spawn(hideArtistWithConfirm(scope, t));
        break;
    }
  }

  TrackMenuFacts facts_;
  // The number is never read; only the lifetime of the pointer matters.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

std::unique_ptr<kit::StateBase> TrackMenuSheet::createState() const {
  return std::make_unique<TrackMenuSheetState>();
}

}  // namespace

// Depends only on its arguments and the current language, so it can be checked without a sheet.
// The order of the pushes is the order on screen, and an unset downloaded or inLibrary is treated
// as false.
std::vector<TrackMenuItem> fullTrackMenuItems(const TrackMenuRequest& r, const TrackMenuFacts& f) {
  std::vector<TrackMenuItem> out;
  out.push_back({Id::playNext,
                 translate(f.inRoom ? "После следующего в комнате" : "Включить следующим"),
                 "queue_play_next"});
  out.push_back({Id::addToQueue, translate("Добавить в очередь"), "add_to_queue"});
  // Each extra entry carries its position in extraActions, which choose uses to find the action
  // again.
  for (std::size_t i = 0; i < r.extraActions.size(); ++i)
    out.push_back({Id::extra, r.extraActions[i].label, r.extraActions[i].icon, int(i)});
  // The request's own label wins; without one the text speaks of a playlist.
  if (r.onRemove)
    out.push_back(
        {Id::remove, r.removeLabel.value_or(translate("Убрать из плейлиста")), "remove_circle"});
  if (f.shareable) {
    out.push_back({Id::share, translate("Поделиться"), "share"});
    out.push_back({Id::copyLink, translate("Скопировать ссылку"), "link"});
  }
  out.push_back({Id::radio, translate("Радио по треку"), "radio"});
  // The -1 stands in the place of the extra index, which has to be given to reach the checked flag
  // after it.
  out.push_back({Id::repeatOne, translate("Слушать по кругу"), "repeat_one", -1, f.repeating});
  // A local track gets neither download entry; for others it is either download alone or the
  // redownload and delete pair.
  if (r.track.source != "local") {
    if (f.downloaded.value_or(false)) {
      out.push_back({Id::redownload, translate("Перекачать"), "refresh"});
      out.push_back({Id::deleteDownload, translate("Удалить загрузку"), "download_done"});
    } else {
      out.push_back({Id::download, translate("Скачать"), "download"});
    }
  }
  // A menu opened with its own remove action does not also offer removal from the whole library.
  if (!r.onRemove && f.inLibrary.value_or(false))
    out.push_back({Id::removeFromLibrary, translate("Удалить из медиатеки"), "delete"});
  out.push_back({Id::addToPlaylist, translate("В плейлист…"), "playlist_add"});
  // Trimming only tests for a blank name; the label shows the artist as stored. Hiding sits inside
  // this test because it needs a name as well as a signed-in user.
  if (!trimmedText(r.track.artist).empty()) {
    out.push_back({Id::artist,
                   fillPlaceholder(translate("Профиль автора: {a}"), "a", r.track.artist),
                   "person"});
    if (f.signedIn)
      out.push_back({Id::hideArtist, translate("Не предлагать исполнителя"), "person_off"});
  }
  return out;
}

// Connects this sheet to the shared menu opener in two parts: a hook that completes the request
// and a builder that makes the view.
void installTrackMenu() {
  trackMenuOpenerHook() = [](kit::BuildContext& opener, TrackMenuRequest& request) {
    // A nav given by the caller is kept; otherwise it is looked up from the place that opened the
    // menu. It later decides how addToPlaylist asks and is handed to openArtistFor.
    if (!request.nav) request.nav = desktopNavOf(opener);
  };
  setTrackMenuBuilder([](kit::BuildContext&, const TrackMenuRequest& request,
                         std::function<void()> close) -> ViewPtr {
    auto v = std::make_shared<TrackMenuSheet>();
    // The view keeps its own copy of the request, so the caller's object need not outlive this
    // call.
    v->request = request;
    v->close = std::move(close);
    return v;
  });
}

}  // namespace zevo::ui
