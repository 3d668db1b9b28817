/*
 * Runs the lyrics fetch and timing code against data in memory, with time that moves only when a
 * test advances it. LyricsTest installs callbacks that point back into its scripted core, so a
 * test can change answers between calls and then check the recorded lookups, reads and writes. The
 * await helpers start a task and advance the clock until it finishes, and fetch goes through them.
 * Teardown lets pending work end before the callbacks are removed.
 */
#pragma once
// A lyrics test bench on the virtual clock: a scripted core (engine
// answers, imported tracks, files and settings in memory) installed as the
// chain's seam, every cache emptied before and after.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/lyrics/lyrics_timing.h"

namespace zevo::ui::testing {

// The callbacks from core() keep a pointer to this object, so it must stay in place and outlive
// their use.
struct ScriptedLyricsCore {
  std::map<std::string, core::Lyrics> engine;  // by title
  int lookups = 0;
  bool lookupHangs = false;
  std::vector<core::Track> imported;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> settings;
  std::vector<std::string> settingWrites;
  // Paths are noted before the file is looked up, so an empty list proves that no read was tried.
  std::vector<std::string> reads;

  LyricsCore core() {
    LyricsCore c;
    c.lookup = [this](std::string title, std::string,
                      double) -> kit::Task<std::optional<core::Lyrics>> {
      ++lookups;
      // These 5 s fit within the 10 s that await allows.
      if (lookupHangs) co_await kit::delay(std::chrono::seconds(5));
      auto it = engine.find(title);
      if (it == engine.end()) co_return std::nullopt;
      co_return it->second;
    };
    c.importedTracks = [this]() -> kit::Task<std::vector<core::Track>> { co_return imported; };
    c.readFile = [this](std::string path,
                        std::size_t max) -> kit::Task<std::optional<std::string>> {
      reads.push_back(path);
      auto it = files.find(path);
      if (it == files.end() || it->second.size() > max) co_return std::nullopt;
      co_return it->second;
    };
    c.getSetting = [this](std::string key) -> kit::Task<std::optional<std::string>> {
      auto it = settings.find(key);
      if (it == settings.end()) co_return std::nullopt;
      co_return it->second;
    };
    c.setSetting = [this](std::string key, std::string value) -> kit::Task<void> {
      // Logged first, because the next line moves the value away.
      settingWrites.push_back(key + "=" + value);
      settings[key] = std::move(value);
      co_return;
    };
    return c;
  }
};

class LyricsTest : public ::testing::Test {
 protected:
  LyricsTest() {
    resetLyricsCaches();
    resetLyricsTimingForTest();
    configureLyrics(core_.core());
  }
  ~LyricsTest() override {
    // Pending work may still call into core_, so it finishes while core_ exists.
    clock_.settle();
    resetLyricsCaches();
    resetLyricsTimingForTest();
    configureLyrics({});
  }

  template <class T>
  T await(kit::Task<T> t) {
    kit::Future<T> f = kit::start(std::move(t));
    // At most 1000 steps of 10 ms, so a task that never finishes fails the test instead of looping
    // forever.
    for (int i = 0; i < 1000 && !f.ready(); ++i) clock_.advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(f.ready());
    return kit::block_on([](kit::Future<T> fut) -> kit::Task<T> {
      co_return co_await std::move(fut);
    }(std::move(f)));
  }
  void await(kit::Task<void> t) {
    kit::Future<void> f = kit::start(std::move(t));
    for (int i = 0; i < 1000 && !f.ready(); ++i) clock_.advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(f.ready());
  }
  OptLyrics fetch(const core::Track& t, int variant = 0, bool refresh = false) {
    return await([](kit::Future<OptLyrics> f) -> kit::Task<OptLyrics> {
      co_return co_await std::move(f);
    }(fetchLyrics(t, variant, refresh)));
  }

  static core::Track song(std::string title, double duration = 200) {
    return core::Track{"youtube", "id-" + title, title, "Artist", std::nullopt, duration, ""};
  }
  static core::Lyrics syncedLyrics(std::vector<core::LrcLine> lines) {
    std::string plain;
    // Built before the lines are moved into the result.
    for (const auto& l : lines) plain += l.text + "\n";
    return core::Lyrics{plain, std::move(lines), false};
  }

  kit::VirtualClock clock_;
  // Declared after clock_, so the override is removed before the clock it refers to is destroyed.
  kit::ClockOverride use_{clock_};
  ScriptedLyricsCore core_;
};

}  // namespace zevo::ui::testing
