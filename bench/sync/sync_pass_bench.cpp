// One sync pass with 10,000 favourites and 200 playlists in step on both
// sides and one new favourite, through the real binding, the real core and
// the fake service on loopback, against the core's own export, merge and
// import of the same two documents in the same run. Then the timers an
// idle, signed-in sync service and realtime client leave armed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sync/bench_client.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/sync/sync_service.h"

using namespace zevo;
using namespace zevo::ui;
using ui::bench::wait;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

native::Track track(int i) {
  native::Track t;
  t.source = "youtube";
  t.id = "vid" + std::to_string(i);
  t.title = "Title " + std::to_string(i);
  t.artist = "Artist " + std::to_string(i % 700);
  t.artwork = "https://img.example/" + std::to_string(i) + ".jpg";
  t.duration_sec = 180 + i % 120;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  test::TempDir home;
  ui::bench::openCore(home.path());

  std::vector<native::Track> favourites;
  for (int i = 0; i < 10000; ++i) favourites.push_back(track(i));
  wait(native::likeTracks(favourites));
  for (int p = 0; p < 200; ++p) {
    auto list = wait(native::createPlaylist("Playlist " + std::to_string(p)));
    std::vector<native::Track> tracks;
    for (int i = 0; i < 20; ++i) tracks.push_back(track(p * 37 + i));
    wait(native::addTracksToPlaylist(list.id, tracks));
  }

  test::FakeService fake;
  test::FakeUserData data(fake);
  data.add_user("tok", 7);
  ui::bench::BenchClient client(fake.base_url(), home.path() / "etag");
  ApiClient& api = client.api;
  SyncService& sync = client.sync;
  client.signIn("tok", 7);
  wait(sync.syncNow());  // both sides in step
  const auto inStep = data.doc(7, "favorites");
  if (!inStep || inStep->value.empty()) {
    std::fprintf(stderr, "the first pass did not push the favourites\n");
    return 1;
  }

  std::vector<double> pass, reference;
  for (int round = 0; round < 5; ++round) {
    wait(native::likeTracks({track(20000 + round)}));
    const auto t0 = Clock::now();
    wait(sync.syncNow());
    pass.push_back(ms(t0, Clock::now()));
    // The same documents through the core alone: export, merge with the
    // service's copy, import.
    const auto t1 = Clock::now();
    for (const char* kind : {"favorites", "playlists"}) {
      const std::string local = wait(native::syncExport(kind));
      const std::string remote = data.doc(7, kind)->value;
      const std::string merged = wait(native::syncMerge(kind, local, remote));
      wait(native::syncImport(kind, merged));
    }
    reference.push_back(ms(t1, Clock::now()));
  }
  const double p = median(pass), r = median(reference);
  std::printf("%-44s %8.1f ms\n", "pass, 10000 favourites + 200 playlists", p);
  std::printf("%-44s %8.1f ms\n", "core export+merge+import of the same", r);
  std::printf("%-44s %8.2fx   (goal: under 500 ms and at most 2x)\n", "ratio", p / r);

  // Idle: what stays armed once the pass is over. The debounce is gone;
  // the realtime client keeps only its 25 s ping (and the 600 s period
  // belongs to start-up's timer).
  kit::VirtualClock vclock;
  kit::ClockOverride use(vclock);
  RealtimeClient rt(api, "bench");
  rt.start();
  test::pump_until([&] { return rt.connected(); }, 5000);
  test::pump_until([] { return false; }, 200);
  std::printf("%-44s %8zu (ping only; debounce %s)\n", "timers armed while idle", vclock.pending(),
              sync.timerPending() ? "armed" : "idle");
  std::printf("%-44s %8s\n", "goals", p < 500.0 && p <= 2.0 * r ? "met" : "NOT met");
  return 0;
}
