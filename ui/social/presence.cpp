/*
 * Tells the service what the user is playing. Player, tray and timer events all end in publish(),
 * which decides whether to report, builds the body from the current state and leaves it in
 * pending_. A single coroutine, sendPending(), drains that slot, so a burst of events costs few
 * requests and the last state wins.
 */
#include "ui/social/presence.h"

#include "toolkit/async/lifecycle.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/service/service_context.h"

namespace zevo::ui {

Json presenceTrack(const std::optional<core::Track>& current, bool playing, bool incognito) {
  if (!current || !playing || incognito) return nullptr;
  Json t = Json::object();
  t["source"] = current->source;
  t["id"] = current->id;
  t["title"] = current->title;
  t["artist"] = current->artist;
  // rfind with position 0 tests only the start of the string, so this is a prefix check.
  const bool secure = current->artwork && current->artwork->rfind("https://", 0) == 0;
  t["artwork"] = secure ? Json(*current->artwork) : Json(nullptr);
  return t;
}

PresenceReporter::PresenceReporter(Deps deps) : deps_(std::move(deps)) {}

void PresenceReporter::start() {
  if (PlayerController* p = deps_.player) {
    itemSub_ = p->mediaSession().item.listen([this] {
      const auto& item = deps_.player->mediaSession().item.value();
      std::optional<std::string> id;
      if (item) id = item->id;
      // A session update that keeps the same item id, such as changed details of one track, does
      // not report.
      if (id == lastItem_) return;
      lastItem_ = std::move(id);
      publish();
    });
    playingSub_ = p->activePlayerView().playingChanges().listen([this](const bool&) { publish(); });
  }
  if (deps_.hiddenToTray) {
    hiddenSub_ = deps_.hiddenToTray->listen([this] {
      if (!deps_.hiddenToTray->value()) publish();
    });
  }
  period_ = kit::Timer::periodic(kPresencePeriod, [this](std::int64_t) { publish(); });
  publish();
}

void PresenceReporter::publish() {
  if (!deps_.api || !deps_.api->token()) return;
  PlayerController* p = deps_.player;
  const bool playing = p && p->activePlayerView().playing();
  const bool shown = !deps_.onScreen || deps_.onScreen();
  // Out of sight and silent, nothing is sent; music playing from the tray still is.
  if (!shown && !playing) return;
  Json body = Json::object();
  try {
    const bool incognito = deps_.incognito && deps_.incognito();
    body["track"] = presenceTrack(p ? p->currentTrack() : std::nullopt, playing, incognito);
  } catch (...) {
    return;
  }
  // One report at a time, the newest next: two posts on their way at once
  // could arrive in either order and leave the older presence standing.
  pending_ = std::move(body);
  if (!sending_) scope_.spawn(sendPending());
}

kit::Task<void> PresenceReporter::sendPending() {
  sending_ = true;
  // Bodies arriving during a post overwrite each other in pending_. Three calls to publish() in
  // that time lead to one more post, carrying the third body.
  while (pending_) {
    ApiRequestOptions o;
    o.body = std::move(*pending_);
    pending_.reset();
    o.timeout = std::chrono::seconds(5);
    try {
      (void)co_await deps_.api->request("POST", "/api/presence", std::move(o));
    } catch (...) {
      // The next trigger reports again.
    }
  }
  sending_ = false;
}

void startPresenceReporting() {
  static PresenceReporter* reporter = nullptr;
  if (reporter) return;
  PresenceReporter::Deps d;
  d.api = &apiClient();
  d.player = playerController();
  d.incognito = [] { return uiPreferences().incognitoMode.value(); };
  WindowController* window = WindowController::installed();
  if (window) d.hiddenToTray = &window->hiddenToTray;
  d.onScreen = [] {
    WindowController* w = WindowController::installed();
    if (w && !w->isVisible()) return false;
    const auto state = kit::Lifecycle::instance().state();
    return state == kit::AppLifecycleState::resumed || state == kit::AppLifecycleState::inactive;
  };
  // Never deleted: the reporter and its listeners last as long as the program.
  reporter = new PresenceReporter(std::move(d));
  reporter->start();
}

}  // namespace zevo::ui
