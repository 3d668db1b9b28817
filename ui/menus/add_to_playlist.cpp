/*
 * Builds the dialog and the bottom sheet that put tracks into a playlist, and runs the writes
 * behind them. The dialog passes its taps to a shared AddToPlaylistSteps, which writes first and
 * closes afterwards, so a failed write leaves the dialog open for another try. The sheet works the
 * other way round: it closes with the choice, and the coroutine that opened it then writes. Both
 * work on a list of playlists loaded before they open and narrow it with playlistsMatching. Writes
 * go through trackActionDeps, and libraryRevision is bumped once they succeed.
 */
#include "ui/menus/add_to_playlist.h"

#include <glib.h>

#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/tracks/track_list.h"
#include "ui/downloads/text_rules.h"
#include "ui/library/tiles_layout.h"
#include "ui/menus/track_actions.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/search/search_fields.h"

namespace zevo::ui {
using i18n::fillPlaceholder;
using i18n::translate;
using kit::ViewPtr;

namespace {

// When disabled, the child is drawn at half opacity and gets no tap handler; the hit area stays
// opaque in both states.
ViewPtr tappable(bool enabled, std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  if (enabled) g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = enabled ? "pointer" : ""},
      kit::gestureDetector(std::move(g), kit::opacity(enabled ? 1.0 : 0.5, child)));
}

// An empty subtitle adds no second line, which the "Новый плейлист" row uses.
ViewPtr entryRow(const ShellColors& c, ViewPtr leading, const std::string& title,
                 const std::string& subtitle, bool enabled, std::function<void()> onTap) {
  kit::Children lines{kit::text(title, plainStyle(14, 700, argb(c.onSurface)), {.maxLines = 2})};
  if (!subtitle.empty())
    lines.push_back(
        kit::text(subtitle, plainStyle(12, 500, argb(c.onSurfaceVariant)), {.maxLines = 2}));
  return tappable(
      enabled, std::move(onTap),
      kit::padding(
          kit::EdgeInsets::symmetric(8, 6),
          kit::row({kit::sizedBox(44, 44, leading), kit::sizedBox(12, std::nullopt),
                    kit::expanded(kit::column(std::move(lines),
                                              {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                               .mainAxisSize = kit::MainAxisSize::min}))},
                   {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
}

ViewPtr tintedTile(const ShellColors& c, const char* icon) {
  kit::BoxDecoration d;
  d.color = withAlpha(c.primary, 0.16);
  d.borderRadius = kit::BorderRadius::circular(10);
  return kit::decorated(d, kit::center(shellIcon(icon, 22, argb(c.primary))));
}

// The custom cover is looked up synchronously, so TilesLayout has to be loaded before the dialog
// is built; showAddToPlaylistDialog awaits that. A picture that fails to load falls back to the
// same tile as a playlist without a cover.
ViewPtr coverTile(const ShellColors& c, const core::Playlist& p) {
  const auto cover = playlistRowCover(p, TilesLayout::shared().coverFor(p.id));
  if (!cover) return tintedTile(c, "queue_music");
  return kit::clipRRect(
      kit::BorderRadius::circular(10),
      networkArtwork(*cover, {.size = 44, .errorView = tintedTile(c, "queue_music")}));
}

// The fixed height gives the column inside something to share out: the spacer of the creation form
// and the expanded list both depend on it.
ViewPtr card(const ShellColors& c, double w, double h, ViewPtr child) {
  kit::BoxDecoration d;
  d.color = argb(c.surfaceContainerHigh);
  d.borderRadius = kit::BorderRadius::circular(28);
  return kit::center(kit::sizedBox(w, h, kit::decorated(d, kit::padding(22, child))));
}

ViewPtr textButton(const ShellColors& c, const std::string& label, bool filled, bool enabled,
                   std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.color = filled ? argb(c.primary) : kit::Color{};
  d.borderRadius = kit::BorderRadius::circular(20);
  return tappable(
      enabled, std::move(onTap),
      kit::decorated(
          d,
          kit::padding(
              kit::EdgeInsets::symmetric(18, 10),
              kit::text(label, plainStyle(14, 700, filled ? argb(c.surface) : argb(c.primary))))));
}

// Options are made anew on each build, but the controller comes from the state, so the typed text
// survives rebuilds.
kit::TextFieldOptions fieldOptions(const ShellColors& c,
                                   std::shared_ptr<kit::TextEditingController> controller,
                                   const std::string& hint) {
  kit::TextFieldOptions f;
  f.controller = std::move(controller);
  f.hint = hint;
  f.style.size = 15;
  f.style.color = argb(c.onSurface);
  f.caretColor = argb(c.primary);
  return f;
}

ViewPtr fieldBox(const ShellColors& c, ViewPtr field) {
  kit::BoxDecoration box;
  box.color = argb(c.surfaceContainerHighest);
  box.borderRadius = kit::BorderRadius::circular(14);
  return kit::decorated(box, kit::padding(kit::EdgeInsets::symmetric(14, 10), field));
}

// The dialog: the list form or the creation form.
class AddToPlaylistView : public kit::StatefulView {
 public:
  std::vector<core::Playlist> playlists;
  // May be null: the view still builds, but closing, picking and creating then do nothing.
  std::shared_ptr<AddToPlaylistSteps> steps;
  // Only the form to start with. The state copies it in initState and switches its own copy from
  // then on.
  bool creating = false;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps the current form, the query and both text controllers across rebuilds. Whether a write is
// running is not stored here but asked of the steps on each build.
class AddToPlaylistState : public kit::State<AddToPlaylistView> {
 public:
  void initState() override {
    creating_ = view().creating;
    searchSub_ = search_->listen([this] {
      // The comparison skips the rebuild when the controller notifies without a new text.
      if (search_->text() != query_) setState([this] { query_ = search_->text(); });
    });
    // The empty setState is enough, because build reads busy() again.
    if (view().steps) view().steps->onChanged = [this] { setState(); };
  }
  // The steps are shared and a running write may still report to them after the dialog has gone.
  // Without clearing onChanged, that report would call into a destroyed state.
  void dispose() override {
    searchSub_.cancel();
    if (view().steps) view().steps->onChanged = nullptr;
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const auto& steps = view().steps;
    const bool busy = steps && steps->busy();
    if (creating_) {
      // The name is read when submitting, not when building. Enter in the field also comes here
      // and is not disabled during a write; createAndAdd itself turns away a second call.
      auto submit = [this] {
        if (auto s = view().steps) kit::spawn(s->createAndAdd(name_->text()));
      };
      kit::TextFieldOptions f = fieldOptions(c, name_, translate("Название"));
      f.autofocus = true;
      f.maxLength = 160;
      f.onSubmitted = [submit](const std::string&) { submit(); };
      // Cancel returns to the list even if the dialog was opened on this form, and the typed name
      // stays in its controller.
      return card(
          c, 440, 280,
          kit::column(
              {kit::text(translate("Новый плейлист"), plainStyle(20, 800, argb(c.onSurface))),
               kit::sizedBox(std::nullopt, 16), fieldBox(c, kit::textField(f)), kit::spacer(),
               kit::row({kit::spacer(),
                         textButton(c, translate("Отмена"), false, !busy,
                                    [this] { setState([this] { creating_ = false; }); }),
                         kit::sizedBox(8, std::nullopt),
                         textButton(c, translate("Создать"), true, !busy, submit)})},
              {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
    }
    kit::Children head;
    kit::Children titleLines{
        kit::text(translate("Добавить в плейлист"), plainStyle(20, 800, argb(c.onSurface)))};
    // One track is named by its title, several by their count, and with none the line is left out.
    if (steps && !steps->tracks().empty()) {
      const std::string sub = steps->tracks().size() == 1
                                  ? steps->tracks().front().title
                                  : trackCountLabel((long long)steps->tracks().size());
      titleLines.push_back(
          kit::text(sub, plainStyle(13, 500, argb(c.onSurfaceVariant)), {.maxLines = 2}));
    }
    head.push_back(kit::row(
        {kit::expanded(kit::column(std::move(titleLines),
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                    .mainAxisSize = kit::MainAxisSize::min})),
         kit::tooltip(
             translate("Закрыть"),
             tappable(
                 true,
                 [s = view().steps] {
                   // Closing stays possible while a write runs. It does not stop the write, which
                   // still shows its notice at the end.
                   if (s) s->closeWith(false);
                 },
                 kit::sizedBox(36, 36,
                               kit::center(shellIcon("close", 22, argb(c.onSurfaceVariant))))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
    const auto& all = view().playlists;
    // Short lists have no search field; it appears from five playlists on, one fewer than in the
    // picker sheet.
    if (all.size() >= 5) {
      kit::TextFieldOptions f = fieldOptions(c, search_, translate("В плейлист…"));
      f.prefix = shellIcon("search", 20, argb(c.onSurfaceVariant));
      // Clearing goes through the controller, whose listener then resets query_ and rebuilds, so
      // the field and the filter stay in step.
      if (!query_.empty())
        f.suffix = kit::tooltip(translate("Очистить"),
                                tappable(
                                    true, [this] { search_->setText(""); },
                                    shellIcon("close", 18, argb(c.onSurfaceVariant))));
      head.push_back(kit::sizedBox(std::nullopt, 12));
      head.push_back(fieldBox(c, kit::textField(f)));
    }
    head.push_back(kit::sizedBox(std::nullopt, 8));
    const auto shown = playlistsMatching(all, query_);
    kit::Children rows;
    // This row stands outside the filter, so a new playlist can be made even when nothing matches.
    rows.push_back(entryRow(c, tintedTile(c, "add"), translate("Новый плейлист"), "", !busy,
                            [this] { setState([this] { creating_ = true; }); }));
    // The query is trimmed as in playlistsMatching, so a few spaces do not count as a search. An
    // empty library without a query shows no message either.
    if (!trimmedText(query_).empty() && shown.empty()) {
      rows.push_back(kit::padding(
          kit::EdgeInsets::symmetric(0, 24),
          kit::center(kit::text(fillPlaceholder(translate("Плейлисты по запросу «{q}» не найдены"),
                                                "q", trimmedText(query_)),
                                plainStyle(13, 500, argb(c.onSurfaceVariant)),
                                {.align = kit::TextAlign::center}))));
    }
    for (const auto& p : shown) {
      // The playlist is captured by value, because the handler runs long after the local list is
      // gone.
      rows.push_back(entryRow(c, coverTile(c, p), p.name,
                              trackCountLabel((long long)p.tracks.size()), !busy,
                              [s = view().steps, p] {
                                if (s) kit::spawn(s->addTo(p));
                              }));
    }
    // The heading and the search field stay in place; only the rows scroll, in the height that is
    // left.
    head.push_back(kit::expanded(kit::scrollView(
        kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}))));
    return card(
        c, 480, 580,
        kit::column(std::move(head), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

 private:
  bool creating_ = false;
  std::string query_;
  std::shared_ptr<kit::TextEditingController> search_ =
      std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::TextEditingController> name_ =
      std::make_shared<kit::TextEditingController>();
  kit::Subscription searchSub_;
};

std::unique_ptr<kit::StateBase> AddToPlaylistView::createState() const {
  return std::make_unique<AddToPlaylistState>();
}

}  // namespace

// Finds the trimmed query anywhere in the name, ignoring case: " Ro " matches both "Rock" and
// "Euro". A blank query returns the whole list, and the order is kept in either case.
std::vector<core::Playlist> playlistsMatching(const std::vector<core::Playlist>& playlists,
                                              const std::string& query) {
  const std::string q = loweredText(trimmedText(query));
  if (q.empty()) return playlists;
  std::vector<core::Playlist> out;
  for (const auto& p : playlists)
    if (loweredText(p.name).find(q) != std::string::npos) out.push_back(p);
  return out;
}

// A custom cover wins, then the artwork of the first track; later tracks are not tried. An empty
// string counts as no cover at both steps.
std::optional<std::string> playlistRowCover(const core::Playlist& p,
                                            const std::optional<std::string>& custom) {
  if (custom && !custom->empty()) return custom;
  if (!p.tracks.empty() && p.tracks.front().artwork && !p.tracks.front().artwork->empty())
    return p.tracks.front().artwork;
  return std::nullopt;
}

// The flag becomes the result of the dialog's route, and so of showAddToPlaylistDialog.
void AddToPlaylistSteps::closeWith(bool added) {
  if (close_) close_(added);
}

// The playlist is taken by value, since the coroutine still needs its name after the write has
// been awaited.
kit::Task<void> AddToPlaylistSteps::addTo(core::Playlist playlist) {
  if (busy_) co_return;
  // Set before the first co_await, so a second tap finds it and returns. After a success it stays
  // set, and a tap while the dialog closes cannot add the tracks again.
  busy_ = true;
  if (onChanged) onChanged();
  auto& d = trackActionDeps();
  try {
    // With no tracks the write is skipped, but the rest runs as after a success.
    if (!tracks_.empty()) co_await d.addTracksToPlaylist(playlist.id, tracks_);
    bump(libraryRevision());
    if (d.scheduleSync) d.scheduleSync();
  } catch (...) {
    // Releasing busy_ and reporting it makes the rows usable again in the dialog, which is still
    // open.
    busy_ = false;
    if (onChanged) onChanged();
    scope_.show(translate(
        libraryWriteFailureText("add to playlist", std::current_exception(), "Не получилось")));
    co_return;
  }
  closeWith(true);
  // The count given to the text is at least 1, so an empty track list reads like a single track.
  scope_.show(addedToPlaylistText(tracks_.size() > 1 ? tracks_.size() : 1, playlist.name));
}

kit::Task<void> AddToPlaylistSteps::createAndAdd(std::string name) {
  const std::string n = trimmedText(name);
  // A name of nothing but spaces is ignored silently and the form stays as it is.
  if (n.empty() || busy_) co_return;
  busy_ = true;
  if (onChanged) onChanged();
  auto& d = trackActionDeps();
  // Declared outside the try because its name is needed for the notice after it.
  core::Playlist made;
  // One block covers creating and filling the playlist, so a failure of either is reported with
  // the same text.
  try {
    made = co_await d.createPlaylist(n);
    if (!tracks_.empty()) co_await d.addTracksToPlaylist(made.id, tracks_);
    bump(libraryRevision());
    if (d.scheduleSync) d.scheduleSync();
  } catch (...) {
    busy_ = false;
    if (onChanged) onChanged();
    scope_.show(translate(
        libraryWriteFailureText("create playlist", std::current_exception(), "Не получилось")));
    co_return;
  }
  closeWith(true);
  // Uses the name of the playlist that createPlaylist returned, not the text as typed.
  scope_.show(fillPlaceholder(translate("Добавлено в «{n}»"), "n", made.name));
}

kit::ViewPtr addToPlaylistSheet(std::vector<core::Playlist> playlists,
                                std::shared_ptr<AddToPlaylistSteps> steps, bool creating) {
  auto v = std::make_shared<AddToPlaylistView>();
  v->playlists = std::move(playlists);
  v->steps = std::move(steps);
  v->creating = creating;
  return v;
}

// Gives true only when the dialog closed after adding; every dismissal and a missing context or
// route give false.
kit::Task<bool> showAddToPlaylistDialog(ActionScope scope, std::vector<core::Track> tracks) {
  // Covers are an extra: if the layout cannot be loaded, the dialog opens all the same.
  try {
    co_await TilesLayout::shared().load();
  } catch (...) {
  }
  std::vector<core::Playlist> playlists;
  // A failed load leaves the list empty, and the dialog can still offer a new playlist.
  try {
    playlists = co_await trackActionDeps().myPlaylists();
  } catch (...) {
  }
  // Asked for only after the awaits, since the screen the menu came from may have gone while the
  // lists were loading.
  kit::BuildContext* ctx = scope.dialogContext();
  if (!ctx) co_return false;
  kit::Completer<bool> done;
  // The close function is made before the route exists, so it gets a slot that is filled once
  // showDialog returns. The slot is weak because the route's builder holds the steps and the steps
  // hold this function; a strong pointer would close that circle and keep them all alive.
  auto route = std::make_shared<std::weak_ptr<kit::Route>>();
  auto nav = kit::navigatorOf(*ctx);
  auto steps =
      std::make_shared<AddToPlaylistSteps>(std::move(tracks), scope, [route, nav](bool added) {
        // A route that is no longer active is left alone, for example when the user closed the
        // dialog before the write finished.
        if (auto r = route->lock(); r && nav && r->isActive()) nav->removeRoute(r.get(), added);
      });
  kit::DialogOptions o;
  o.maxWidth = 480;
  kit::RoutePtr r = kit::showDialog(
      *ctx, [playlists, steps](kit::BuildContext&) { return addToPlaylistSheet(playlists, steps); },
      o);
  if (!r) co_return false;
  *route = r;
  r->onComplete = [done](const std::any& result) {
    // The pointer form of any_cast gives null for an empty or different result, so a dismissal
    // without a value counts as false.
    const bool* v = std::any_cast<bool>(&result);
    done.complete(v && *v);
  };
  const bool added = co_await done.future();
  co_return added;
}

namespace {

// The picker sheet: its title, from six playlists on a search over their
// names, "Новый плейлист" and the playlists that match.
class PlaylistPickerView : public kit::StatefulView {
 public:
  std::vector<core::Playlist> playlists;
  // Both handlers are expected to close the sheet; the view itself never does.
  std::function<void(core::Playlist)> pick;
  std::function<void()> create;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class PlaylistPickerState : public kit::State<PlaylistPickerView> {
 public:
  void initState() override {
    search_ = std::make_shared<kit::TextEditingController>();
    searchSub_ = search_->listen([this] {
      // The mounted() check keeps a late notification from calling setState on a state that has
      // been taken down.
      if (mounted() && search_->text() != query_) setState([this] { query_ = search_->text(); });
    });
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const auto& all = view().playlists;
    kit::Children rows{
        kit::padding(kit::EdgeInsets::symmetric(8, 8),
                     kit::text(translate("В плейлист"), plainStyle(18, 800, argb(c.onSurface))))};
    if (all.size() >= 6) {
      rows.push_back(kit::padding(
          kit::EdgeInsets::symmetric(8, 6),
          searchField({.controller = search_, .hint = translate("Поиск по плейлистам")})));
    }
    // Rows have no busy state here, because nothing is written while the sheet is open.
    rows.push_back(
        entryRow(c, tintedTile(c, "add"), translate("Новый плейлист"), "", true, view().create));
    auto pick = view().pick;
    for (const auto& p : playlistsMatching(all, query_)) {
      // A plain icon stands in place of the cover, so this sheet does not need TilesLayout loaded.
      rows.push_back(entryRow(c, tintedTile(c, "queue_music"), p.name,
                              trackCountLabel((long long)p.tracks.size()), true,
                              [pick, p] { pick(p); }));
    }
    kit::BoxDecoration d;
    d.color = argb(c.surfaceContainerHigh);
    d.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
    return kit::decorated(
        d, kit::padding(
               16, kit::scrollView(kit::column(
                       std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  std::shared_ptr<kit::TextEditingController> search_;
  kit::Subscription searchSub_;
  std::string query_;
};

std::unique_ptr<kit::StateBase> PlaylistPickerView::createState() const {
  return std::make_unique<PlaylistPickerState>();
}

}  // namespace

kit::ViewPtr playlistPickerSheet(std::vector<core::Playlist> playlists,
                                 std::function<void(core::Playlist)> pick,
                                 std::function<void()> create) {
  auto v = std::make_shared<PlaylistPickerView>();
  v->playlists = std::move(playlists);
  v->pick = std::move(pick);
  v->create = std::move(create);
  return v;
}

kit::Task<bool> showPlaylistPickerSheet(ActionScope scope, std::vector<core::Track> tracks) {
  // Unlike in the dialog, a failure here goes on to the caller, before anything has been opened.
  std::vector<core::Playlist> playlists = co_await trackActionDeps().myPlaylists();
  kit::BuildContext* ctx = scope.dialogContext();
  if (!ctx) co_return false;
  kit::Completer<std::optional<core::Playlist>> chosen;
  auto route = std::make_shared<std::weak_ptr<kit::Route>>();
  auto nav = kit::navigatorOf(*ctx);
  // The pair tells three endings apart: a playlist with false was picked, no playlist with true
  // asks for a new one, and no playlist with false is a dismissal.
  auto closeWith = [route, nav](std::optional<core::Playlist> p, bool create) {
    if (auto r = route->lock(); r && nav && r->isActive())
      nav->removeRoute(r.get(), std::make_pair(p, create));
  };
  kit::SheetOptions o;
  o.maxWidth = 560;
  o.maxHeightFraction = 0.8;
  kit::RoutePtr r = kit::showBottomSheet(
      *ctx,
      [playlists, closeWith](kit::BuildContext&) {
        return playlistPickerSheet(
            playlists, [closeWith](core::Playlist p) { closeWith(std::move(p), false); },
            [closeWith] { closeWith(std::nullopt, true); });
      },
      o);
  if (!r) co_return false;
  *route = r;
  kit::Completer<std::pair<std::optional<core::Playlist>, bool>> done;
  r->onComplete = [done](const std::any& result) {
    // The cast needs exactly the pair type that closeWith puts in, so the two must change
    // together; otherwise each choice would read as a dismissal.
    if (const auto* v = std::any_cast<std::pair<std::optional<core::Playlist>, bool>>(&result)) {
      done.complete(*v);
    } else {
      // Every way of closing has to complete the future, or the coroutine below would wait
      // forever.
      done.complete(std::pair<std::optional<core::Playlist>, bool>{std::nullopt, false});
    }
  };
  auto [picked, create] = co_await done.future();
  // By now the sheet has closed, so the name dialog does not lie over it. If it yields no
  // playlist, the next line ends with false and nothing is added.
  if (create) picked = co_await createPlaylistWithDialog(scope);
  if (!picked) co_return false;
  auto& d = trackActionDeps();
  // An exception here reaches the caller, and neither the revision nor the notice below is
  // touched.
  co_await d.addTracksToPlaylist(picked->id, tracks);
  bump(libraryRevision());
  scope.show(addedToPlaylistText(tracks.size(), picked->name));
  co_return true;
}

}  // namespace zevo::ui
