// One playlist of 120,000 tracks in step on both sides, through the real
// binding, the real core and the fake service on loopback (in a process of
// its own, so that only the client's memory is counted), with the pages
// that follow the library as the program has them: the library page
// (mounted headless, drawn at 60 frames a second) and the sidebar's reader,
// and the sync triggers of the program. Two kinds of round:
//  - a like, made as a heart makes it: the favourite toggled, the
//    favourites' revision raised, the pages' answer to it and the pass it
//    asks for;
//  - a change of the playlist on another device (a track added there): the
//    pass a realtime "sync" asks for brings it in and the pages read the
//    playlists again.
// Each round reports what the process holds at rest and at its peak
// (VmHWM, reset before each round), against the size of the playlists
// document, and the longest the main loop went without turning (a 1 ms
// probe's lateness), against the same probe over an idle loop in the same
// run (what the machine's own load makes a thread wait for its turn).
// Goals: a round keeps the program under 250 MB resident (the bound of the
// playlist's page): the program rests at 173-178 MB with this playlist, so
// a round may add at most 72 MB; no main-loop iteration of a like waits
// more than 16 ms. Exit status 2 when one is missed.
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

#include "bench/support/page_frames.h"
#include "bench/sync/bench_client.h"
#include "tests/support/big_playlist.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/tracks/favourites.h"
#include "ui/library/library_data.h"
#include "ui/library/library_page.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/frame/shell_playlists.h"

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
    p->longest = std::max(p->longest,
                          std::chrono::duration<double, std::milli>(now - p->last).count() - 1.0);
    p->last = now;
    return G_SOURCE_CONTINUE;
  }
  Clock::time_point last;
  double longest = 0;
  guint source = 0;
};

// The fake service in a child process; its address comes back on a pipe,
// and it ends when the pipe closes. Asked to ("p"), it plays another
// device of the same user: a track added to the playlist there, stored as
// the service stores a push.
struct ServiceProcess {
  pid_t pid = -1;
  int fd = -1, answers = -1;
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
        for (int added = 0; read(down[0], &c, 1) > 0;) {
          if (c == 'p') addElsewhere(data, ++added);
          if (write(up[1], "k", 1) < 0) _exit(1);
        }
      }
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    fd = down[1];
    answers = up[0];
    char c;
    while (read(answers, &c, 1) == 1 && c != '\n') base_url += c;
  }
  ~ServiceProcess() {
    if (fd >= 0) close(fd);
    if (answers >= 0) close(answers);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  // Another device adds a track to the playlist; true once it is stored.
  bool changePlaylistElsewhere() const {
    char c = 'p';
    return write(fd, &c, 1) == 1 && read(answers, &c, 1) == 1 && c == 'k';
  }
  // The playlist's last track again, under an id of its own, at its end.
  static void addElsewhere(test::FakeUserData& data, int n) {
    auto doc = data.doc(7, "playlists");
    if (!doc) return;
    std::string text = std::move(doc->value);
    const auto last = text.rfind('\x1e');
    if (last == std::string::npos) return;
    std::string line = text.substr(last + 1);
    const auto a = line.find('\x1f'), b = line.find('\x1f', a + 1);
    if (a == std::string::npos || b == std::string::npos) return;
    line.replace(a + 1, b - a - 1, "elsewhere" + std::to_string(n));
    text += '\x1e';
    text += line;
    data.set_doc(7, "playlists", std::move(text));
  }
};

// The pages of the program that follow the library while its page is open:
// the library page itself, drawn headless whenever it asks for a frame
// (16 ms after the last, as the frame clock would), and the sidebar's
// reader of the playlists.
struct Pages {
  Pages() {
    registerSourceTreeFonts();
    media.size = kSize;
    media.disableAnimations = true;
    root.setOnNeedsFrame([this] { scheduleFrame(); });
    root.setView(kit::navigator([this](kit::BuildContext&) {
      return kit::mediaScope(media, libraryPage(&nav, false, std::nullopt));
    }));
    scheduleFrame();
    reloadSidebar(PlaylistsRead::fresh);
    subs.push_back(libraryRevision().listen([this] { reloadSidebar(PlaylistsRead::ifChanged); }));
    subs.push_back(syncRevision().listen([this] { reloadSidebar(PlaylistsRead::ifChanged); }));
  }
  ~Pages() {
    if (frameSource) g_source_remove(frameSource);
  }
  void scheduleFrame() {
    if (frameSource) return;
    frameSource = g_timeout_add_full(G_PRIORITY_HIGH_IDLE, 16, &Pages::frame, this, nullptr);
  }
  static gboolean frame(gpointer self) {
    auto* p = static_cast<Pages*>(self);
    p->frameSource = 0;
    const auto now = std::chrono::duration_cast<kit::FrameTime>(
        std::chrono::steady_clock::now().time_since_epoch());
    p->root.beginFrame(now);
    p->root.render(p->canvas.cr.get(), kSize);
    ++p->frames;
    if (p->root.needsFrame()) p->scheduleFrame();
    return G_SOURCE_REMOVE;
  }
  void reloadSidebar(PlaylistsRead how) {
    auto apply = [this](OrderedPlaylists lists) { sidebar = std::move(lists); };
    kit::spawn(reloadSidebarPlaylists(std::move(apply), how));
  }
  // What the library page and the sidebar show of the playlist.
  std::size_t shownTracks() const {
    const auto& shown = libraryCache().snapshot()->playlists;
    if (shown.empty() || sidebar.empty()) return 0;
    return shown[0].tracks.size() == sidebar[0].tracks.size() ? shown[0].tracks.size() : 0;
  }
  bool showsFavourite(const native::Track& t) const {
    return libraryCache().favouriteKeys()->contains(t.key());
  }

  static constexpr kit::Size kSize{1280, 820};
  MemorySettings settings;
  DesktopNavState nav{settings};
  kit::MediaData media;
  zevo::bench::Frame canvas{kSize};
  kit::UiRoot root;
  OrderedPlaylists sidebar;
  std::vector<kit::Subscription> subs;
  guint frameSource = 0;
  int frames = 0;
};

struct Round {
  long restKb = 0, peakKb = 0;
  double stall = 0, took = 0;
  long addedKb() const { return peakKb - restKb; }
};

// Measures one round: `start` begins it and `done` says when it is over;
// the loop then runs a little longer for what the round left to do.
template <class Start, class Done>
Round measure(Start start, Done done) {
  malloc_trim(0);
  Round r;
  r.restKb = statusKb("VmRSS:");
  resetPeak();
  LoopProbe probe;
  const auto t0 = Clock::now();
  start();
  if (!test::pump_until(done, 60'000)) r.took = -1;
  if (r.took == 0) r.took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  test::pump_until([] { return false; }, 400);
  r.peakKb = statusKb("VmHWM:");
  r.stall = probe.longest;
  return r;
}

void report(const char* what, const std::vector<Round>& rounds, double docMb) {
  long added = 0, peak = 0;
  double stall = 0;
  std::vector<double> took;
  for (const Round& r : rounds) {
    added = std::max(added, r.addedKb());
    peak = std::max(peak, r.peakKb);
    stall = std::max(stall, r.stall);
    took.push_back(r.took);
  }
  std::sort(took.begin(), took.end());
  std::printf("%s\n", what);
  std::printf("  %-38s %8.1f MB\n", "resident at the peak", peak / 1024.0);
  std::printf("  %-38s %8.1f MB (%.1fx the document)\n", "added at the peak", added / 1024.0,
              added / 1024.0 / docMb);
  std::printf("  %-38s %8.1f ms\n", "longest main-loop wait", stall);
  std::printf("  %-38s %8.1f ms\n", "until the pass and pages are done (median)",
              took[took.size() / 2]);
}

long mostAdded(const std::vector<Round>& rounds) {
  long added = 0;
  for (const Round& r : rounds) added = std::max(added, r.addedKb());
  return added;
}

double longestWait(const std::vector<Round>& rounds) {
  double stall = 0;
  for (const Round& r : rounds) stall = std::max(stall, r.stall);
  return stall;
}

}  // namespace

int main(int argc, char** argv) {
  const int tracks = argc > 1 ? std::atoi(argv[1]) : 120'000;
  // As the program runs: four arenas, and blocks from 256 KB on pages of
  // their own.
  mallopt(M_ARENA_MAX, 4);
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
  const std::vector<kit::Subscription> triggers = followLocalChanges(sync);
  Pages pages;
  if (!test::pump_until([&] { return pages.shownTracks() == std::size_t(tracks); }, 60'000)) {
    std::fprintf(stderr, "the pages did not show the playlist\n");
    return 1;
  }

  // The reference: the probe over the loop with nothing to do, as long as
  // the rounds take.
  double idle = 0;
  {
    LoopProbe probe;
    test::pump_until([] { return false; }, 1500);
    idle = probe.longest;
  }

  // A pass has run when one started after the round began and none is
  // running or waiting.
  auto passDone = [&sync](int before) {
    return sync.passesStarted() > before && !sync.passRunning() && !sync.timerPending();
  };
  std::vector<Round> likes, changes;
  for (int round = 0; round < 3; ++round) {
    const native::Track liked = track(tracks + round);
    const int before = sync.passesStarted();
    likes.push_back(measure(
        [&] {
          // As a heart likes: the favourite toggled, then every page told.
          auto like = [](native::Track t) -> kit::Task<void> {
            (void)co_await toggleFavourite(t);
            bump(favouritesRevision());
          };
          kit::spawn(like(liked));
        },
        [&] { return passDone(before) && pages.showsFavourite(liked); }));
    if (likes.back().took < 0 || setting("sync_rev_favorites") != std::to_string(round + 1) ||
        setting("sync_base_favorites").find(liked.id) == std::string::npos) {
      std::fprintf(stderr, "the like was not pushed\n");
      return 1;
    }
  }
  for (int round = 0; round < 3; ++round) {
    const std::size_t expected = std::size_t(tracks) + std::size_t(round) + 1;
    if (!service.changePlaylistElsewhere()) {
      std::fprintf(stderr, "the other device's change was not stored\n");
      return 1;
    }
    const int before = sync.passesStarted();
    changes.push_back(measure(
        // A realtime "sync" message asks for a pass at once.
        [&] { sync.scheduleSync(kit::Duration::zero(), false); },
        [&] { return passDone(before) && pages.shownTracks() == expected; }));
    if (changes.back().took < 0) {
      std::fprintf(stderr, "the other device's change was not shown\n");
      return 1;
    }
  }

  std::printf("one playlist of %d tracks, the library page open\n", tracks);
  std::printf("%-40s %8.1f MB\n", "playlists document (reference)", docMb);
  std::printf("%-40s %8.1f ms (reference)\n", "longest wait of an idle loop", idle);
  report("a like, the pages' answer and its pass", likes, docMb);
  report("a change on another device, its pass and the pages' new read", changes, docMb);
  constexpr long kProgramRestKb = 178 * 1024;
  const long likeAdded = mostAdded(likes), changeAdded = mostAdded(changes);
  const bool likeMemoryOk = kProgramRestKb + likeAdded < 250 * 1024;
  const bool changeMemoryOk = kProgramRestKb + changeAdded < 250 * 1024;
  const bool likeLoopOk = longestWait(likes) <= 16.0;
  std::printf("%-40s %8.1f MB\n", "the program at rest (178 MB) + a like",
              (kProgramRestKb + likeAdded) / 1024.0);
  std::printf("%-40s %8.1f MB\n", "the program at rest + a remote change",
              (kProgramRestKb + changeAdded) / 1024.0);
  std::printf("goal (the program under 250 MB in a like): %s\n", likeMemoryOk ? "met" : "NOT met");
  std::printf("goal (the program under 250 MB in a remote change): %s\n",
              changeMemoryOk ? "met" : "NOT met");
  std::printf("goal (no main-loop wait of a like over 16 ms): %s\n",
              likeLoopOk ? "met" : "NOT met");
  return likeMemoryOk && changeMemoryOk && likeLoopOk ? 0 : 2;
}
