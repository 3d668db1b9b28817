// The catalogue pages at 1280×820 on sources that answer at once: the
// search page's frame that builds, lays out and paints 200 results (the
// frame after their answer), and the album page's first frame with a
// cached album of 40 tracks; beside each, the shared track list of the same
// tracks drawn the same way in the same run. Goal: each page frame under
// 8 ms. "--album" times the album page alone (for a profiler).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/catalogue/pages/album_page.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/catalogue/pages/search_page.h"
#include "ui/common/tracks/track_list.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace core = zevo::core;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1280, kHeight = 820;
// Must be at least 1: median() indexes into the samples without checking for an empty list.
constexpr int kRounds = 30;

// Fields depend on the index alone, so each round draws identical data. Index 38 gives source
// "soundcloud", "Track 38" without the suffix, "Artist 1" (38 % 37) and 188 s; index 0 gives
// "youtube", the "(Live at the Hall)" suffix and 150 s.
core::Track track(int i) {
  core::Track t;
  t.source = i % 3 == 0 ? "youtube" : "soundcloud";
  t.id = std::to_string(i);
  t.title = "Track " + std::to_string(i) + (i % 5 == 0 ? " (Live at the Hall)" : "");
  t.artist = "Artist " + std::to_string(i % 37);
  t.duration_sec = 150 + i % 120;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

std::vector<core::Track> tracks(int n) {
  std::vector<core::Track> out;
  for (int i = 0; i < n; ++i) out.push_back(track(i));
  return out;
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy, so sorting leaves the caller's samples in round order. With an even count it
// returns the upper of the two middle values: for 30 samples, sorted index 15.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Member order matters: the context is created from the surface, so the surface has to be
// initialised first, and it is destroyed last.
struct Frame {
  kit::CairoSurface surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)};
  kit::CairoContext cr{cairo_create(surface.get())};
};

// Stops at the first call that returns zero. The cap of 50 keeps work that schedules itself again
// from hanging the bench.
void drain() {
  for (int i = 0; i < 50 && kit::drain_main_context() > 0; ++i) {
  }
}

kit::ViewPtr scoped(const kit::MediaData& media, kit::ViewPtr page) {
  return kit::mediaScope(media, kit::colored(kit::Color::fromARGB(0xFF0B0B10), std::move(page)));
}

// One page on sources that answer at once; the player, history and
// favourites are empty.
PageSources sourcesWith(const std::vector<core::Track>& results, const AlbumInfo& album) {
  PageSources s;
  // The capture is read through the closure when the task runs, so the PageSources holding it must
  // outlive the tasks it started.
  s.searchProvider = [results](std::string, std::string) -> kit::Task<std::vector<core::Track>> {
    co_return results;
  };
  s.artistInfo = [](std::string, std::string name,
                    std::optional<std::string>) -> kit::Task<core::ArtistInfo> {
    throw std::runtime_error("not found: " + name);
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of the task the page awaits.
    co_return core::ArtistInfo{};
  };
  s.searchHistory = []() -> kit::Task<std::vector<std::string>> { co_return {}; };
  s.rememberSearchQuery = [](std::string) -> kit::Task<void> { co_return; };
  s.favoriteTracks = []() -> kit::Task<std::vector<core::Track>> { co_return {}; };
  s.listenHistory = []() -> kit::Task<std::vector<core::Track>> { co_return {}; };
  s.myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> { co_return {}; };
  // Returned directly rather than through a task, so the album is available to the first frame
  // with no main loop turn.
  s.cachedAlbumFor = [album](const core::Track&) -> AlbumAnswer { return album; };
  s.signedIn = [] { return false; };
  s.incognito = [] { return true; };
  s.player = []() -> CataloguePlayer* { return nullptr; };
  return s;
}

// The frame after `view` was set and its answers were applied (the search
// page's results), or the first frame (`afterAnswers` false).
double timedFrame(kit::ViewPtr view, bool afterAnswers) {
  // Created before the clock starts, so allocating the pixels is not timed.
  Frame target;
  kit::UiRoot root;
  Clock::time_point t0 = Clock::now();
  root.setView(std::move(view));
  // The untimed render lets the page start its requests and drain() delivers the answers.
  // Restarting the clock then leaves only the render that shows them in the figure.
  if (afterAnswers) {
    root.render(target.cr.get(), {kWidth, kHeight});
    drain();
    t0 = Clock::now();
  }
  root.render(target.cr.get(), {kWidth, kHeight});
  // Finishes any pending drawing before the clock is read.
  cairo_surface_flush(target.surface.get());
  const double took = ms(Clock::now() - t0);
  // Leftover work runs off the clock, and the view is detached while its root still exists, so
  // nothing of this page spills into the next measurement.
  drain();
  root.setView(nullptr);
  drain();
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const bool albumOnly = argc > 1 && std::string(argv[1]) == "--album";
  registerSourceTreeFonts();
  // Replaces the toolkit's clock only; the timings read steady_clock and still measure real time.
  kit::VirtualClock clock;
  kit::ClockOverride use(clock);
  MemorySettings settings;
  DesktopNavState nav(settings);
  nav.setSearchQuery("night drive");
  kit::MediaData media;
  media.size = {kWidth, kHeight};
  media.disableAnimations = true;

  const std::vector<core::Track> results = tracks(200);
  AlbumInfo album;
  album.id = "9001";
  album.source = "soundcloud";
  album.title = "Midnight";
  album.artist = "Artist 1";
  album.kind = "album";
  album.year = 2022;
  album.tracks = tracks(40);
  // Pages receive plain pointers to this and to nav, so both have to outlive every timedFrame
  // call.
  PageSources sources = sourcesWith(results, album);
  const TrackListPalette palette{0xFF9B7BFF, 0xFFECE6F4, 0xFFB4ACC0, 0xFF16151C,
                                 0xFF2A2340, 0xFF231D33, 0x809B7BFF, 0xFF25232C};

  std::vector<double> search, searchList, albumFrames, albumList;
  // The four measurements alternate within a round, so a slow spell of the machine touches pages
  // and references alike.
  for (int round = 0; round < kRounds; ++round) {
    if (albumOnly) {
      albumFrames.push_back(timedFrame(
          scoped(media, albumPage({.nav = &nav, .track = album.tracks[0], .sources = &sources})),
          false));
      continue;
    }
    search.push_back(timedFrame(
        scoped(media, searchPage({.nav = &nav, .submitSerial = 1, .sources = &sources})), true));
    // The list already holds its tracks, so its first frame is timed, setView included.
    searchList.push_back(timedFrame(
        scoped(media, kit::scrollView(trackListView({.tracks = results}, palette))), false));
    core::Track seed = album.tracks[0];
    albumFrames.push_back(timedFrame(
        scoped(media, albumPage({.nav = &nav, .track = seed, .sources = &sources})), false));
    albumList.push_back(timedFrame(
        scoped(media, kit::scrollView(trackListView({.tracks = album.tracks}, palette))), false));
  }

  // Has to return here: in this mode the other three sample lists are empty, and median() needs at
  // least one value.
  if (albumOnly) {
    std::printf("album page, 40 tracks: %.3f ms (goal < 8 ms)\n", median(albumFrames));
    return 0;
  }
  const double s = median(search), sl = median(searchList);
  const double a = median(albumFrames), al = median(albumList);
  std::printf("catalogue pages at %d×%d, median of %d rounds\n", kWidth, kHeight, kRounds);
  std::printf(
      "search page, 200 results: %.3f ms; the track list of the same tracks %.3f ms "
      "(%.2fx) (goal < 8 ms)\n",
      s, sl, sl > 0 ? s / sl : 0.0);
  std::printf(
      "album page, 40 tracks: %.3f ms; the track list of the same tracks %.3f ms "
      "(%.2fx) (goal < 8 ms)\n",
      a, al, al > 0 ? a / al : 0.0);
  // Both page medians must be under 8 ms; the verdict is only printed and does not change the exit
  // code.
  std::printf("goal: %s\n", s < 8 && a < 8 ? "met" : "NOT met");
  return 0;
}
