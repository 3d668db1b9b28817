/*
 * Fills in the hooks through which the program reaches the listening statistics: page factories,
 * the sign-out reset, the listen sink, the history loader and the sync callbacks. The page
 * factories ask for their dependencies when a page is made, not at installation.
 */
#include "ui/stats/stats_module.h"

#include "ui/base/app_ports.h"
#include "ui/player/player_services.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/search/quick_search.h"
#include "ui/stats/history_page.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/my_week_page.h"
#include "ui/stats/stats_merge.h"

namespace zevo::ui {

namespace {

// Owns the task while awaiting it and swallows whatever it throws, so a failed write to the
// statistics ends here and does not reach the code that spawned it.
kit::Task<void> ignoringFailure(kit::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

}  // namespace

void installStatsModule(ShellSlots& slots) {
  slots.pageFor(DesktopNavTab::week) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return std::make_shared<MyWeekPage>(args.nav, nativeMyWeekDeps());
  };
  slots.pageFor(DesktopNavTab::history) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return std::make_shared<HistoryPage>(args.nav, nativeHistoryDeps());
  };
  // Nothing of the last user's listening stays on screen after a sign-out.
  addUserStateReset([]() -> kit::Task<void> {
    lastWeekSummary().reset();
    lastLoadedHistory().reset();
    co_return;
  });
  // Both start side by side for the same listen; they touch other keys.
  listenSink() = [](const core::Track& track, double seconds) {
    kit::spawn(ignoringFailure(listenStats().addListenedSeconds(seconds)));
    kit::spawn(ignoringFailure(listenStats().record(track)));
  };
  listenHistoryLoader() = []() -> kit::Task<std::vector<core::Track>> {
    const std::vector<ListenedTrack> history = co_await listenStats().loadListenHistory();
    std::vector<core::Track> tracks;
    tracks.reserve(history.size());
    for (const auto& h : history) tracks.push_back(h.track);
    co_return tracks;
  };
  SyncHooks& sync = syncService().hooks;
  // The lambda fixes the two-argument overload. The argument order matters, since ties go to the
  // second text.
  sync.mergeListeningStats = [](const std::string& local, const std::string& remote) {
    return mergeListeningStats(local, remote);
  };
  sync.applyListeningStats = [](std::string text) {
    return listenStats().applyDocument(std::move(text));
  };
}

}  // namespace zevo::ui
