/*
 * Supplies the statistics tests with sample tracks and weeks, a settings wrapper that takes time,
 * and a fixture that runs a ListenStats on a virtual clock. Two times are at work: `now` is the
 * wall clock the statistics read, while `clock_` drives timers and moves as the run helpers step
 * it, so waiting for a task does not change the date. The fixture also fixes the process time zone
 * and puts the previous one back at the end.
 */
#pragma once
// A statistics store over the in-memory settings store, in UTC, at a fixed
// wall-clock time the test moves. DelayedSettings answers each read and
// write one virtual millisecond later, so started operations interleave as
// they do over the core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"
#include "ui/base/settings_store.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/stats_time.h"
#include "ui/stats/week_summary.h"

namespace zevo::ui::testing {

using Json = nlohmann::json;

// 2026-03-11 12:00:00 UTC, a Wednesday.
inline constexpr std::int64_t kNoon = 1773230400000;
inline constexpr std::int64_t kHour = 3600 * 1000;

inline core::Track track(std::string id, std::string artist = "Artist", double duration = 200,
                         std::string source = "soundcloud") {
  core::Track t;
  t.source = std::move(source);
  t.id = id;
  t.title = "Song " + id;
  t.artist = std::move(artist);
  t.duration_sec = duration;
  t.url = "http://127.0.0.1:9/stream/" + id;
  return t;
}

// The week the poster tests draw: 59 plays over five hours, its artist and
// four tracks.
inline WeekSummary posterWeek() {
  WeekSummary s;
  s.today = kNoon - 12 * kHour;
  s.weekStart = s.today - 6 * kDayMs;
  s.hoursByDay = {0.5, 0, 1.2, 0.8, 0, 2.1, 0.4};
  s.playsByDay = {6, 0, 14, 9, 0, 25, 5};
  // The totals are written out and must follow the two arrays above: 0.5 + 1.2 + 0.8 + 2.1 + 0.4 =
  // 5 hours and 6 + 14 + 9 + 25 + 5 = 59 plays.
  s.totalHours = 5;
  s.previousWeekHours = 3.5;
  s.plays = 59;
  s.topArtist = std::make_pair(std::string("Dawn Patrol"), 21);
  core::Track a = track("1", "Dawn Patrol"), b = track("2", "Кино"), c = track("3", "");
  a.title = "Night Drive";
  b.title = "Ночной город";
  c.title = "Signal";
  s.topTracks = {{a, 12}, {b, 10}, {c, 4}, {track("4"), 2}};
  return s;
}

class DelayedSettings final : public SettingsStore {
 public:
  explicit DelayedSettings(SettingsStore& inner) : inner_(inner) {}
  kit::Task<std::optional<std::string>> get(std::string key) override {
    // The key is a by-value parameter, so it lives in the coroutine frame across this suspension.
    co_await pause();
    co_return co_await inner_.get(std::move(key));
  }
  kit::Task<void> set(std::string key, std::string value) override {
    co_await pause();
    co_await inner_.set(std::move(key), std::move(value));
  }

 private:
  static kit::Task<void> pause() {
    kit::Completer<void> done;
    // The callback's copy completes the same future that is awaited below; under the fixture it
    // fires when the virtual clock moves by a millisecond.
    kit::clock().schedule(std::chrono::milliseconds(1), [done]() mutable { done.complete(); });
    co_await done.future();
  }
  SettingsStore& inner_;
};

class StatsFixture : public ::testing::Test {
 protected:
  StatsFixture() : override_(clock_) {
    // Copied into a string at once, since setenv may invalidate the pointer getenv returned.
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    statsWallClock() = [this] { return now; };
    ListenStatsDeps deps;
    deps.settings = &settings;
    deps.requestSync = [this] { ++syncRequests; };
    deps.trackFromLink = [this](core::Track r) -> kit::Task<core::Track> {
      if (refused.contains(r.id)) throw std::runtime_error("not a valid reference");
      r.url = "proxy://" + r.key();
      co_return r;
    };
    stats = std::make_unique<ListenStats>(std::move(deps));
  }
  ~StatsFixture() override {
    // The installed function captures this fixture, so it must not outlive it.
    statsWallClock() = {};
    if (oldTz_) {
      setenv("TZ", oldTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  template <class T>
  T run(kit::Task<T> task) {
    auto f = kit::start(std::move(task));
    // Gives up after 100000 steps, 100 virtual seconds, so a task that never finishes fails the
    // test instead of hanging it.
    for (int i = 0; i < 100000 && !f.ready(); ++i) clock_.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(f.ready());
    typename kit::Future<T>::Awaiter a = std::move(f).operator co_await();
    return a.await_resume();
  }
  // Runs every given operation started at once until all have finished.
  void runTogether(std::vector<kit::Task<void>> tasks) {
    std::vector<kit::Future<void>> all;
    // Starting them all before the clock moves lets their delayed reads and writes interleave.
    for (auto& t : tasks) all.push_back(kit::start(std::move(t)));
    auto done = [&] {
      for (auto& f : all)
        if (!f.ready()) return false;
      return true;
    };
    for (int i = 0; i < 100000 && !done(); ++i) clock_.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(done());
  }

  Json stored(const std::string& key) {
    auto it = settings.values.find(key);
    // A missing key gives null; text that is not JSON gives nlohmann's discarded value, not an
    // exception.
    if (it == settings.values.end()) return Json();
    return Json::parse(it->second, nullptr, false);
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  std::optional<std::string> oldTz_;

 public:
  std::int64_t now = kNoon;
  MemorySettings settings;
  int syncRequests = 0;
  std::set<std::string> refused;
  // Declared last so it is destroyed first, while the settings and counters its callbacks use
  // still exist.
  std::unique_ptr<ListenStats> stats;
};

}  // namespace zevo::ui::testing
