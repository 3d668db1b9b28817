/*
 * Lists the actions for a track and shows them in a bottom sheet. showTrackMenu lets the opener
 * hook adjust the request, then opens the sheet, whose content comes from the installed builder
 * or, without one, from basicMenu. basicMenu turns the entries of trackMenuEntries into tappable
 * rows. The builder and the hook each live in a function-local static that is shared by the whole
 * app.
 */
#include "ui/common/tracks/track_menu.h"

#include <memory>

#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {

TrackMenuBuilder& installedBuilder() {
  static TrackMenuBuilder b;
  return b;
}

kit::ViewPtr basicMenu(const TrackMenuRequest& request, const std::function<void()>& close) {
  kit::Children rows;
  for (auto& entry : trackMenuEntries(request)) {
    kit::TextStyle t;
    t.size = 15;
    t.weight = 600;
    t.color = entry.destructive ? kit::Color::fromARGB(0xFFF2B8B5) : kit::Color::fromARGB(0xFFE6E1E5);
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // Copied because the entries die with this loop, while the tap comes later.
    auto action = entry.action;
    g.onTap = [close, action] {
      close();
      if (action) action();
    };
    rows.push_back(kit::gestureDetector(
        std::move(g), kit::sizedBox(std::nullopt, kit::kMenuRowHeight,
                                    kit::padding(kit::EdgeInsets{20, 0, 20, 0},
                                                 kit::align(kit::Alignment::centerLeft(), kit::text(entry.label, t))))));
  }
  return kit::padding(kit::EdgeInsets{0, 12, 0, 12},
                      kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                                    .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                                    .mainAxisSize = kit::MainAxisSize::min}));
}

}  // namespace

std::vector<TrackMenuEntry> trackMenuEntries(const TrackMenuRequest& r) {
  std::vector<TrackMenuEntry> out;
  // The actions run after the request may be gone, so each captures its own copy of the track. The
  // player is looked up only at the tap; without one the entry does nothing.
  const core::Track track = r.track;
  out.push_back({i18n::translate("Включить следующим"), [track] {
                   if (PlayerController* c = playerController()) kit::spawn(c->playNext({track}));
                 }});
  out.push_back({i18n::translate("Добавить в очередь"), [track] {
                   if (PlayerController* c = playerController()) kit::spawn(c->addToQueue({track}));
                 }});
  for (const auto& extra : r.extraActions) out.push_back({extra.label, extra.action});
  // The removal entry comes last and is the only one flagged destructive, which gives it the error
  // colour in basicMenu.
  if (r.onRemove)
    out.push_back({r.removeLabel.value_or(i18n::translate("Убрать из плейлиста")), r.onRemove, true});
  return out;
}

void setTrackMenuBuilder(TrackMenuBuilder builder) { installedBuilder() = std::move(builder); }

std::function<void(kit::BuildContext&, TrackMenuRequest&)>& trackMenuOpenerHook() {
  static std::function<void(kit::BuildContext&, TrackMenuRequest&)> hook;
  return hook;
}

void showTrackMenu(kit::BuildContext& ctx, TrackMenuRequest request) {
  // The sheet's builder needs the route before showBottomSheet has returned it, so both share this
  // holder, filled in at the end. It is weak so that the closure doesn't keep the route alive;
  // until it is filled, `close` does nothing.
  auto route = std::make_shared<std::weak_ptr<kit::Route>>();
  // Must run before the request is moved into shared storage below, or the hook's changes would
  // not reach the menu.
  if (const auto& hook = trackMenuOpenerHook()) hook(ctx, request);
  auto req = std::make_shared<TrackMenuRequest>(std::move(request));
  kit::SheetOptions o;
  o.maxWidth = 560;
  o.maxHeightFraction = 1.0;
  kit::RoutePtr r = kit::showBottomSheet(
      ctx,
      [route, req](kit::BuildContext& sheetCtx) {
        kit::NavigatorState* nav = kit::navigatorOf(sheetCtx);
        auto close = [route, nav] {
          // Closing a second time, or after the sheet has gone, finds no active route and is
          // harmless.
          if (auto rr = route->lock(); rr && nav && rr->isActive()) nav->removeRoute(rr.get());
        };
        if (const auto& b = installedBuilder()) return b(sheetCtx, *req, close);
        return basicMenu(*req, close);
      },
      o);
  *route = r;
}

}  // namespace zevo::ui
