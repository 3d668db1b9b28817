#pragma once
// The UI's start-up in named, timed phases. "core" runs alone, beside the
// proxy rule's detection, and the library's preparation follows it there;
// "proxy", "account", "library" and "audio" run together once the rule is
// known; "restore_playback" runs for a signed-in
// user without being awaited. The summary of the first five
// ("core 41 · library 63 · …", in finishing order) is kept for feedback
// reports and gains " · кадр <ms>" after the first frame. Main thread only.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/async/lifecycle.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/base/app_ports.h"
#include "ui/base/settings_store.h"
#include "ui/base/startup_summary.h"

namespace zevo::ui {

// Everything start-up drives; empty functions are skipped (subsystems that
// are not part of this build yet).
struct StartupSteps {
  // The process-wide proxy rule and a forced detection, run beside
  // initCore and awaited before any later phase, so the first requests
  // already use the system proxy. A failure leaves the connections direct
  // and start-up goes on.
  std::function<kit::Task<void>()> initHttpOverrides;
  std::function<kit::Task<void>()> initCore;
  std::function<void()> registerAudioPlatform;
  std::function<void()> installSignOutHook;
  std::function<void()> wireSyncHooks;
  std::function<kit::Task<void>()> startProxy;
  std::function<kit::Task<bool>()> restoreSession;
  // What openLibrary needs that connects nowhere (the core's library),
  // started once the core is up, beside the rule's detection; the library
  // phase waits for it, and a failure is left to openLibrary to meet again.
  std::function<kit::Task<void>()> prepareLibrary;
  std::function<kit::Task<void>()> openLibrary;
  // A failed openLibrary is put to the user: true when they moved the
  // library aside and the phase tries again, false when the failure ends
  // start-up. Unset: the failure ends it at once.
  std::function<kit::Task<bool>(std::exception_ptr failure)> onLibraryFailed;
  // Creates the player; it becomes the process-wide player.
  std::function<kit::Task<PlayerPort*>()> createPlayer;
  std::function<void()> installAvatarResolver;
  std::function<bool()> hasBearerToken;
  std::function<long long()> signedInUserId;
  SettingsStore* settings = nullptr;  // "audio_fade"
  std::function<kit::Task<void>()> restoreAudioPrefs;
  std::function<kit::Task<void>()> restoreWavePrefs;
  std::function<kit::Task<void>(long long userId)> initialSync;
  std::function<void()> startOfflineStore;
  std::function<void()> startRealtime;
  std::function<void()> startWindowController;
  std::function<void()> applyMemoryProfile;
  std::function<void()> attachRootView;
  // Runs a callback once after the next frame.
  std::function<void(std::function<void()>)> afterNextFrame;
  // After the first frame: the player's message surface, pending links.
  std::function<void()> afterFirstFrame;
  // The summary once the first frame extended it.
  std::function<void(const std::string&)> onSummaryComplete;
  // The failure that ends start-up, whichever phase or step it came from
  // (the second group's after the root view went up included), before run
  // throws it: the window shows it in place of whatever it showed. Not
  // called when the user chose to quit at a library failure.
  std::function<void(std::exception_ptr failure)> onFailed;
};

class Startup {
 public:
  Startup() = default;
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Runs the whole sequence; throws the failure that ended it (a core that
  // does not load or check, a failed concurrent phase, or a failure of the
  // audio or wave preferences or the initial sync).
  kit::Task<void> run(StartupSteps steps);

  // Appends "<label> <ms>" to the timings when `work` succeeds; a failure
  // passes through and appends nothing.
  template <class T>
  kit::Task<T> runTimedPhase(std::string label, kit::Task<T> work) {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(work);
      record(label);
    } else {
      T value = co_await std::move(work);
      record(label);
      co_return value;
    }
  }

  const std::vector<std::string>& timings() const { return timings_; }
  // The player the "audio" phase created, or null.
  PlayerPort* player() const { return player_; }

 private:
  kit::Task<void> runSteps(StartupSteps& steps);
  void record(const std::string& label);
  bool quitAtLibrary_ = false;  // the user's answer to a library failure
  kit::Stopwatch stopwatch_;
  std::vector<std::string> timings_;
  PlayerPort* player_ = nullptr;
  kit::TaskScope background_;
};

// Saves the playback snapshot whenever the app is paused, hidden or
// detached; quiet before the player exists and on failure.
class AppLifecycleSaver {
 public:
  // Observes the process-wide lifecycle for its own lifetime.
  explicit AppLifecycleSaver(AppPorts& ports);
  kit::AppLifecycleState lastState() const { return last_; }
  void onLifecycleChanged(kit::AppLifecycleState state);

 private:
  AppPorts& ports_;
  kit::AppLifecycleState last_ = kit::AppLifecycleState::resumed;
  kit::Subscription subscription_;
  kit::TaskScope tasks_;
};

}  // namespace zevo::ui
