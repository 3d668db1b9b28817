#pragma once
// A WaveBuilder over the wave fixture's service, with the wall clock at a
// chosen instant. Main thread only.

#include <ctime>

#include "ui/player/tests/fake_audio_engine.h"
#include "ui/wave/tests/wave_fixture.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui::testing {

// 2026-12-28 12:00 local time.
inline long long noonOf(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&t)) * 1000;
}

class WaveBuilderTest : public WaveTest {
 protected:
  WaveBuilderTest() {
    WaveBuilder::Deps d;
    d.wave = wave_.get();
    d.player = [this] { return player_; };
    d.wallMs = [this] { return now_; };
    builder_.configure(std::move(d));
  }
  std::string mixJson(const std::string& day, int n, const std::string& prefix = "m") {
    Json tracks = Json::array();
    for (int i = 0; i < n; ++i)
      tracks.push_back({{"s", "youtube"},
                        {"i", prefix + std::to_string(i)},
                        {"t", "T"},
                        {"a", "A"},
                        {"d", 120}});
    return Json{{"day", day}, {"tracks", tracks}}.dump();
  }

  // The value of a future that is ready (after the clock moved).
  template <class T>
  T take(kit::Future<T> f) {
    EXPECT_TRUE(f.ready());
    return kit::block_on([](kit::Future<T> fut) -> kit::Task<T> {
      co_return co_await std::move(fut);
    }(std::move(f)));
  }

  long long now_ = noonOf(2026, 12, 28);
  WaveBuilder builder_;
};

// The builder with a real controller on the fake engine as its player.
class WaveStarter : public WaveBuilderTest {
 protected:
  WaveStarter() {
    player_ = &controller_;
    await(controller_.init());
  }
  std::vector<std::string> queueIds() {
    std::vector<std::string> out;
    for (const auto& t : controller_.queue()) out.push_back(t.id);
    return out;
  }
  zevo::ui::test::FakeAudioEngine engine_;
  PlayerServices services_;
  PlayerController controller_{engine_, services_};
};

}  // namespace zevo::ui::testing
