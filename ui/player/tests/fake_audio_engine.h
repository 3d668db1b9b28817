#pragma once
// A scripted engine for the player tests: two decks whose positions move
// with the virtual clock, load answers after `loadDelay`, and a call log.

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/async/timer.h"
#include "ui/player/audio_engine.h"

namespace zevo::ui::test {

class FakeAudioEngine : public AudioEngine {
 public:
  struct Deck {
    std::string location;
    double duration = 0;
    double base = 0;  // position when the clock was last read
    kit::Duration since{0};
    bool playing = false;
    bool ended = false;
    bool buffering = false;
    double volume = 1, speed = 1;
    double eq[3] = {0, 0, 0};
    std::optional<std::string> error;
  };

  // Durations by location; unknown locations load with 200 s, locations
  // containing "bad" fail.
  std::map<std::string, double> durations;
  kit::Duration loadDelay{0};
  // As the core does: a load empties the deck until its file is in (a play
  // meanwhile fails with "no track loaded"), and a newer load or a stop of
  // the deck makes an older load fail with "load superseded".
  bool likeTheCore = false;
  kit::Duration eqDelay{0};
  std::vector<std::string> calls;
  Deck decks[2];

  double position(int h) {
    advance(h);
    return decks[h].base;
  }

  kit::Task<double> load(int h, std::string location, double startSec) override {
    calls.push_back(fmt::format("load {} {} {:.1f}", h, location, startSec));
    const uint64_t mine = ++loads_[h];
    if (likeTheCore) {
      advance(h);
      decks[h].playing = false;
      decks[h].location.clear();
      decks[h].buffering = true;
    }
    if (loadDelay.count() > 0) co_await kit::delay(loadDelay);
    if (likeTheCore && mine != loads_[h]) throw std::runtime_error("load superseded");
    if (likeTheCore) decks[h].buffering = false;
    if (location.find("bad") != std::string::npos)
      throw std::runtime_error("cannot open " + location);
    Deck& d = decks[h];
    d.location = location;
    d.duration = durations.count(location) ? durations[location] : 200.0;
    d.base = startSec;
    d.since = kit::clock().now();
    d.playing = false;
    d.ended = false;
    co_return d.duration;
  }
  kit::Task<void> play(int h) override {
    calls.push_back(fmt::format("play {}", h));
    if (likeTheCore && decks[h].location.empty()) throw std::runtime_error("no track loaded");
    advance(h);
    decks[h].playing = !decks[h].location.empty();
    co_return;
  }
  kit::Task<void> pause(int h) override {
    calls.push_back(fmt::format("pause {}", h));
    advance(h);
    decks[h].playing = false;
    co_return;
  }
  kit::Task<void> seek(int h, double s) override {
    calls.push_back(fmt::format("seek {} {:.1f}", h, s));
    advance(h);
    decks[h].base = std::min(s, decks[h].duration);
    decks[h].ended = false;
    co_return;
  }
  kit::Task<void> stop(int h) override {
    calls.push_back(fmt::format("stop {}", h));
    ++loads_[h];
    decks[h] = Deck{};
    co_return;
  }
  kit::Task<void> setVolume(int h, double v) override {
    calls.push_back(fmt::format("volume {} {:.4f}", h, v));
    decks[h].volume = v;
    co_return;
  }
  kit::Task<void> setSpeed(int h, double s) override {
    calls.push_back(fmt::format("speed {} {:.2f}", h, s));
    advance(h);
    decks[h].speed = s;
    co_return;
  }
  kit::Task<void> setEq(int h, double l, double m, double hi) override {
    calls.push_back(fmt::format("eq {} {:.1f} {:.1f} {:.1f}", h, l, m, hi));
    if (eqDelay.count() > 0) co_await kit::delay(eqDelay);
    decks[h].eq[0] = l;
    decks[h].eq[1] = m;
    decks[h].eq[2] = hi;
    co_return;
  }
  kit::Task<EngineStatus> poll(int h) override {
    advance(h);
    const Deck& d = decks[h];
    co_return EngineStatus{d.playing, d.ended, d.buffering, d.base, d.duration, d.error};
  }

  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }

 private:
  uint64_t loads_[2] = {0, 0};  // loads and stops per deck
  void advance(int h) {
    Deck& d = decks[h];
    const auto t = kit::clock().now();
    if (d.playing) {
      d.base += std::chrono::duration<double>(t - d.since).count() * d.speed;
      if (d.base >= d.duration) {
        d.base = d.duration;
        d.playing = false;
        d.ended = true;
      }
    }
    d.since = t;
  }
};

}  // namespace zevo::ui::test
