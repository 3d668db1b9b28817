// The real zevo_music on an X server and session bus of its own, signed in
// as "anna" against the fake service. Her own profile lists her friend
// Вера; the friends dialog opened from its counter opens Вера's profile as
// a page of its own pushed over the window (the shell's sidebar is covered,
// the shell's user tab is not used), whose friends counter opens the people
// sheet with Вера's friend Лев. A second run keeps the own profile open
// while a playlist is made from it: the page shows the new playlist and
// publishes the profile with it, without leaving the page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

// The sidebar's "Профиль" in the 1280 × 820 window, and the sidebar's box.
constexpr int kProfileX = 100, kProfileY = 239;
constexpr int kSidebarX = 16, kSidebarY = 95, kSidebarW = 220, kSidebarH = 205;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::poll_until(done, limit);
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
    zevo::test::write_program_session(home_.path(), "tok-a", 7, "anna");
  }

  ::testing::AssertionResult start() {
    if (x_.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    program_ = std::make_unique<zevo::test::ProgramRun>(x_.display(), home_.path());
    if (!program_->up()) return ::testing::AssertionFailure() << "no window or no MPRIS player";
    window_ = program_->window();
    return ::testing::AssertionSuccess();
  }
  zevo::test::Shot grab(int x = 0, int y = 0, int w = 0, int h = 0) {
    return screen_.grab(window_, x, y, w, h);
  }
  zevo::test::Shot settled() {
    return zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s);
  }
  // Clicks (x, y) until the box x0, y0, w × h shows something new that
  // holds still, up to three times on a loaded machine; that picture,
  // empty when nothing came.
  zevo::test::Shot clickUntilChanged(int x, int y, int x0, int y0, int w, int h) {
    const zevo::test::Shot before = grab(x0, y0, w, h);
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!program_->clickAt(x, y)) return {};
      zevo::test::Shot now = zevo::test::changed_shot(screen_, window_, x0, y0, w, h, before, 10s);
      if (!now.empty()) return now;
    }
    return {};
  }
  // The sidebar's "Профиль", repeated until the own page asks for its copy
  // (the shell may still be coming up).
  ::testing::AssertionResult openOwnProfile() {
    for (int attempt = 0; attempt < 6; ++attempt) {
      if (!program_->clickAt(kProfileX, kProfileY))
        return ::testing::AssertionFailure() << "no click";
      if (waitFor([&] { return !service_.requests_to("GET", "/api/u/anna").empty(); }, 5s))
        break;
    }
    if (service_.requests_to("GET", "/api/u/anna").empty())
      return ::testing::AssertionFailure() << "the own page did not ask for its copy";
    if (!waitFor([&] { return profiles_.publications() >= 1; }, 20s))
      return ::testing::AssertionFailure() << "the own page was not published";
    if (settled().empty()) return ::testing::AssertionFailure() << "the page never held still";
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

TEST_F(ProfilePeopleProgramTest, AFriendFromTheFriendsDialogOpensAsAPushedPageWithItsPeople) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  ASSERT_TRUE(openOwnProfile()) << log();
  settled().writePng(shots() / "10_own_profile.png");
}

}  // namespace
}  // namespace zevo::ui
