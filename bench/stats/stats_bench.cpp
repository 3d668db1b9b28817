// The listening statistics over a full store (a 1,200-entry log, 300
// history entries, 15 days of buckets, 60 tracks of the year): the week
// summary, the day statistics and the year recap, each against a bare JSON
// parse of the texts it reads, in the same run (the core's calls answer at
// once); and the week page with full data at 1280×820: its first build and
// layout, then its first paint, and a wheel-scroll frame. Goals: each
// summary at most 3× its parse; the page built and laid out under 8 ms, a
// scroll frame under 4 ms (the whole first frame, paint included, is shown
// beside them).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/my_week_page.h"
#include "ui/stats/stats_time.h"
#include "ui/stats/week_summary.h"
#include "ui/stats/year_recap.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace core = zevo::core;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

constexpr int kWidth = 1280, kHeight = 820;
constexpr std::int64_t kNow = 1773230400000;  // 2026-03-11 12:00 UTC
constexpr std::int64_t kHour = 3600 * 1000;

// The id and title repeat every 60 tracks and the artist every 23: track(61) has id "1" and
// "Artist 15". A long log therefore holds many plays of few tracks, which gives the summaries
// something to group.
core::Track track(int i) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::to_string(i % 60);
  t.title = "Track " + std::to_string(i % 60);
  t.artist = "Artist " + std::to_string(i % 23);
  t.artwork = "http://127.0.0.1:9/art/" + t.id + ".jpg";
  t.duration_sec = 150 + i % 120;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

// Writes the four stored texts the statistics are read from. All dates count back from kNow, so
// the result is the same on each run. The log runs oldest first, from 600 hours before kNow up to
// half an hour before it; the history runs newest first, one entry an hour.
void fill(MemorySettings& s) {
  Json log = Json::array(), history = Json::array();
  for (int i = 0; i < 1200; ++i)
    log.push_back(listenEntry(track(i), kNow - std::int64_t(1200 - i) * kHour / 2));
  for (int i = 0; i < 300; ++i) {
    core::Track t = track(i);
    // Without a new id the history would hold only the 60 ids of track(); this makes all 300
    // distinct.
    t.id = "h" + std::to_string(i);
    history.push_back(listenEntry(t, kNow - i * kHour));
  }
  Json days = Json::object();
  for (int d = 0; d < 15; ++d) days[dayKey(kNow - d * 24 * kHour)] = 1800 + d * 60;
  Json buckets{{"days", days}, {"parts", {3600, 7200, 10800, 14400}}};
  Json tracks = Json::object(), artists = Json::object(), months = Json::object();
  for (int i = 0; i < 60; ++i) {
    const core::Track t = track(i);
    // track() always sets the artwork, so it can be dereferenced here. The play counts fall from
    // 80 to 21, so no two tracks tie.
    tracks[t.key()] = {{"s", t.source},   {"i", t.id},           {"t", t.title}, {"a", t.artist},
                       {"w", *t.artwork}, {"d", t.duration_sec}, {"n", 80 - i}};
  }
  for (int i = 0; i < 40; ++i) artists["Artist " + std::to_string(i)] = 200 - i;
  for (int m = 1; m <= 12; ++m) months[std::to_string(m)] = 100 + m;
  Json yearDays = Json::array();
  for (int d = 0; d < 200; ++d) yearDays.push_back(dayKey(kNow - d * 24 * kHour));
  Json year{{"2026",
             {{"plays", 2400},
              {"sec", 480000},
              {"tracks", tracks},
              {"artists", artists},
              {"days", yearDays},
              {"months", months}}}};
  // The values are stored as text, not as JSON objects, so that againstParse() can parse the very
  // strings the statistics start from.
  s.values[kListenLogKey] = log.dump();
  s.values[kListenHistoryKey] = history.dump();
  s.values[kListenBucketsKey] = buckets.dump();
  s.values[kYearStatsKey] = year.dump();
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes its own copy to sort, so the caller's order stays. For an even count it picks the upper
// middle figure: of 40 it returns v[20], the 21st smallest. The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Stops at the first pass that finds nothing to run; the limit of 50 keeps work that reschedules
// itself from holding the benchmark here.
void drain() {
  for (int i = 0; i < 50 && kit::drain_main_context() > 0; ++i) {
  }
}

template <class T>
T run(kit::Task<T> task) {
  // Drives the task from plain code by draining the main context until its future is ready. The
  // result is then taken straight from the awaiter, without suspending, so the task has to finish
  // within these passes.
  auto f = kit::start(std::move(task));
  for (int i = 0; i < 1000 && !f.ready(); ++i) drain();
  typename kit::Future<T>::Awaiter a = std::move(f).operator co_await();
  return a.await_resume();
}

// The median of `rounds` wall-clock runs of `work`.
template <class F>
double timed(int rounds, F work) {
  std::vector<double> all;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    work();
    all.push_back(ms(Clock::now() - t0));
  }
  return median(all);
}

// The order matters: callers unpack it as work first, parse second.
struct Paired {
  double work, parse;
};

// `work` and a bare parse of the texts under `keys`, round by round in
// turn, so a busy moment of the machine weighs on both alike.
template <class F>
Paired againstParse(const MemorySettings& s, std::vector<const char*> keys, F work) {
  std::vector<double> w, p;
  // Each round times one parse and one run of the work, and the medians are taken over the 40
  // rounds. The keys must name the texts the work reads, or the ratio compares different amounts
  // of input.
  for (int i = 0; i < 40; ++i) {
    p.push_back(timed(1, [&] {
      for (const char* k : keys) {
        // The false argument makes a malformed text come back as a discarded value instead of an
        // exception. The abort below then ends the run, since a parse that stopped early would
        // give a reference that is too short.
        Json j = Json::parse(s.values.at(k), nullptr, false);
        if (j.is_discarded()) std::abort();
      }
    }));
    w.push_back(timed(1, work));
  }
  return {median(w), median(p)};
}

}  // namespace

int main() {
  registerSourceTreeFonts();
  // Set before fill() calls dayKey(), so that local time is UTC and the day boundaries do not
  // depend on the machine's time zone.
  setenv("TZ", "UTC", 1);
  tzset();
  // The statistics' clock is pinned to the instant fill() counts back from; with the real time the
  // stored days would drift out of the current week.
  statsWallClock() = [] { return kNow; };
  MemorySettings settings;
  fill(settings);
  ListenStatsDeps deps;
  // Only addresses are handed over here and below for stats, sources and year, so these locals
  // have to live until the last computation has run.
  deps.settings = &settings;
  deps.trackFromLink = [](core::Track r) -> kit::Task<core::Track> { co_return r; };
  ListenStats stats(deps);
  StatsSources sources;
  sources.stats = &stats;
  sources.trackFromLink = deps.trackFromLink;
  sources.statsSummary = []() -> kit::Task<core::ListenTotals> {
    co_return core::ListenTotals{2400, 133.3, std::nullopt};
  };
  sources.topArtists = [](std::uint32_t) -> kit::Task<std::vector<core::ArtistCount>> {
    co_return std::vector<core::ArtistCount>{{"Artist 1", 120}, {"Artist 2", 90}};
  };
  std::vector<core::Track> favourites;
  // Starting at 100 gives ids 40 to 59, then 0 to 59: 80 favourites with 60 distinct ids, of which
  // 20 occur twice.
  for (int i = 0; i < 80; ++i) favourites.push_back(track(i + 100));
  sources.favoriteTracks = [&]() -> kit::Task<std::vector<core::Track>> { co_return favourites; };
  YearRecapSources year;
  year.base = &sources;
  year.displayName = [] { return std::optional<std::string>("Лиза"); };
  year.playlistsCount = []() -> kit::Task<std::size_t> { co_return 6; };
  year.followedArtistsCount = []() -> kit::Task<std::size_t> { co_return 14; };

  const auto [week, weekParse] =
      againstParse(settings, {kListenLogKey}, [&] { (void)run(computeWeekSummary(sources)); });
  const auto [day, dayParse] =
      againstParse(settings, {kListenBucketsKey}, [&] { (void)run(loadDayStats(stats)); });
  // The recap's reference parses all four texts, so its limit of three times the parse is larger
  // in milliseconds than that of the other two.
  const auto [recap, yearParse] =
      againstParse(settings, {kYearStatsKey, kListenLogKey, kListenBucketsKey, kListenHistoryKey},
                   [&] { (void)run(computeYearRecap(year)); });

  // The week page with the full week known from before.
  const WeekSummary summary = run(computeWeekSummary(sources));
  auto pageDeps = std::make_shared<MyWeekDeps>();
  // Returns the summary computed above, so the page's timings leave out the cost of computing the
  // week.
  pageDeps->computeWeek = [&]() -> kit::Task<WeekSummary> { co_return summary; };
  pageDeps->favoriteTracks = [&]() -> kit::Task<std::vector<core::Track>> { co_return favourites; };
  kit::VirtualClock clock;
  // While this override lives, toolkit time moves only through clock.advance(). The measurements
  // use the steady clock and still see real time.
  kit::ClockOverride use(clock);
  kit::MediaData media;
  media.size = {kWidth, kHeight};
  media.disableAnimations = true;
  std::vector<double> built, first;
  for (int round = 0; round < 30; ++round) {
    // Put back before each round, so that every fresh page starts from the same known week
    // whatever the round before left there.
    lastWeekSummary() = summary;
    kit::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
    kit::CairoContext cr(cairo_create(surface.get()));
    kit::UiRoot root;
    // The surface, the context and the empty root exist by now, so their creation is not timed.
    // Both figures of the round count from this point: the first frame includes the build and
    // layout.
    const auto t0 = Clock::now();
    root.setView(kit::navigator([&](kit::BuildContext&) {
      return kit::mediaScope(media, std::make_shared<MyWeekPage>(nullptr, pageDeps));
    }));
    root.layoutFrame({kWidth, kHeight});
    built.push_back(ms(Clock::now() - t0));
    root.render(cr.get(), {kWidth, kHeight});
    cairo_surface_flush(surface.get());
    first.push_back(ms(Clock::now() - t0));
    // Work the page has queued runs outside the timing, and the view is dropped before the next
    // round builds its own.
    drain();
    root.setView(nullptr);
  }
  std::vector<double> scroll;
  {
    kit::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
    kit::CairoContext cr(cairo_create(surface.get()));
    kit::UiRoot root;
    root.setView(kit::navigator([&](kit::BuildContext&) {
      return kit::mediaScope(media, std::make_shared<MyWeekPage>(nullptr, pageDeps));
    }));
    // Ten untimed frames, 16 ms of virtual time apart, let the page settle so that the scroll
    // figures leave out its first build.
    for (int i = 0; i < 10; ++i) {
      root.render(cr.get(), {kWidth, kHeight});
      drain();
      clock.advance(std::chrono::milliseconds(16));
    }
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    for (int i = 0; i < 200; ++i) {
      // The wheel turns every 50 frames: frames 0 to 49 scroll by 60, frames 50 to 99 by -60, and
      // so on. The page thus keeps moving back and forth instead of resting at its end.
      mouse.scroll({kWidth / 2.0, kHeight * 0.7}, {0, (i / 50) % 2 == 0 ? 60.0 : -60.0});
      clock.advance(std::chrono::milliseconds(16));
      // The wheel event and the clock step come before this, so a scroll figure covers only
      // rendering and flushing.
      const auto t0 = Clock::now();
      root.render(cr.get(), {kWidth, kHeight});
      cairo_surface_flush(surface.get());
      scroll.push_back(ms(Clock::now() - t0));
      drain();
    }
  }
  const double builtMs = median(built), firstMs = median(first), scrollMs = median(scroll);

  std::printf(
      "listening statistics on a full store (log 1,200, history 300, 15 days, 60 tracks)\n");
  auto line = [](const char* what, double t, double parse) {
    std::printf("%s: median %.3f ms, its JSON parse %.3f ms = %.2fx (goal <= 3x)\n", what, t, parse,
                parse > 0 ? t / parse : 0.0);
    // Judged by multiplying, so a parse time of zero needs no special case here, unlike the
    // printed ratio.
    return t <= 3 * parse;
  };
  bool ok = line("computeWeekSummary", week, weekParse);
  // line() stands before && so that its row is printed even when an earlier goal was missed.
  ok = line("loadDayStats", day, dayParse) && ok;
  ok = line("computeYearRecap", recap, yearParse) && ok;
  std::printf("week page, first build and layout: median %.3f ms (goal < 8 ms)\n", builtMs);
  std::printf("week page, first frame with its paint: median %.3f ms\n", firstMs);
  std::printf("week page scroll frame: median %.3f ms (goal < 4 ms)\n", scrollMs);
  ok = ok && builtMs < 8 && scrollMs < 4;
  std::printf("goal: %s\n", ok ? "met" : "NOT met");
  statsWallClock() = {};
  return 0;
}
