#include "ui/app/startup.h"

#include <fmt/format.h>

#include "toolkit/async/combinators.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {

void Startup::record(const std::string& label) {
  timings_.push_back(fmt::format("{} {}", label, stopwatch_.elapsed_ms()));
}

kit::Task<void> Startup::run(StartupSteps steps) {
  std::exception_ptr failure;
  try {
    co_await runSteps(steps);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (steps.onFailed && !quitAtLibrary_) steps.onFailed(failure);
  std::rethrow_exception(failure);
}

kit::Task<void> Startup::runSteps(StartupSteps& steps) {
  stopwatch_ = kit::Stopwatch();
  timings_.clear();
  quitAtLibrary_ = false;

  // The proxy rule is read (a gsettings process or more) while the core
  // loads; the function is held by the task, which may outlive a failed run.
  kit::Future<void> rule = kit::start([](std::function<kit::Task<void>()> init) -> kit::Task<void> {
    if (!init) co_return;
    try {
      co_await init();
    } catch (...) {
    }
  }(steps.initHttpOverrides));

  auto orNothing = [](const std::function<kit::Task<void>()>& fn) -> kit::Task<void> {
    if (fn) co_await fn();
  };

  co_await runTimedPhase("core", orNothing(steps.initCore));
  if (steps.registerAudioPlatform) steps.registerAudioPlatform();
  if (steps.installSignOutHook) steps.installSignOutHook();
  if (steps.wireSyncHooks) steps.wireSyncHooks();
  // The library connects nowhere: it opens while the rule is read.
  kit::Future<void> prepared =
      kit::start([](std::function<kit::Task<void>()> prepare) -> kit::Task<void> {
        if (!prepare) co_return;
        try {
          co_await prepare();
        } catch (...) {
          // The library phase meets the failure again and puts it to the user.
        }
      }(steps.prepareLibrary));
  // Every phase from here on may connect: none before the rule is known.
  co_await std::move(rule);

  auto account = [](StartupSteps* s) -> kit::Task<void> {
    if (s->restoreSession) (void)co_await s->restoreSession();
  };
  auto audio = [](StartupSteps* s, Startup* self) -> kit::Task<void> {
    if (s->createPlayer) self->player_ = co_await s->createPlayer();
  };
  // The other phases go on while the user decides about a library that
  // cannot be opened.
  auto library = [](StartupSteps* s, Startup* self, kit::Future<void> prepared) -> kit::Task<void> {
    co_await std::move(prepared);
    if (!s->openLibrary) co_return;
    for (;;) {
      std::exception_ptr failure;
      try {
        co_await s->openLibrary();
        co_return;
      } catch (...) {
        failure = std::current_exception();
      }
      if (!s->onLibraryFailed) std::rethrow_exception(failure);
      const bool again = co_await s->onLibraryFailed(failure);
      if (!again) {
        self->quitAtLibrary_ = true;
        std::rethrow_exception(failure);
      }
    }
  };
  std::vector<kit::Task<void>> together;
  together.push_back(runTimedPhase("proxy", orNothing(steps.startProxy)));
  together.push_back(runTimedPhase("account", account(&steps)));
  together.push_back(runTimedPhase("library", library(&steps, this, std::move(prepared))));
  together.push_back(runTimedPhase("audio", audio(&steps, this)));
  co_await kit::when_all(std::move(together));

  if (steps.installAvatarResolver) steps.installAvatarResolver();
  const bool token = steps.hasBearerToken && steps.hasBearerToken();
  const long long userId = token && steps.signedInUserId ? steps.signedInUserId() : 0;

  // The summary covers the awaited phases only, even when restoring the
  // playback finishes at once.
  std::string summary;
  for (const auto& t : timings_) summary += (summary.empty() ? "" : " · ") + t;
  startupSummary() = summary;
  if (steps.afterNextFrame) {
    steps.afterNextFrame([this, done = steps.onSummaryComplete] {
      startupSummary() += fmt::format(" · кадр {}", stopwatch_.elapsed_ms());
      if (done) done(startupSummary());
    });
  }
  // The root view goes up before the second group: its first frame is
  // built and drawn while the second group's reads are in flight.
  if (steps.startWindowController) steps.startWindowController();
  if (steps.applyMemoryProfile) steps.applyMemoryProfile();
  if (steps.attachRootView) steps.attachRootView();
  if (steps.afterNextFrame && steps.afterFirstFrame) steps.afterNextFrame(steps.afterFirstFrame);

  auto crossfade = [](StartupSteps* s, Startup* self) -> kit::Task<void> {
    try {
      if (!s->settings || !self->player_) co_return;
      auto stored = co_await s->settings->get("audio_fade");
      const int seconds = parseCrossfadeSeconds(stored);
      self->player_->setCrossfadeSeconds(seconds);
      fmt::print(stderr, "[app] crossfade {} s\n", seconds);
    } catch (...) {
    }
  };
  std::vector<kit::Task<void>> second;
  second.push_back(crossfade(&steps, this));
  second.push_back(orNothing(steps.restoreAudioPrefs));
  second.push_back(orNothing(steps.restoreWavePrefs));
  if (userId > 0 && steps.initialSync) second.push_back(steps.initialSync(userId));
  co_await kit::when_all(std::move(second));

  if (token && player_) {
    background_.spawn([](Startup* self) -> kit::Task<void> {
      try {
        co_await self->runTimedPhase("restore_playback", self->player_->restorePlayback());
      } catch (...) {
      }
    }(this));
  }
  if (steps.startOfflineStore) steps.startOfflineStore();
  if (steps.startRealtime) steps.startRealtime();
}

AppLifecycleSaver::AppLifecycleSaver(AppPorts& ports) : ports_(ports) {
  subscription_ = kit::Lifecycle::instance().observe(
      [this](kit::AppLifecycleState s) { onLifecycleChanged(s); });
}

void AppLifecycleSaver::onLifecycleChanged(kit::AppLifecycleState state) {
  last_ = state;
  using S = kit::AppLifecycleState;
  if (state != S::paused && state != S::hidden && state != S::detached) return;
  if (!ports_.player) return;
  tasks_.spawn([](PlayerPort* player) -> kit::Task<void> {
    try {
      co_await player->persistSnapshot();
    } catch (...) {
    }
  }(ports_.player));
}

}  // namespace zevo::ui
