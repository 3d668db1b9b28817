/*
 * Lets tests drive the player's coroutines step by step without real waiting. A test fills the
 * plain containers of the fake services, starts a task through the fixture, and reads back what
 * the player asked for or reported. The fixture alternates between settling pending work and
 * moving the virtual clock, so timers fire only when a test moves time or waits for a task.
 */
#pragma once
// A private main context, a virtual clock, the fake engine and scripted
// services for the player tests.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "toolkit/async/tests/async_fixture.h"
#include "ui/player/player_controller.h"
#include "ui/player/tests/fake_audio_engine.h"

namespace zevo::ui::test {

class FakeServices : public PlayerServices {
 public:
  std::map<std::string, std::string> settings;
  std::vector<Track> related;
  std::vector<Track> library;
  std::vector<std::string> relatedAsked;
  std::vector<WaveFeedback> feedback;
  std::vector<std::pair<std::string, double>> listens;
  std::vector<std::string> toasts;
  std::map<std::string, double> gains;  // by url
  bool incognitoOn = false;
  // Counts every store, including one that repeats the old value, so a test can tell a redundant
  // write from none.
  int writes = 0;
  std::set<std::string> hiddenArtists;  // keepForWave leaves their tracks out

  kit::Task<std::optional<std::string>> getSetting(std::string key) override {
    auto it = settings.find(key);
    co_return it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  kit::Task<void> setSetting(std::string key, std::string value) override {
    ++writes;
    settings[key] = value;
    co_return;
  }
  kit::Task<std::vector<Track>> relatedTracks(Track t) override {
    relatedAsked.push_back(trackKey(t));
    co_return related;
  }
  kit::Task<std::vector<Track>> keepForWave(std::vector<Track> list) override {
    std::erase_if(list, [this](const Track& t) { return hiddenArtists.count(t.artist) > 0; });
    co_return list;
  }
  kit::Task<std::vector<Track>> importedTracks() override { co_return library; }
  // An id containing "gone" plays the part of a dead link and throws. Otherwise the url is rebuilt
  // from source and id, so `gains` needs that url as its key, not the one track() made.
  kit::Task<Track> trackFromLink(Track r) override {
    if (r.id.find("gone") != std::string::npos) throw std::runtime_error("no such track");
    r.url = "http://127.0.0.1:1/t/" + r.source + "/" + r.id;
    co_return r;
  }
  kit::Task<std::optional<double>> fetchGainDb(std::string url) override {
    auto it = gains.find(url);
    co_return it == gains.end() ? std::nullopt : std::optional<double>(it->second);
  }
  void queueWaveFeedback(WaveFeedback f) override { feedback.push_back(std::move(f)); }
  void recordListen(const Track& t, double s) override { listens.emplace_back(trackKey(t), s); }
  void toast(const std::string& text) override { toasts.push_back(text); }
  bool incognito() const override { return incognitoOn; }
};

inline Track track(const std::string& id, double seconds = 200,
                   const std::string& source = "youtube", const std::string& artist = "Artist") {
  return Track{source, id, "Title " + id, artist, {}, seconds, "/music/" + id + ".mp3"};
}

inline std::vector<Track> tracks(int n, double seconds = 200, const std::string& prefix = "t") {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) out.push_back(track(prefix + std::to_string(i), seconds));
  return out;
}

class PlayerTest : public kit::test::VirtualTimeTest {
 protected:
  // Runs `task` to its end, moving virtual time in 1 ms steps when it waits.
  template <class T>
  T run(kit::Task<T> task) {
    kit::Future<T> f = kit::start(std::move(task));
    // Settles before each step, so a task that needs no waiting leaves the clock alone. The bound
    // allows 100 virtual seconds; a task that needs longer fails the test.
    for (int i = 0; i < 100000 && !f.ready(); ++i) {
      clock_.settle();
      if (!f.ready()) clock_.advance(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(f.ready());
    // Awaiting the future inside a small coroutine fetches the result the same way for every T,
    // including void.
    return kit::block_on([](kit::Future<T> fut) -> kit::Task<T> {
      co_return co_await std::move(fut);
    }(std::move(f)));
  }
  void advance(kit::Duration d) {
    clock_.advance(d);
    clock_.settle();
  }
  void advanceMs(int64_t ms) {
    // In steps, so timers and engine answers interleave as they would.
    for (int64_t t = 0; t < ms; t += 10) advance(std::chrono::milliseconds(10));
  }
};

}  // namespace zevo::ui::test
