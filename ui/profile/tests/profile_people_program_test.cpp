// The real zevo_music on an X server and session bus of its own against
// the fake service. Signed in as "anna", whose own profile lists her friend
// Вера: a person picked in the friends dialog opened from that profile's
// counter, or in the settings' "Друзья и заявки", opens in the shell's own
// user tab, the dialog gone (the shell's sidebar stays as it was). A link to
// Вера's profile opened with nobody signed in (no shell) pushes her page of
// its own, whose friends counter opens the people sheet with Вера's friend
// Лев, and his row pushes his page over hers in turn. A last run keeps the
// own profile open while a playlist is made from it: the page shows the new
// playlist and publishes the profile with it, without leaving the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_profiles.h"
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
using Json = nlohmann::json;

// The sidebar's "Профиль" and "Настройки" in the 1280 × 820 window, and
// the box of its "Главная" and "Поиск", which no profile tab lights.
constexpr int kProfileX = 100, kProfileY = 239;
constexpr int kSettingsX = 100, kSettingsY = 281;
constexpr int kShellRowsX = 16, kShellRowsY = 95, kShellRowsW = 220, kShellRowsH = 85;
// The own page's "1 друг" counter.
constexpr int kFriendsChipX = 420, kFriendsChipY = 212;
// Вера's row in the friends dialog.
constexpr int kVeraRowX = 600, kVeraRowY = 308;
// The settings page's privacy tab, its row "Друзья и заявки", and Вера's
// row under "Друзья" in that dialog.
constexpr int kPrivacyTabX = 709, kPrivacyTabY = 207;
constexpr int kFriendRequestsX = 600, kFriendRequestsY = 474;
constexpr int kRequestsVeraX = 560, kRequestsVeraY = 481;
// The pushed page's "1 друг" counter.
constexpr int kPushedFriendsX = 529, kPushedFriendsY = 265;
// Лев's row in that sheet.
constexpr int kLevRowX = 640, kLevRowY = 390;
// The "+" of the own page's "Плейлисты" once wheeled down twelve steps,
// and the page area of the shell.
constexpr int kNewPlaylistX = 862, kNewPlaylistY = 516;
constexpr int kPageX = 260, kPageY = 100, kPageW = 650, kPageH = 620;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::poll_until(done, limit);
}

// Two pictures of one box alike but for specks (falling snow): a dialog's
// barrier or a page over the box moves its dark ground by more than 4 in
// nearly every pixel, snowflakes touch under one in a hundred.
bool alike(const zevo::test::Shot& a, const zevo::test::Shot& b) {
  if (a.empty() || a.width != b.width || a.height != b.height) return false;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const std::uint32_t x = a.rgb[i], y = b.rgb[i];
    for (int shift : {0, 8, 16})
      if (std::abs(int((x >> shift) & 0xff) - int((y >> shift) & 0xff)) > 4) {
        ++differing;
        break;
      }
  }
  return differing * 10 <= a.rgb.size();
}

class ProfilePeopleProgramTest : public ::testing::Test {
 protected:
  ProfilePeopleProgramTest() {
    data_.add_user("tok-a", 7, "anna");
    social_.add_user("tok-a", 7, "anna", "Анна");
    social_.add_user("tok-v", 9, "vera", "Вера");
    social_.add_user("tok-l", 12, "lev", "Лев");
    social_.befriend(7, 9);
    social_.befriend(9, 12);
    profiles_.set_publisher_lookup([](const std::string& token) {
      return token == "tok-a" ? std::pair<std::string, long long>("anna", 7)
                              : std::pair<std::string, long long>("", 0);
    });
    profiles_.add_profile("vera", R"({"id":9,"name":"Вера","username":"vera",
      "bio":"Джаз и пост-рок","friends_count":1,"followers_count":0,"following_count":0,
      "friends":[{"id":12,"name":"Лев","username":"lev"}],
      "stats":{"hours":3,"plays":21,"top_artists":[{"name":"Mono","plays":5}]},
      "friend_state":"friends"})");
    profiles_.add_profile("lev",
                          R"({"id":12,"name":"Лев","username":"lev","friend_state":"none"})");
  }

  // Signed in as "anna" unless `signedIn` is false; `args` go to the start.
  ::testing::AssertionResult start(bool signedIn = true, std::vector<std::string> args = {}) {
    if (x_.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    if (signedIn) zevo::test::write_program_session(home_.path(), "tok-a", 7, "anna");
    program_ = std::make_unique<zevo::test::ProgramRun>(
        x_.display(), home_.path(), zevo::test::ProgramRun::Options{.args = std::move(args)});
    if (!program_->up()) return ::testing::AssertionFailure() << "no window or no MPRIS player";
    window_ = program_->window();
    return ::testing::AssertionSuccess();
  }
  zevo::test::Shot grab(int x = 0, int y = 0, int w = 0, int h = 0) {
    return screen_.grab(window_, x, y, w, h);
  }
  zevo::test::Shot settled() { return zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s); }
  // The sidebar's "Профиль", repeated until the own page asks for its copy
  // (the shell may still be coming up).
  ::testing::AssertionResult openOwnProfile() {
    for (int attempt = 0; attempt < 6; ++attempt) {
      if (!program_->clickAt(kProfileX, kProfileY))
        return ::testing::AssertionFailure() << "no click";
      if (waitFor([&] { return !service_.requests_to("GET", "/api/u/anna").empty(); }, 5s)) break;
    }
    if (service_.requests_to("GET", "/api/u/anna").empty())
      return ::testing::AssertionFailure() << "the own page did not ask for its copy";
    if (!waitFor([&] { return profiles_.publications() >= 1; }, 20s))
      return ::testing::AssertionFailure() << "the own page was not published";
    if (settled().empty()) return ::testing::AssertionFailure() << "the page never held still";
    return ::testing::AssertionSuccess();
  }
  // Once the profile of `handle` was asked for again and the window held
  // still: the shell's sidebar rows as they were in `rows` (the profile is
  // in the shell's tab, no dialog's barrier over it).
  ::testing::AssertionResult opensInTheShell(const std::string& handle, std::size_t asked,
                                             const zevo::test::Shot& rows) {
    if (!waitFor([&] { return service_.requests_to("GET", "/api/u/" + handle).size() > asked; },
                 20s))
      return ::testing::AssertionFailure() << "the profile of " << handle << " was not asked for";
    if (settled().empty()) return ::testing::AssertionFailure() << "the window never held still";
    if (!alike(grab(kShellRowsX, kShellRowsY, kShellRowsW, kShellRowsH), rows))
      return ::testing::AssertionFailure() << "the shell's sidebar is covered or dimmed";
    return ::testing::AssertionSuccess();
  }
  std::string log() { return program_ ? program_->log() : std::string(); }
  fs::path shots() { return zevo::test::test_shots_dir("profile_people_program"); }

  zevo::test::FakeService service_;
  zevo::test::FakeUserData data_{service_};
  zevo::test::FakeProfiles profiles_{service_};
  zevo::test::FakeSocial social_{service_};
  zevo::test::TempDir home_;
  zevo::test::EnvGuard url_{"ZEVO_SERVICE_URL", service_.base_url()};
  zevo::test::PrivateX x_;
  zevo::test::DbusSession bus_;
  zevo::test::Screen screen_{x_.display()};
  std::unique_ptr<zevo::test::ProgramRun> program_;  // last: it ends first
  unsigned long window_ = 0;
};

TEST_F(ProfilePeopleProgramTest, APersonPickedInEitherFriendsDialogOpensInTheShellsUserTab) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  ASSERT_TRUE(openOwnProfile()) << log();
  settled().writePng(shots() / "10_own_profile.png");
  const zevo::test::Shot rows = grab(kShellRowsX, kShellRowsY, kShellRowsW, kShellRowsH);
  ASSERT_FALSE(program_->clickUntilChanged(kFriendsChipX, kFriendsChipY, 360, 90, 560, 640).empty())
      << "the friends dialog did not open\n"
      << log();
  settled().writePng(shots() / "20_friends_dialog.png");

  // Вера's row: the dialog closes and her profile shows in the shell.
  std::size_t asked = service_.requests_to("GET", "/api/u/vera").size();
  ASSERT_TRUE(program_->clickAt(kVeraRowX, kVeraRowY));
  ASSERT_TRUE(opensInTheShell("vera", asked, rows)) << log();
  settled().writePng(shots() / "30_vera_in_the_shell.png");

  // "Настройки", the privacy tab, "Друзья и заявки": Вера under "Друзья".
  ASSERT_FALSE(program_->clickUntilChanged(kSettingsX, kSettingsY, 252, 100, 672, 620).empty())
      << "the settings page did not open\n"
      << log();
  ASSERT_FALSE(program_->clickUntilChanged(kPrivacyTabX, kPrivacyTabY, 252, 230, 672, 500).empty())
      << "the privacy tab did not open\n"
      << log();
  settled().writePng(shots() / "40_privacy_tab.png");
  const std::size_t lists = service_.requests_to("GET", "/api/friends").size();
  ASSERT_TRUE(program_->clickAt(kFriendRequestsX, kFriendRequestsY));
  ASSERT_TRUE(
      waitFor([&] { return service_.requests_to("GET", "/api/friends").size() > lists; }, 20s))
      << "\"Друзья и заявки\" did not open\n"
      << log();
  settled().writePng(shots() / "50_friend_requests.png");
  asked = service_.requests_to("GET", "/api/u/vera").size();
  ASSERT_TRUE(program_->clickAt(kRequestsVeraX, kRequestsVeraY));
  ASSERT_TRUE(opensInTheShell("vera", asked, rows)) << log();
  settled().writePng(shots() / "60_vera_in_the_shell_again.png");
}

TEST_F(ProfilePeopleProgramTest, APushedPagesPeopleSheetPushesThePersonsPageOverIt) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start(false, {"redadarur://u/vera"}));
  ASSERT_TRUE(waitFor([&] { return !service_.requests_to("GET", "/api/u/vera").empty(); }, 30s))
      << "the link did not open Вера's profile\n"
      << log();
  ASSERT_FALSE(settled().empty());
  settled().writePng(shots() / "70_pushed_page.png");

  // Her "1 друг" opens the people sheet "Друзья" over her page.
  ASSERT_FALSE(
      program_->clickUntilChanged(kPushedFriendsX, kPushedFriendsY, 0, 420, 1280, 380).empty())
      << "the people sheet did not open\n"
      << log();
  settled().writePng(shots() / "80_people_sheet.png");

  // Лев's row in the sheet pushes his page over hers.
  const zevo::test::Shot before = grab();
  ASSERT_TRUE(program_->clickAt(kLevRowX, kLevRowY));
  ASSERT_TRUE(waitFor([&] { return !service_.requests_to("GET", "/api/u/lev").empty(); }, 20s))
      << "Лев's profile was not asked for\n"
      << log();
  ASSERT_FALSE(zevo::test::changed_shot(screen_, window_, 0, 0, 0, 0, before, 20s).empty())
      << "nothing came over the sheet\n"
      << log();
  settled().writePng(shots() / "90_second_pushed_page.png");
}

// The mean colour of a box of a shot.
std::array<double, 3> meanColour(const zevo::test::Shot& shot, int x0, int y0, int x1, int y1) {
  std::array<double, 3> sum{0, 0, 0};
  int n = 0;
  for (int y = y0; y < std::min(y1, shot.height); ++y)
    for (int x = x0; x < std::min(x1, shot.width); ++x, ++n)
      for (int i = 0; i < 3; ++i) sum[std::size_t(i)] += (shot.at(x, y) >> (16 - 8 * i)) & 0xFF;
  for (double& v : sum) v /= std::max(1, n);
  return sum;
}

// A profile of `handle` in a green theme whose next two answers come 8 s
// late, past the page's wait.
void answerLate(zevo::test::FakeProfiles& profiles, const std::string& handle, int id,
                const std::string& name) {
  const std::string body = Json{
      {"id", id},
      {"name", name},
      {"username", handle},
      {"friends_count", 1},
      {"followers_count", 0},
      {"following_count", 0},
      {"theme", {{"mode", "color"}, {"color", "#18E05A"}, {"accent", "#18E05A"}}},
      {"friend_state",
       "friends"}}.dump();
  profiles.add_profile(handle, body);
  std::vector<zevo::test::Reply> late;
  for (int i = 0; i < 2; ++i)
    late.push_back(std::move(zevo::test::Reply::json(body).with_delay(8s)));
  profiles.queue("GET", "/api/u/" + handle, std::move(late));
}

// Once the profile of `handle` was asked for: the page ends with the late
// answer (its theme's colour over the box x0..x1, y0..y1 of the page's empty
// part), not with what it painted first for good.
::testing::AssertionResult endsWithTheLateAnswer(zevo::test::Screen& screen, unsigned long window,
                                                 const fs::path& named, int x0, int y0, int x1,
                                                 int y1) {
  const auto asking = std::chrono::steady_clock::now();
  const zevo::test::Shot first = zevo::test::settled_shot(screen, window, 0, 0, 0, 0, 30s);
  first.writePng(named.string() + "_before.png");
  const auto before = meanColour(first, x0, y0, x1, y1);
  auto themed = [&](const zevo::test::Shot& shot) {
    const auto now = meanColour(shot, x0, y0, x1, y1);
    double moved = 0;
    for (int i = 0; i < 3; ++i) moved += std::abs(now[std::size_t(i)] - before[std::size_t(i)]);
    return moved;
  };
  zevo::test::Shot last;
  const bool loaded = waitFor(
      [&] {
        last = screen.grab(window, 0, 0, 0, 0);
        return !last.empty() && themed(last) > 12;
      },
      40s);
  last.writePng(named.string() + "_after.png");
  if (!loaded)
    return ::testing::AssertionFailure()
           << "the page never showed the late answer (moved by " << themed(last) << ")";
  if (std::chrono::steady_clock::now() - asking < 7s)
    return ::testing::AssertionFailure() << "shown before the answer came?";
  return ::testing::AssertionSuccess();
}

// Вера from the friends dialog, in the shell's user tab: painted from her
// card, it ends with her profile once the late answer came.
TEST_F(ProfilePeopleProgramTest, AFriendWhoseProfileAnswersLateEndsLoaded) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  ASSERT_TRUE(openOwnProfile()) << log();
  ASSERT_FALSE(program_->clickUntilChanged(kFriendsChipX, kFriendsChipY, 360, 90, 560, 640).empty())
      << "the friends dialog did not open\n"
      << log();
  const std::size_t asked = service_.requests_to("GET", "/api/u/vera").size();
  answerLate(profiles_, "vera", 9, "Вера");
  ASSERT_TRUE(program_->clickAt(kVeraRowX, kVeraRowY));
  ASSERT_TRUE(
      waitFor([&] { return service_.requests_to("GET", "/api/u/vera").size() > asked; }, 20s))
      << "Вера's profile was not asked for\n"
      << log();
  // The shell's page area under her cards.
  EXPECT_TRUE(
      endsWithTheLateAnswer(screen_, window_, shots() / "late_in_the_shell", 300, 560, 880, 700))
      << log();
}

// Лев from the people sheet of Вера's pushed page (opened from a link with
// nobody signed in): his pushed page, painted from his card, ends with his
// profile once the late answer came.
TEST_F(ProfilePeopleProgramTest, APushedProfileWhoseAnswersComeLateEndsLoaded) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start(false, {"redadarur://u/vera"}));
  ASSERT_TRUE(waitFor([&] { return !service_.requests_to("GET", "/api/u/vera").empty(); }, 30s))
      << "the link did not open Вера's profile\n"
      << log();
  ASSERT_FALSE(settled().empty());
  ASSERT_FALSE(
      program_->clickUntilChanged(kPushedFriendsX, kPushedFriendsY, 0, 420, 1280, 380).empty())
      << "the people sheet did not open\n"
      << log();
  settled();
  answerLate(profiles_, "lev", 12, "Лев");
  ASSERT_TRUE(program_->clickAt(kLevRowX, kLevRowY));
  ASSERT_TRUE(waitFor([&] { return !service_.requests_to("GET", "/api/u/lev").empty(); }, 20s))
      << "Лев's profile was not asked for\n"
      << log();
  // The pushed page's empty right side.
  EXPECT_TRUE(
      endsWithTheLateAnswer(screen_, window_, shots() / "late_pushed", 1010, 540, 1260, 760))
      << log();
}

// A playlist made from the sidebar while the own profile is open: the page
// reloads in place, shows the playlist and publishes the profile with it.
TEST_F(ProfilePeopleProgramTest, TheOpenOwnProfileFollowsAPlaylistMadeMeanwhile) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  ASSERT_TRUE(openOwnProfile()) << log();
  auto publishedNames = [&] {
    std::vector<std::string> names;
    const Json body = profiles_.last_published();
    if (body.is_object() && body["public"].is_object() && body["public"]["playlists"].is_array())
      for (const auto& p : body["public"]["playlists"])
        if (p.is_object() && p["name"].is_string()) names.push_back(p["name"].get<std::string>());
    return names;
  };
  ASSERT_TRUE(publishedNames().empty());
  // Down to the playlists section, whose "+" makes a playlist in place.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(program_->clickAt(580, 500, 5));
  settled().writePng(shots() / "55_own_profile_scrolled.png");
  const zevo::test::Shot page = grab(kPageX, kPageY, kPageW, kPageH);
  page.writePng(shots() / "60_own_profile_before.png");
  ASSERT_FALSE(
      program_->clickUntilChanged(kNewPlaylistX, kNewPlaylistY, 360, 200, 560, 420).empty())
      << "the new-playlist dialog did not open\n"
      << log();
  settled().writePng(shots() / "65_new_playlist_dialog.png");
  ASSERT_TRUE(program_->type("Утро"));
  ASSERT_TRUE(program_->key("Return"));
  ASSERT_TRUE(waitFor(
      [&] {
        const auto names = publishedNames();
        return std::find(names.begin(), names.end(), "Утро") != names.end();
      },
      30s))
      << "the open page did not take the new playlist\n"
      << log();
  const zevo::test::Shot after =
      zevo::test::changed_shot(screen_, window_, kPageX, kPageY, kPageW, kPageH, page, 20s);
  EXPECT_FALSE(after.empty()) << "the page did not change";
  settled().writePng(shots() / "70_own_profile_after.png");
}

}  // namespace
}  // namespace zevo::ui
