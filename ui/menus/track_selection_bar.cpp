/*
 * Runs the bulk actions on a page's selected tracks and draws the controls that start them. The
 * page host creates one shared TrackSelection, listens to it and rebuilds on each change, adding
 * the bar while something is selected. A tap on a bar button spawns a coroutine that copies the
 * selected tracks, calls the player or a track action, and clears the selection on success; that
 * clear reaches the host's listener, and the bar goes. Likes and removals also bump a revision
 * counter once their call returns. Escape and Back go through the same host and clear the
 * selection too.
 */
#include "ui/menus/track_selection_bar.h"

#include <algorithm>

#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/track_list.h"
#include "ui/menus/track_actions.h"
#include "ui/player/player_controller.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
using i18n::fillPlaceholder;
using i18n::translate;
using kit::ViewPtr;

// The argument is the row width with the margins already taken off. A 360 px window has 8 px
// margins, so 344 arrives and gives 31; a 1000 px window is capped at 640 less 32, so 608 gives
// 42.
double selectionButtonSize(double available) {
  const double d = std::max(200.0, available);
  if (d < 305) return 28;
  if (d < 345) return 31;
  if (d < 385) return 34;
  if (d < 430) return 37;
  return 42;
}

namespace {

// Translates first and fills {n} afterwards, so the lookup key stays a constant text whatever the
// count is.
std::string counted(const std::string& russian, std::size_t n) {
  return fillPlaceholder(translate(russian), "n", trackCountLabel((long long)n));
}

// Queued only: a bulk like says little about the wave, so its items leave
// with the next flush or wave request rather than a send of their own.
void feedback(const std::vector<core::Track>& tracks, const char* outcome) {
  auto& d = trackActionDeps();
  // The hook is optional; without it the bulk action goes on and no feedback is queued.
  if (!d.queueWaveFeedback) return;
  for (const auto& t : tracks)
    d.queueWaveFeedback(
        WaveFeedback{t.source, t.id, t.title, t.artist, outcome, false, std::nullopt});
}

// Used for rooms only: one local track in the selection is enough to suppress the usual done text
// of the queue actions.
bool anyLocal(const std::vector<core::Track>& tracks) {
  return std::any_of(tracks.begin(), tracks.end(),
                     [](const core::Track& t) { return t.source == "local"; });
}

// The page's removal, then the library hears of it (also when it failed).
kit::Task<void> removeThenBump(RemoveTracks remove, std::vector<core::Track> tracks) {
  // The exception is kept rather than left to escape, so that the bump runs on both paths;
  // rethrowing it afterwards lets runBulkAction report the failure and keep the selection.
  std::exception_ptr failure;
  try {
    co_await remove(std::move(tracks));
  } catch (...) {
    failure = std::current_exception();
  }
  bump(libraryRevision());
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// The selection is held by reference and used again after the awaits, so it must outlive the task.
// The texts are untranslated keys; they are translated here when shown.
kit::Task<void> runBulkAction(ActionScope scope, TrackSelection& selection,
                              std::function<kit::Task<void>(std::vector<core::Track>)> action,
                              std::string doneText, std::string confirmTitle,
                              std::string confirmMessage) {
  // This copy is taken before the question is asked. The count in the question, the tracks acted
  // on and the count in the done text therefore agree, even if the selection changes while the
  // dialog is open.
  const std::vector<core::Track> tracks = selection.selected();
  if (!confirmMessage.empty()) {
    const bool yes =
        co_await scope.confirm(translate(confirmTitle), counted(confirmMessage, tracks.size()));
    if (!yes) co_return;
  }
  // Whatever the action throws ends here as a message, so callers see a normal return either way.
  // The confirmation stands outside the try and its exceptions do pass on.
  bool ok = true;
  try {
    co_await action(tracks);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    scope.show(translate("Не получилось"));
    co_return;
  }
  selection.clear();
  scope.show(counted(doneText, tracks.size()));
}

// The actions and texts are named locals: temporaries built inside a
// co_await expression are miscompiled (a captured action was destroyed
// twice and crashed the bar's delete).
kit::Task<void> likeSelection(ActionScope scope, TrackSelection& selection) {
  // Feedback and the favourites bump come after the awaited call, so a like that throws queues no
  // feedback and leaves the revision alone.
  std::function<kit::Task<void>(std::vector<core::Track>)> action =
      [](std::vector<core::Track> tracks) -> kit::Task<void> {
    co_await trackActionDeps().likeTracks(tracks);
    feedback(tracks, "like");
    bump(favouritesRevision());
  };
  std::string done = "В любимых: {n}";
  co_await runBulkAction(scope, selection, std::move(action), std::move(done));
}

// Same order as liking, but the non-empty message makes runBulkAction ask first; answering no
// changes nothing and keeps the selection.
kit::Task<void> unlikeSelection(ActionScope scope, TrackSelection& selection) {
  std::function<kit::Task<void>(std::vector<core::Track>)> action =
      [](std::vector<core::Track> tracks) -> kit::Task<void> {
    co_await trackActionDeps().unlikeTracks(tracks);
    feedback(tracks, "unlike");
    bump(favouritesRevision());
  };
  std::string done = "Лайк убран: {n}", title = "Убрать лайк?", message = "Убрать лайк у {n}?";
  co_await runBulkAction(scope, selection, std::move(action), std::move(done), std::move(title),
                         std::move(message));
}

// An empty remove function ends the task before any question is shown.
kit::Task<void> removeSelection(ActionScope scope, TrackSelection& selection, RemoveTracks remove) {
  if (!remove) co_return;
  std::function<kit::Task<void>(std::vector<core::Track>)> action =
      [remove](std::vector<core::Track> tracks) -> kit::Task<void> {
    // A plain function returning the task, not a coroutine itself: remove is copied into
    // removeThenBump's own parameters, so the running removal does not depend on this lambda's
    // capture.
    return removeThenBump(remove, std::move(tracks));
  };
  std::string done = "Убрано: {n}", title = "Удалить треки?", message = "Удалить {n}?";
  co_await runBulkAction(scope, selection, std::move(action), std::move(done), std::move(title),
                         std::move(message));
}

// Works without runBulkAction because there is no question and the done text depends on the room
// and on the tracks.
kit::Task<void> queueSelection(ActionScope scope, TrackSelection& selection, bool inRoom) {
  std::vector<core::Track> tracks = selection.selected();
  if (tracks.empty()) co_return;
  // Both values are read before the vector is moved into the player call; afterwards its contents
  // can't be relied on.
  const bool local = inRoom && anyLocal(tracks);
  const std::size_t n = tracks.size();
  try {
    PlayerController* p = trackActionDeps().player();
    // Thrown inside the try so that a missing player ends in the same message as a failed call.
    if (!p) throw std::runtime_error("no player");
    co_await p->addToQueue(std::move(tracks));
    selection.clear();
  } catch (...) {
    scope.show(translate("Не получилось"));
    co_return;
  }
  // In a room, a selection with a local track is cleared like the others but gets no done text
  // from here.
  if (!local) scope.show(counted("В очереди: {n}", n));
}

kit::Task<void> playSelectionNext(ActionScope scope, TrackSelection& selection, bool inRoom) {
  std::vector<core::Track> tracks = selection.selected();
  if (tracks.empty()) co_return;
  const bool local = inRoom && anyLocal(tracks);
  const std::size_t n = tracks.size();
  try {
    PlayerController* p = trackActionDeps().player();
    if (!p) throw std::runtime_error("no player");
    // A room goes through addToQueue with its second argument true, while solo playback has its
    // own playNext. The done text below follows the same split.
    if (inRoom) {
      co_await p->addToQueue(std::move(tracks), true);
    } else {
      co_await p->playNext(std::move(tracks));
    }
    selection.clear();
  } catch (...) {
    scope.show(translate("Не получилось"));
    co_return;
  }
  if (!local)
    scope.show(counted(inRoom ? "После следующего в комнате: {n}" : "Включится следующим: {n}", n));
}

kit::Task<void> addSelectionToPlaylist(ActionScope scope, TrackSelection& selection,
                                       bool desktopShell) {
  // Stays false when the call throws or reports that nothing was added, and then the selection is
  // kept. A false result without an exception shows no message here.
  bool added = false;
  try {
    added = co_await addToPlaylist(scope, selection.selected(), desktopShell);
  } catch (...) {
    scope.show(translate(
        libraryWriteFailureText("add to playlist", std::current_exception(), "Не получилось")));
  }
  if (added) selection.clear();
}

namespace {

// Opaque hit testing makes the whole square tappable, not just the icon, which takes 55% of the
// side: about 23 px in a 42 px button.
ViewPtr barButton(const ShellColors&, double size, const char* icon, const std::string& tip,
                  kit::Color color, std::function<void()> onTap) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::tooltip(
      tip, kit::mouseRegion(
               {.cursor = "pointer"},
               kit::gestureDetector(
                   std::move(g),
                   kit::sizedBox(size, size, kit::center(shellIcon(icon, size * 0.55, color))))));
}

class SelectionBarView : public kit::StatefulView {
 public:
  TrackSelectionBarOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SelectionBarState : public kit::State<SelectionBarView> {
 public:
  // A lifetime token: build passes it to ActionScope::of, and disposing the bar drops this state's
  // reference. The number inside is not used here.
  void initState() override { alive_ = std::make_shared<int>(0); }
  void dispose() override { alive_.reset(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    // The button callbacks capture this shared pointer by value, so they hold the selection
    // themselves rather than through the view's options.
    auto sel = view().options.selection;
    if (!sel) return kit::sizedBox(0, 0);
    // Read on each build and captured by the two queue buttons, so their tooltip and their action
    // go by the same answer.
    const bool inRoom = trackActionDeps().inRoom && trackActionDeps().inRoom();
    const bool shell = desktopNavOf(ctx) != nullptr;
    const double width = kit::mediaOf(ctx).size.width;
    const double margin = width < 420 ? 8 : 16;
    // The 640 cap has to match the maximum width set on the bar below, otherwise the buttons would
    // be sized for a row of another width.
    const double size = selectionButtonSize(std::min(640.0, width) - 2 * margin);
    const ActionScope scope = ActionScope::of(ctx, alive_);
    // The bar floats over the list in the scheme's secondary container.
    const auto& scheme = themeContextOf(ctx).theme.colors;
    const kit::Color fg = argb(scheme.onSecondaryContainer.argb);
    kit::TextStyle count;
    count.size = 15;
    count.weight = 800;
    count.color = fg;
    // The count sits in the one expanded slot and scales down to fit, so a long translation
    // shrinks instead of pushing the buttons out.
    kit::Children row{
        barButton(c, size, "close", translate("Отмена"), fg, [sel] { sel->clear(); }),
        kit::sizedBox(8, std::nullopt),
        kit::expanded(
            kit::fitted(kit::BoxFit::scaleDown,
                        kit::text(i18n::fillPlaceholder(translate("Выбрано: {n}"), "n",
                                                        std::to_string(sel->selectedCount())),
                                  count, {.maxLines = 1, .softWrap = false}),
                        kit::Alignment::centerLeft())),
        barButton(c, size, "queue_play_next",
                  translate(inRoom ? "После следующего в комнате" : "Следующим"), fg,
                  [scope, sel, inRoom] { kit::spawn(playSelectionNext(scope, *sel, inRoom)); }),
        barButton(c, size, "add_to_queue", translate("В очередь"), fg,
                  [scope, sel, inRoom] { kit::spawn(queueSelection(scope, *sel, inRoom)); }),
        barButton(c, size, "playlist_add", translate("В плейлист…"), fg,
                  [scope, sel, shell] { kit::spawn(addSelectionToPlaylist(scope, *sel, shell)); }),
        barButton(c, size, "favorite", translate("В любимые"), fg,
                  [scope, sel] { kit::spawn(likeSelection(scope, *sel)); }),
        barButton(c, size, "heart_broken", translate("Убрать лайк"), fg,
                  [scope, sel] { kit::spawn(unlikeSelection(scope, *sel)); }),
    };
    if (auto remove = view().options.onRemove) {
      row.push_back(
          barButton(c, size, "delete", translate("Удалить"), argb(c.error),
                    [scope, sel, remove] { kit::spawn(removeSelection(scope, *sel, remove)); }));
    }
    kit::BoxDecoration bar;
    bar.color = argb(scheme.secondaryContainer.argb);
    bar.borderRadius = kit::BorderRadius::circular(20);
    return kit::padding(
        margin,
        kit::align(kit::Alignment::bottomCenter(),
                   kit::constrained(
                       kit::BoxConstraints(0, 640, 0, kit::kInfinity),
                       kit::decorated(
                           bar, kit::padding(kit::EdgeInsets::symmetric(10, 6),
                                             kit::row(std::move(row),
                                                      {.crossAxisAlignment =
                                                           kit::CrossAxisAlignment::center}))))));
  }

 private:
  std::shared_ptr<int> alive_;
};

std::unique_ptr<kit::StateBase> SelectionBarView::createState() const {
  return std::make_unique<SelectionBarState>();
}

class PageShellHooksView : public kit::StatefulView {
 public:
  PageShellHooksOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Ties the selection to the page's life: initState creates and observes it, build attaches the key
// and back handlers, and dispose detaches them.
class PageShellHooksState : public kit::State<PageShellHooksView> {
 public:
  void initState() override {
    auto tracks = view().options.tracks;
    // A page without a tracks function gets a selection over an empty list.
    selection_ = std::make_shared<TrackSelection>(
        [tracks] { return tracks ? tracks() : std::vector<core::Track>{}; });
    sub_ = selection_->listen([this] { setState(); });
  }
  void dispose() override {
    // The key handler and the listener capture this state, so both are removed before it goes
    // away.
    if (keys_ && keyHandler_) keys_->removeGlobalKeyHandler(keyHandler_);
    followRoute({});
    sub_.cancel();
    selection_->stopAutoScroll();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // Registered on the first build because the focus manager is reached through the build
    // context; a set keys_ keeps later builds from adding a second handler.
    if (!keys_) {
      keys_ = &kit::focusManagerOf(ctx);
      keyHandler_ = keys_->addGlobalKeyHandler([this](const kit::KeyEvent& e) { return onKey(e); });
    }
    // Checked on every build, so the back handler moves along if the page's route changes.
    followRoute(kit::routeOf(ctx));
    ViewPtr body =
        view().options.builder ? view().options.builder(ctx, selection_) : kit::sizedBox(0, 0);
    // Without the bar the page still has its selection, and Escape and Back still clear it.
    if (!view().options.showBar) return body;
    kit::Children layers{body};
    if (selection_->hasSelection()) {
      layers.push_back(kit::positioned(
          {.left = 0, .right = 0, .bottom = 0},
          trackSelectionBar({.selection = selection_, .onRemove = view().options.onRemove})));
    }
    return kit::clipRect(
        kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::passthrough));
  }

  // Escape while something is selected leaves selection mode instead, on
  // the page in front only (a shell page under a pushed one keeps its own).
  bool onKey(const kit::KeyEvent& e) {
    if (e.key != kit::keys::kEscape || e.phase != kit::KeyPhase::down) return false;
    // The front-page test applies only while the route is alive; a page with no route handles
    // Escape directly.
    if (!route_.route.expired() && !kit::isCurrentRoute(route_)) return false;
    return leaveSelection();
  }

 private:
  // Returns whether there was something to clear. With nothing selected it answers false, which
  // the key and back handlers pass on as their own result.
  bool leaveSelection() {
    if (!selection_->hasSelection()) return false;
    selection_->clear();
    return true;
  }

  // The page's back control asks its route first: it leaves selection mode
  // while tracks are selected.
  void followRoute(kit::RouteRef route) {
    // Builds happen on every selection change, mostly with the same route; returning early keeps
    // the registered handler instead of replacing it each time.
    if (route == route_) return;
    kit::removeBackHandler(backHandler_);
    route_ = std::move(route);
    backHandler_ = kit::addBackHandler(route_, [this] { return leaveSelection(); });
  }

  kit::RouteRef route_;
  int backHandler_ = 0;
  std::shared_ptr<TrackSelection> selection_;
  kit::Subscription sub_;
  kit::FocusManager* keys_ = nullptr;
  int keyHandler_ = 0;
};

std::unique_ptr<kit::StateBase> PageShellHooksView::createState() const {
  return std::make_unique<PageShellHooksState>();
}

}  // namespace

kit::ViewPtr trackSelectionBar(TrackSelectionBarOptions options) {
  auto v = std::make_shared<SelectionBarView>();
  v->options = std::move(options);
  return v;
}

// Doesn't listen to the selection itself, so something around it has to rebuild it when the
// selection changes, as the page host does. A null or empty selection takes no space.
kit::ViewPtr selectAllToggle(std::shared_ptr<TrackSelection> selection) {
  return kit::builder([selection](kit::BuildContext& ctx) -> ViewPtr {
    if (!selection || !selection->hasSelection()) return kit::sizedBox(0, 0);
    const ShellColors& c = shellColorsOf(ctx);
    // Captured by the tap callback too, so a tap does what the icon showed: with everything
    // selected it clears, otherwise it selects all.
    const bool all = selection->allSelected();
    return barButton(c, 36, all ? "deselect" : "select_all",
                     translate(all ? "Снять выделение" : "Выделить все"), argb(c.onSurface),
                     [selection, all] {
                       if (all) {
                         selection->clear();
                       } else {
                         selection->selectAll();
                       }
                     });
  });
}

kit::ViewPtr pageShellHooks(PageShellHooksOptions options) {
  auto v = std::make_shared<PageShellHooksView>();
  v->options = std::move(options);
  return v;
}

}  // namespace zevo::ui
