// The real zevo_music on an X server and session bus of its own, signed in
// as "boris" against the fake service: its notification poll runs at start
// (the first run only takes the mark) and again on the socket's "notify";
// the top bar's bell opens the notifications page, which lists Анна's
// friend request and marks everything read; "Принять" makes the two
// friends on the service; the search page's strip shows her listening, and
// her tile opens her profile; "Слушать вместе" creates a room. A second
// run shows the desktop side: a friend request and a listen-together
// invitation reach the desktop's notification server within one poll, and
// clicking the invitation joins its room.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_notifications.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_social.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::pump_until;
using Json = nlohmann::json;

// The top bar's bell and the first row's "Принять" in the 1280 × 820 window.
constexpr int kBellX = 848, kBellY = 69, kAcceptX = 820, kAcceptY = 244;
// The sidebar's "Поиск" and the name on the first tile of the friends strip.
constexpr int kSearchX = 83, kSearchY = 155, kFriendNameX = 321, kFriendNameY = 287;
// The sidebar's "Слушать вместе" and the room dialog's "Создать комнату".
constexpr int kTogetherX = 117, kTogetherY = 449, kCreateX = 640, kCreateY = 564;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("social_program");
}

bool tools() {
  return zevo::test::tools_present({"Xvfb", "xdotool"});
}

class SocialProgramTest : public ::testing::Test {
 protected:
  SocialProgramTest() {
    data_.add_user("tok-b", 8, "boris");
    social_.add_user("tok-b", 8, "boris", "Борис");
    social_.add_user("tok-a", 7, "anna", "Анна");
    // A session as a keyring-less desktop keeps it: in the fallback file.
    zevo::test::write_program_session(home_.path(), "tok-b", 8, "boris");
  }

  ::testing::AssertionResult start() {
    if (x_.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    program_ = std::make_unique<zevo::test::ProgramRun>(x_.display(), home_.path());
    if (!program_->up()) return ::testing::AssertionFailure() << "no window or no MPRIS player";
    return ::testing::AssertionSuccess();
  }
  std::size_t polls() const {
    std::size_t n = 0;
    for (const auto& r : service_.requests())
      if (r.path == "/api/notifications") ++n;
    return n;
  }
  bool click(int x, int y) { return program_->clickAt(x, y); }
  zevo::test::Shot grab() { return screen_.grab(program_->window()); }

  zevo::test::FakeService service_;
  zevo::test::FakeUserData data_{service_};
  zevo::test::FakeSocial social_{service_};
  zevo::test::TempDir home_;
  zevo::test::EnvGuard url_{"ZEVO_SERVICE_URL", service_.base_url()};
  zevo::test::PrivateX x_;
  zevo::test::DbusSession bus_;
  zevo::test::Screen screen_{x_.display()};
  std::unique_ptr<zevo::test::ProgramRun> program_;  // last: it ends first
};

TEST_F(SocialProgramTest, TheBellOpensTheNotificationsWhereARequestIsAccepted) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  social_.request(7, 8);
  social_.notify(8, "friend_request", 7);
  ASSERT_TRUE(start());
  // The poll at start: a first run, which asks from 0 and stores the mark.
  ASSERT_TRUE(pump_until([&] { return polls() >= 1; }, 30s)) << "no notification poll";
  ASSERT_TRUE(pump_until([&] { return data_.ws_connections() > 0; }, 30s)) << "no realtime socket";
  const std::size_t before = polls();
  data_.ws_send(8, R"({"type":"notify","kind":"friend_request"})");
  ASSERT_TRUE(pump_until([&] { return polls() > before; }, 20s)) << "\"notify\" ran no poll";
  std::this_thread::sleep_for(1s);
  grab().writePng(shotsDir() / "01_shell.png");

  ASSERT_TRUE(click(kBellX, kBellY));
  ASSERT_TRUE(pump_until(
      [&] { return !service_.requests_to("POST", "/api/notifications/read").empty(); }, 20s))
      << "the notifications page did not load";
  EXPECT_EQ(social_.seen_id(8), 1);
  std::this_thread::sleep_for(1500ms);  // the rows enter
  const zevo::test::Shot page = grab();
  page.writePng(shotsDir() / "02_notifications.png");

  ASSERT_TRUE(click(kAcceptX, kAcceptY));
  ASSERT_TRUE(pump_until([&] { return social_.friends(7, 8); }, 20s))
      << "the request was not accepted";
  std::this_thread::sleep_for(800ms);
  grab().writePng(shotsDir() / "03_accepted.png");

  // The search page's strip of friends: Анна listening, read from the
  // service's friends answer, her tile's name opens her profile.
  social_.set_online(
      7, true,
      Json{{"kind", "listening"},
           {"track",
            {{"source", "youtube"}, {"id", "x1"}, {"title", "Песня Анны"}, {"artist", "Кто-то"}}}});
  const std::size_t friendReads = service_.requests_to("GET", "/api/friends").size();
  ASSERT_TRUE(click(kSearchX, kSearchY));
  ASSERT_TRUE(pump_until(
      [&] { return service_.requests_to("GET", "/api/friends").size() > friendReads; }, 20s))
      << "the search page did not ask for the friends";
  std::this_thread::sleep_for(1500ms);
  grab().writePng(shotsDir() / "04_search_friends.png");
  const std::size_t profileReads = service_.requests_to("GET", "/api/u/anna").size();
  ASSERT_TRUE(click(kFriendNameX, kFriendNameY));
  ASSERT_TRUE(pump_until(
      [&] { return service_.requests_to("GET", "/api/u/anna").size() > profileReads; }, 20s))
      << "the friend's tile did not open her profile";

  // "Слушать вместе" in the sidebar: the room dialog's landing creates a room.
  ASSERT_TRUE(click(kTogetherX, kTogetherY));
  std::this_thread::sleep_for(1500ms);
  grab().writePng(shotsDir() / "05_landing.png");
  ASSERT_TRUE(click(kCreateX, kCreateY));
  ASSERT_TRUE(pump_until([&] { return !social_.room_codes().empty(); }, 20s))
      << "no room was created";
  EXPECT_EQ(social_.room(social_.room_codes()[0])->host, 8);
  std::this_thread::sleep_for(1500ms);
  grab().writePng(shotsDir() / "06_room.png");
}

TEST_F(SocialProgramTest, ARequestAndAnInvitationReachTheDesktopAndTheInvitationJoinsItsRoom) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::FakeNotifications desktop(bus_.address());
  ASSERT_TRUE(start());
  ASSERT_TRUE(pump_until([&] { return polls() >= 1; }, 30s)) << "no notification poll";
  ASSERT_TRUE(pump_until([&] { return data_.ws_connections() > 0; }, 30s)) << "no realtime socket";
  // The first poll's answer is the baseline a first run never shows: Анна's
  // request comes once it is surely in, not while it is still on its way.
  std::this_thread::sleep_for(2s);

  // Анна asks to be friends: within one poll the desktop shows it.
  social_.request(7, 8);
  social_.notify(8, "friend_request", 7);
  data_.ws_send(8, R"({"type":"notify","kind":"friend_request"})");
  ASSERT_TRUE(pump_until(
      [&] { return desktop.find("Анна хочет добавить тебя в друзья").has_value(); }, 20s))
      << "the friend request reached no desktop notification";
  EXPECT_EQ(desktop.find("Анна хочет добавить тебя в друзья")->body,
            "Открой профиль, чтобы принять");

  // Анна's room and her invitation; clicking it joins the room.
  const std::string code = social_.create_room(7, Json::array(), 0, false);
  social_.notify(8, "listen_invite", 7, code);
  data_.ws_send(8, R"({"type":"notify","kind":"listen_invite"})");
  ASSERT_TRUE(
      pump_until([&] { return desktop.find("Анна зовёт слушать вместе").has_value(); }, 20s))
      << "the invitation reached no desktop notification";
  const auto invite = desktop.find("Анна зовёт слушать вместе");
  EXPECT_EQ(invite->body, "Нажми, чтобы присоединиться");
  desktop.click(invite->id);
  ASSERT_TRUE(pump_until(
      [&] {
        auto r = social_.room(code);
        return r && std::find(r->members.begin(), r->members.end(), 8) != r->members.end();
      },
      20s))
      << "clicking the invitation did not join its room";
  grab().writePng(shotsDir() / "07_joined_from_notification.png");
}

}  // namespace
}  // namespace zevo::ui
