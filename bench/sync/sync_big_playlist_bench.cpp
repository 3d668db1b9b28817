// Sync passes with one playlist of 120,000 tracks in step on both sides,
// each after a like, through the real binding, the real core and the fake
// service on loopback (in a process of its own, so that only the client's
// memory is counted): what the process holds at rest and at its peak
// during the pass (VmHWM, reset before each pass), the size of the
// playlists document as the reference, and the longest the main loop went
// without turning while the like and its pass ran (a 1 ms probe's
// lateness), against the same probe over an idle loop in the same run (what
// the machine's own load makes a thread wait for its turn).
// Goals: a pass keeps the program under 250 MB resident (the bound of the
// playlist's page): the program rests at 173-178 MB with this playlist, so
// a pass may add at most 72 MB; no main-loop iteration waits more than
// 16 ms. Exit status 2 when one is missed.
//
// Usage: bench_sync_big_playlist [TRACKS]
#include <glib.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/sync/bench_client.h"
#include "tests/support/big_playlist.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/service/sync/sync_service.h"

using namespace zevo;
using namespace zevo::ui;
using ui::bench::wait;
using Clock = std::chrono::steady_clock;

namespace {

// A long list collected over years, its titles as a live album's run
// (7.1 MB as a document, as the list it stands for).
native::Track track(int i) {
  native::Track t = test::big_playlist_track(i);
  t.title += " — Live in 1998";
  return t;
}

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string k;
  long v = 0;
  while (in >> k) {
    if (k == key && in >> v) return v;
  }
  return 0;
}

void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The lateness of a 1 ms timer on the default main context: how long one
// iteration held the loop.
struct LoopProbe {
  LoopProbe() {
    last = Clock::now();
    source = g_timeout_add_full(G_PRIORITY_HIGH, 1, &LoopProbe::tick, this, nullptr);
  }
  ~LoopProbe() { g_source_remove(source); }
  static gboolean tick(gpointer self) {
    auto* p = static_cast<LoopProbe*>(self);
    const auto now = Clock::now();
    p->longest = std::max(p->longest, std::chrono::duration<double, std::milli>(now - p->last).count() - 1.0);
    p->last = now;
    return G_SOURCE_CONTINUE;
  }
  Clock::time_point last;
  double longest = 0;
  guint source = 0;
};

// The fake service in a child process; its address comes back on a pipe,
// and it ends when the pipe closes.
struct ServiceProcess {
  pid_t pid = -1;
  int fd = -1;
  std::string base_url;
  ServiceProcess() {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(up[0]);
      close(down[1]);
      {
        test::FakeService fake;
        test::FakeUserData data(fake);
        data.add_user("tok", 7);
        const std::string url = fake.base_url() + "\n";
        if (write(up[1], url.data(), url.size()) < 0) _exit(1);
        char c;
        while (read(down[0], &c, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    fd = down[1];
    char c;
    while (read(up[0], &c, 1) == 1 && c != '\n') base_url += c;
    close(up[0]);
  }
  ~ServiceProcess() {
    if (fd >= 0) close(fd);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int tracks = argc > 1 ? std::atoi(argv[1]) : 120'000;
  mallopt(M_ARENA_MAX, 4);  // as the program runs
  ServiceProcess service;  // before any thread starts
  if (service.base_url.empty()) {
    std::fprintf(stderr, "the fake service did not start\n");
    return 1;
  }
  test::TempDir home;
  ui::bench::openCore(home.path());
  {
    std::vector<native::Track> list;
    list.reserve(std::size_t(tracks));
    for (int i = 0; i < tracks; ++i) list.push_back(track(i));
    auto made = wait(native::createPlaylist("Все песни"));
    wait(native::savePlaylistTracks(made.id, std::move(list)));
  }

  ui::bench::BenchClient client(service.base_url, home.path() / "etag");
  SyncService& sync = client.sync;
  client.signIn("tok", 7);
  wait(sync.syncNow());  // both sides in step
  auto setting = [](const char* key) { return wait(nativeSettings().get(key)).value_or(""); };
  if (setting("sync_rev_playlists") != "1") {
    std::fprintf(stderr, "the first pass did not push the playlist\n");
    return 1;
  }
  const double docMb = double(setting("sync_base_playlists").size()) / (1024.0 * 1024.0);

  // The reference: the probe over the loop with nothing to do, as long as
  // the passes take.
  double idle = 0;
  {
    LoopProbe probe;
    test::pump_until([] { return false; }, 1500);
    idle = probe.longest;
  }

  std::vector<long> rest, peak;
  std::vector<double> stalls, took;
  for (int round = 0; round < 3; ++round) {
    malloc_trim(0);
    rest.push_back(statusKb("VmRSS:"));
    resetPeak();
    LoopProbe probe;
    const auto t0 = Clock::now();
    wait(native::likeTracks({track(tracks + round)}));
    wait(sync.syncNow());
    took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    peak.push_back(statusKb("VmHWM:"));
    stalls.push_back(probe.longest);
    if (setting("sync_rev_favorites") != std::to_string(round + 1) ||
        setting("sync_base_favorites").find(track(tracks + round).id) == std::string::npos) {
      std::fprintf(stderr, "the like was not pushed\n");
      return 1;
    }
  }
  const long restKb = *std::max_element(rest.begin(), rest.end());
  const long peakKb = *std::max_element(peak.begin(), peak.end());
  long added = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) added = std::max(added, peak[i] - rest[i]);
  const double stall = *std::max_element(stalls.begin(), stalls.end());
  std::sort(took.begin(), took.end());
  std::printf("sync pass after a like, one playlist of %d tracks\n", tracks);
  std::printf("%-40s %8.1f MB\n", "playlists document (reference)", docMb);
  std::printf("%-40s %8.1f MB\n", "resident at rest", restKb / 1024.0);
  std::printf("%-40s %8.1f MB\n", "resident at the pass's peak", peakKb / 1024.0);
  std::printf("%-40s %8.1f MB (%.1fx the document)\n", "added by the pass", added / 1024.0,
              added / 1024.0 / docMb);
  std::printf("%-40s %8.1f ms\n", "longest main-loop wait", stall);
  std::printf("%-40s %8.1f ms (reference)\n", "longest wait of an idle loop", idle);
  std::printf("%-40s %8.1f ms\n", "like and pass (median)", took[took.size() / 2]);
  constexpr long kProgramRestKb = 178 * 1024;
  const bool memoryOk = kProgramRestKb + added < 250 * 1024;
  const bool loopOk = stall <= 16.0;
  std::printf("%-40s %8.1f MB\n", "the program at rest (178 MB) + the pass",
              (kProgramRestKb + added) / 1024.0);
  std::printf("goal (the program under 250 MB in a pass): %s\n", memoryOk ? "met" : "NOT met");
  std::printf("goal (no main-loop wait over 16 ms): %s\n", loopOk ? "met" : "NOT met");
  return memoryOk && loopOk ? 0 : 2;
}
