// What the controller keeps off the record: placeholder metadata is never
// recorded as a listen, and the native services follow the incognito
// preference they are given for listens, snapshots and outcomes.
#include <gtest/gtest.h>

#include <map>

#include "ui/player/playback_snapshot.h"
#include "ui/player/tests/player_test_support.h"

namespace zevo::ui::test {
namespace {

// The native services with the core's store and recorder replaced; their
// incognito answer is the real one.
class RecordingNativeServices : public NativePlayerServices {
 public:
  using NativePlayerServices::NativePlayerServices;
  std::map<std::string, std::string> settings;
  std::vector<std::string> listens;
  kit::Task<std::optional<std::string>> getSetting(std::string key) override {
    auto it = settings.find(key);
    co_return it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  kit::Task<void> setSetting(std::string key, std::string value) override {
    settings[key] = std::move(value);
    co_return;
  }
  void recordListen(const Track& t, double) override { listens.push_back(t.id); }
  void queueWaveFeedback(WaveFeedback f) override { listens.push_back("outcome " + f.id); }
};

class Wiring : public PlayerTest {
 protected:
  void TearDown() override { installPlayerController(nullptr); }
  FakeAudioEngine engine_;
};

TEST_F(Wiring, PlaceholderMetadataIsCountedButNotRecorded) {
  struct Case {
    const char* title;
    const char* artist;
    bool recorded;
  } cases[] = {
      {"Song", "Band", true},
      {"  ", "Band", false},
      {"Скачанный трек", "Band", false},
      {" DOWNLOADED TRACK ", "Band", false},
      {"Song", " YouTube ", false},
      {"Song", "local", false},
      {"Song", "SoundCloud Artist", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.artist);
    FakeServices services;
    PlayerController controller(engine_, services);
    run(controller.init());
    Track t{"youtube", "x", c.title, c.artist, {}, 40, "/music/x.mp3"};
    engine_.durations["/music/x.mp3"] = 40;
    run(controller.playQueue({t, track("next", 40)}, 0));
    advanceMs(21'000);  // past half of 40 s
    EXPECT_EQ(services.listens.size(), c.recorded ? 1u : 0u);
    run(controller.stop());
  }
}

TEST_F(Wiring, NativeServicesFollowTheIncognitoPreference) {
  for (bool incognito : {false, true}) {
    SCOPED_TRACE(incognito ? "incognito" : "on the record");
    bool preference = incognito;
    RecordingNativeServices services([&preference] { return preference; });
    EXPECT_EQ(services.incognito(), incognito);
    PlayerController controller(engine_, services);
    run(controller.init());
    engine_.durations["/music/a.mp3"] = 40;
    run(controller.playQueue({track("a", 40), track("b", 40)}, 0));
    advanceMs(31'000);  // past the listen threshold and the first snapshot
    run(controller.skipNext());
    advanceMs(20);
    EXPECT_EQ(services.listens.empty(), incognito);
    EXPECT_EQ(services.settings.count(kPlaybackSnapshotKey) == 0, incognito);
    run(controller.stop());
  }
  NativePlayerServices never;
  EXPECT_FALSE(never.incognito());
}

}  // namespace
}  // namespace zevo::ui::test
