/*
 * Runs a real WaveService in memory: requests go to the fake service, and the core's calls are
 * answered from the fields of MemoryCore, which a test may change at any moment. Two clocks are
 * involved: pump() dispatches pending work under a real-time limit without moving virtual time,
 * while advance() moves virtual time in small steps. A test usually sets the fields, starts a
 * call, then pumps or advances until its future is ready. The service keeps pointers into the
 * fixture, so it is destroyed before the rest.
 */
#pragma once
// A WaveService over an ApiClient on the fake service and a native core
// played from memory, on the virtual clock. Main thread only.

#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/support/fake_service.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui::testing {

using zevo::test::Reply;

inline Track waveTrack(const std::string& id, const std::string& artist = "Artist",
                       const std::string& source = "youtube") {
  return Track{source, id, "Title " + id, artist, std::nullopt, 200, "http://127.0.0.1:1/" + id};
}

// The core's part: settings in a map, "nope" lines, make_wave and related
// lists, favourites; every call is logged.
struct MemoryCore {
  std::map<std::string, std::string> settings;
  std::set<std::string> failingKeys;
  // One "source:id" per line; syncExport returns this text for whatever kind is asked.
  std::string nope;
  std::vector<Track> wave;
  bool waveFails = false;
  std::map<std::string, std::vector<Track>> related;  // by "source:id"
  std::set<std::string> silent;                       // seeds that never answer
  std::vector<Track> favourites;
  int favouriteReads = 0;
  // What a page holds of the favourites (heldFavourites), when set.
  std::optional<std::vector<Track>> held;
  std::vector<std::string> calls;

  // The closures hold `this` and read the fields when called, so later changes take effect at
  // once, but the MemoryCore must stay in place for as long as the returned WaveCore is used.
  WaveCore core() {
    WaveCore c;
    c.getSetting = [this](std::string k) -> kit::Task<std::optional<std::string>> {
      if (failingKeys.count(k)) throw std::runtime_error("store");
      auto it = settings.find(k);
      co_return it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    c.setSetting = [this](std::string k, std::string v) -> kit::Task<void> {
      // Logged before the failure check, so a write that throws still appears in `calls`.
      calls.push_back("set " + k);
      if (failingKeys.count(k)) throw std::runtime_error("store");
      settings[k] = v;
      co_return;
    };
    c.syncExport = [this](std::string kind) -> kit::Task<std::string> {
      calls.push_back("export " + kind);
      co_return nope;
    };
    c.makeWave = [this]() -> kit::Task<std::vector<Track>> {
      calls.push_back("make_wave");
      if (waveFails) throw std::runtime_error("no wave");
      co_return wave;
    };
    c.relatedTracks = [this](std::string s, std::string id) -> kit::Task<std::vector<Track>> {
      calls.push_back("related " + s + ":" + id);
      if (silent.count(s + ":" + id)) {
        // The hour is virtual: a silent seed costs no real time and stays pending unless a test
        // advances that far.
        co_await kit::delay(std::chrono::hours(1));
      }
      // An unknown seed gets an empty list, not an error.
      co_return related[s + ":" + id];
    };
    c.favoriteTracks = [this]() -> kit::Task<std::vector<Track>> {
      ++favouriteReads;
      co_return favourites;
    };
    c.heldFavourites = [this] { return held ? SharedTrackList(*held) : SharedTrackList(); };
    // An id containing "bad" stands for a link the core rejects. The duration is 0, so any other
    // value seen in a result was filled in by the caller.
    c.trackFromLink = [](std::string s, std::string id, std::string title, std::string artist,
                         std::optional<std::string> art) -> kit::Task<Track> {
      if (id.find("bad") != std::string::npos) throw std::runtime_error("bad track link");
      co_return Track{s, id, title, artist, art, 0, "http://127.0.0.1:1/" + id};
    };
    return c;
  }
};

class WaveTest : public ServiceTest {
 protected:
  WaveTest() {
    WaveService::Deps d;
    d.api = client_.get();
    d.core = core_.core();
    // Read at call time, so a derived fixture can set player_ after this constructor has run.
    d.player = [this] { return player_; };
    d.dropBannedArtists = [this](const std::vector<WaveBan>& b) { dropped_.push_back(b); };
    wave_ = std::make_unique<WaveService>(std::move(d));
  }
  ~WaveTest() override {
    // Lets work still queued run while the service exists, before it is destroyed.
    pump([] { return false; }, 20);
    wave_.reset();
  }

  void signIn() {
    fake_.require_token("tok");
    await(client_->setSession("tok", Json{{"id", 7}}));
  }

  // Dispatches posted work and network answers until `done` or the limit.
  bool pump(const std::function<bool()>& done, int ms = 5000) {
    // The limit uses real time because the virtual clock stands still here. `done` is checked
    // before the deadline, so a condition that already holds succeeds even with a limit of 0.
    const gint64 deadline = g_get_monotonic_time() + gint64{ms} * 1000;
    while (!done()) {
      if (g_get_monotonic_time() >= deadline) return false;
      clock_.settle();
      // The iteration does not block; the short sleep keeps an idle wait from spinning.
      if (!g_main_context_iteration(kit::main_context(), FALSE)) g_usleep(500);
    }
    return true;
  }
  // Moves virtual time in 10 ms steps, answering the network in between.
  void advance(kit::Duration by) {
    const auto step = std::chrono::milliseconds(10);
    for (kit::Duration done{0}; done < by; done += step) {
      // The last step is cut to what remains: 25 ms runs as 10, 10 and 5. Draining the main
      // context after each step lets the work one timer starts set its own timers before time
      // moves on.
      clock_.advance(std::min<kit::Duration>(step, by - done));
      while (g_main_context_iteration(kit::main_context(), FALSE)) {
      }
    }
  }
  template <class T>
  T await(kit::Task<T> t) {
    kit::Future<T> f = kit::start(std::move(t));
    EXPECT_TRUE(pump([&] { return f.ready(); }));
    return kit::block_on([](kit::Future<T> fut) -> kit::Task<T> {
      co_return co_await std::move(fut);
    }(std::move(f)));
  }
  void await(kit::Task<void> t) {
    kit::Future<void> f = kit::start(std::move(t));
    EXPECT_TRUE(pump([&] { return f.ready(); }));
    kit::block_on(
        [](kit::Future<void> fut) -> kit::Task<void> { co_await std::move(fut); }(std::move(f)));
  }
  // Parsing is told not to throw, so a malformed body gives a discarded value and the test fails
  // on its own checks.
  std::vector<Json> bodies(const std::string& path) {
    std::vector<Json> out;
    for (const auto& r : fake_.requests_to("POST", path))
      out.push_back(Json::parse(r.body, nullptr, false));
    return out;
  }
  // Returns the bare array; callers wrap it in an object under "tracks".
  static std::string tracksJson(const std::vector<std::string>& ids,
                                const std::string& artist = "Band") {
    Json list = Json::array();
    for (const auto& id : ids)
      list.push_back({{"source", "youtube"},
                      {"id", id},
                      {"title", "T " + id},
                      {"artist", artist},
                      {"artwork", nullptr},
                      {"duration_sec", 180}});
    return list.dump();
  }

  // Members are destroyed in reverse order, so the clock and the core stay declared above the
  // service that uses them.
  kit::VirtualClock clock_;
  kit::ClockOverride use_{clock_};
  MemoryCore core_;
  PlayerController* player_ = nullptr;
  std::vector<std::vector<WaveBan>> dropped_;
  std::unique_ptr<WaveService> wave_;
};

}  // namespace zevo::ui::testing
