// Presence reporting over a real player controller (on a fake engine) and
// a real service client against the fake service, on a virtual clock: what
// the body carries (the artwork only over https, nothing while paused or
// incognito), when a report goes (a new item, a playing change, every 90 s,
// the window back from the tray) and when none does (signed out; hidden
// and paused).
#include "ui/social/presence.h"

#include <gtest/gtest.h>

#include "tests/support/main_loop.h"
#include "toolkit/async/clock.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

TEST(PresenceTrack, OnlyAPlayingTrackOutsideIncognitoWithItsArtworkOverHttps) {
  core::Track t = test::track("x1");
  t.title = "Песня";
  t.artist = "Кто-то";
  struct Case {
    std::optional<std::string> artwork;
    bool playing, incognito;
    Json expected;
  };
  const Json full{{"source", t.source}, {"id", "x1"}, {"title", "Песня"}, {"artist", "Кто-то"}};
  auto with = [&](Json artwork) {
    Json j = full;
    j["artwork"] = std::move(artwork);
    return j;
  };
  const Case cases[] = {
      {"https://img/a.jpg", true, false, with("https://img/a.jpg")},
      {"http://img/a.jpg", true, false, with(nullptr)},
      {std::nullopt, true, false, with(nullptr)},
      {"https://img/a.jpg", false, false, nullptr},
      {"https://img/a.jpg", true, true, nullptr},
  };
  for (const Case& c : cases) {
    t.artwork = c.artwork;
    EXPECT_EQ(presenceTrack(t, c.playing, c.incognito), c.expected) << c.artwork.value_or("-");
  }
  EXPECT_EQ(presenceTrack(std::nullopt, true, false), nullptr);
}

class PresenceReporting : public testing::ServiceTest {
 protected:
  PresenceReporting() { await(player_.init()); }
  void signIn() { await(client_->setSession("tok-a", Json{{"id", 7}, {"username", "anna"}})); }
  // Runs the task, the virtual clock and the sockets both moving.
  template <class T>
  void await(kit::Task<T> task) {
    auto f = kit::start(std::move(task));
    for (int i = 0; i < 20000 && !f.ready(); ++i) {
      kit::drain_main_context();
      clock_.advance(1ms);
      clock_.settle();
    }
    ASSERT_TRUE(f.ready());
  }
  std::unique_ptr<PresenceReporter> reporter() {
    PresenceReporter::Deps d;
    d.api = client_.get();
    d.player = &player_;
    d.incognito = [this] { return incognito_; };
    d.onScreen = [this] { return !hidden_.value(); };
    d.hiddenToTray = &hidden_;
    auto r = std::make_unique<PresenceReporter>(std::move(d));
    r->start();
    current_ = r.get();
    return r;
  }
  // The bodies posted so far, once the newest reporter's posts under way
  // have been answered (the virtual clock stands still meanwhile, so no
  // time-out of theirs runs out).
  std::vector<Json> reports() {
    EXPECT_TRUE(zevo::test::pump_until([this] { return !current_ || current_->idle(); }, 30000))
        << "a report is still on its way";
    std::vector<Json> out;
    for (const auto& r : fake_.requests())
      if (r.method == "POST" && r.path == "/api/presence") out.push_back(Json::parse(r.body));
    return out;
  }
  void later(kit::Duration d) {
    clock_.advance(d);
    clock_.settle();
  }
  static Json track(const std::string& id) {
    return Json{{"track", presenceTrack(test::track(id), true, false)}};
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  test::FakeAudioEngine engine_;
  test::FakeServices services_;
  PlayerController player_{engine_, services_};
  kit::ValueNotifier<bool> hidden_{false};
  bool incognito_ = false;
  PresenceReporter* current_ = nullptr;  // the newest reporter()
};

TEST_F(PresenceReporting, OnScreenTheTrackWhilePlayingNullWhenPausedAndEveryNinetySeconds) {
  auto r = reporter();
  EXPECT_TRUE(reports().empty());  // signed out: nothing
  signIn();
  r = reporter();
  ASSERT_EQ(reports(), (std::vector<Json>{Json{{"track", nullptr}}}));
  await(player_.playQueue(test::tracks(3), 0));
  await(player_.play());
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().back(), track("t0"));
  const std::size_t playing = reports().size();
  later(kPresencePeriod);
  ASSERT_EQ(reports().size(), playing + 1);
  EXPECT_EQ(reports().back(), track("t0"));
  incognito_ = true;
  later(kPresencePeriod);
  EXPECT_EQ(reports().back(), (Json{{"track", nullptr}}));
  incognito_ = false;
  await(player_.pause());
  EXPECT_EQ(reports().back(), (Json{{"track", nullptr}}));
}

TEST_F(PresenceReporting, InTheTrayOnlyAPlayingPlayerReportsAndComingBackReportsAtOnce) {
  signIn();
  hidden_.set(true);
  auto r = reporter();
  later(kPresencePeriod);
  EXPECT_TRUE(reports().empty());  // hidden and paused
  await(player_.playQueue(test::tracks(3), 0));
  await(player_.play());
  const std::size_t playing = reports().size();
  ASSERT_GE(playing, 1u);
  EXPECT_EQ(reports().back(), track("t0"));
  later(kPresencePeriod);
  EXPECT_EQ(reports().size(), playing + 1);  // minimised and playing: every 90 s
  await(player_.pause());
  const std::size_t paused = reports().size();
  later(kPresencePeriod);
  EXPECT_EQ(reports().size(), paused);  // the last report stays in place
  hidden_.set(false);
  ASSERT_EQ(reports().size(), paused + 1);
  EXPECT_EQ(reports().back(), (Json{{"track", nullptr}}));
}

}  // namespace
}  // namespace zevo::ui
