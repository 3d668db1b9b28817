#pragma once
// Presence: the service shows a user's friends what the user plays. The
// reporter posts {"track": …} (or {"track": null} when nothing plays, or
// while incognito) to /api/presence when the current item or the playing
// state changes, when the window comes back from the tray and every 90 s;
// never while signed out, and only while the window is on screen and the
// application active, or while something plays. Reports go one at a time,
// the newest next. Failures are dropped: the next trigger reports again.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/player/player_controller.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

inline constexpr auto kPresencePeriod = std::chrono::seconds(90);

// The body's track: source, id, title, artist and the artwork (an
// "https://" address, else null); null unless a track plays outside
// incognito mode.
Json presenceTrack(const std::optional<core::Track>& current, bool playing, bool incognito);

class PresenceReporter {
 public:
  struct Deps {
    ApiClient* api = nullptr;
    PlayerController* player = nullptr;
    std::function<bool()> incognito;
    // The window is on screen (not in the tray, not minimised) and the
    // application active.
    std::function<bool()> onScreen;
    // Its change with the window shown again reports at once.
    const kit::ValueNotifier<bool>* hiddenToTray = nullptr;
  };
  explicit PresenceReporter(Deps deps);
  PresenceReporter(const PresenceReporter&) = delete;
  PresenceReporter& operator=(const PresenceReporter&) = delete;

  // Wires the triggers and reports once.
  void start();
  // One report attempt.
  void publish();
  // No report on its way or waiting to go.
  bool idle() const { return !sending_ && !pending_; }

 private:
  kit::Task<void> sendPending();

  Deps deps_;
  std::optional<std::string> lastItem_;
  std::optional<Json> pending_;  // the newest body not sent yet
  bool sending_ = false;
  kit::Subscription itemSub_, playingSub_, hiddenSub_;
  kit::Timer period_;
  kit::TaskScope scope_;  // last: the posts in flight die with the reporter
};

// The program's reporter over its service client, player and window, started
// once (later calls do nothing).
void startPresenceReporting();

}  // namespace zevo::ui
