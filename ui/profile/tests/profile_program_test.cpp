// The real zevo_music on an X server of its own against the fake service:
// signed in by typing, the sidebar's "Профиль" opens the own profile, which
// asks the service for its copy and publishes the assembled profile; its
// "Приватность" stores a choice that the next publication and the sync
// carry; an accent chosen in the settings goes out with the profile theme; a
// link to another user's profile handed to a second start opens
// that user's page in the shell.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_account.h"
#include "tests/support/fake_profiles.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The sidebar's rows "Главная" to "Настройки" in the shell.
constexpr int kSidebarX = 16, kSidebarY = 95, kSidebarW = 220, kSidebarH = 205;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::poll_until(done, limit);
}

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "profile_program";
  fs::create_directories(dir);
  return dir;
}

class ProfileProgramTest : public ::testing::Test {
 protected:
  ProfileProgramTest() {
    accounts_.add_account("anna", "secret-pass", 7, "anna@example.org");
    profiles_.set_publisher_lookup([this](const std::string& token) {
      const long long id = accounts_.owner(token);
      return std::pair<std::string, long long>(id == 7 ? "anna" : "", id);
    });
    profiles_.add_profile("vera", R"({"id":9,"name":"Вера","username":"vera",
      "stats":{"hours":3,"plays":21,"top_artists":[{"name":"Mono","plays":5}]},
      "showcase":[{"source":"youtube","id":"v1","title":"Dawn","artist":"Mono","duration_sec":200}],
      "playlists":[{"id":"p1","name":"Вечер","track_count":3,"artworks":[]}]})");
  }
  ::testing::AssertionResult start() {
    if (x_.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    run_.emplace(x_.display(), home_.path());
    if (!run_->up()) return ::testing::AssertionFailure() << "no window or no MPRIS player";
    window_ = run_->window();
    if (!waitFor([&] { return !service_.requests_to("GET", "/api/auth/methods").empty(); }, 30s))
      return ::testing::AssertionFailure() << "the sign-in page did not show";
    // The sign-in card drawn and still (the waves behind it move on): a
    // click now lands on its field.
    if (zevo::test::settled_shot(screen_, window_, 430, 120, 420, 610, 30s).empty())
      return ::testing::AssertionFailure() << "the sign-in card never held still";
    return ::testing::AssertionSuccess();
  }
  bool click(int x, int y) { return run_->clickAt(x, y); }
  zevo::test::Shot grab() { return screen_.grab(window_); }
  // The window once two pictures in a row are alike (but for the snow).
  zevo::test::Shot settled() { return zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 30s); }
  zevo::test::Shot clickUntilChanged(int x, int y, int x0, int y0, int w, int h) {
    return run_->clickUntilChanged(x, y, x0, y0, w, h);
  }
  ::testing::AssertionResult signIn() {
    const zevo::test::Shot shot = grab();
    if (shot.empty()) return ::testing::AssertionFailure() << "no picture";
    const zevo::test::Shot noSidebar =
        screen_.grab(window_, kSidebarX, kSidebarY, kSidebarW, kSidebarH);
    // The keys queue behind the click, so the field has the focus when they
    // are handled.
    click(shot.width / 2, shot.height / 2 + 32);
    run_->type("anna");
    run_->key("Return");
    run_->type("secret-pass");
    run_->key("Return");
    if (!waitFor([&] { return !accounts_.tokens().empty(); }, 20s))
      return ::testing::AssertionFailure() << "no sign-in";
    // The shell's sidebar has come in place of the sign-in page.
    if (zevo::test::changed_shot(screen_, window_, kSidebarX, kSidebarY, kSidebarW, kSidebarH,
                                 noSidebar, 30s)
            .empty())
      return ::testing::AssertionFailure() << "the shell did not come";
    return ::testing::AssertionSuccess();
  }
  std::string log() { return run_ ? run_->log() : std::string(); }

  zevo::test::FakeService service_;
  zevo::test::FakeUserData data_{service_};
  zevo::test::FakeAccount accounts_{service_, data_};
  zevo::test::FakeProfiles profiles_{service_};
  zevo::test::EnvGuard url_{"ZEVO_SERVICE_URL", service_.base_url()};
  zevo::test::PrivateX x_;
  zevo::test::Screen screen_{x_.display()};
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  std::optional<zevo::test::ProgramRun> run_;  // last: the program ends first
  unsigned long window_ = 0;
};

TEST_F(ProfileProgramTest, TheSidebarOpensTheOwnProfileWhichIsPublishedAndALinkOpensAnother) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(start());
  ASSERT_TRUE(signIn()) << log();
  EXPECT_TRUE(service_.requests_to("GET", "/api/u/anna").empty())
      << "nothing of the profile runs before it is opened";
  // "Профиль" in the sidebar; on a loaded machine the shell may still be
  // coming up after the sign-in, so the click is repeated until the page asks.
  bool asked = false;
  for (int attempt = 0; attempt < 6 && !asked; ++attempt) {
    ASSERT_TRUE(click(100, 239));
    asked = waitFor([&] { return !service_.requests_to("GET", "/api/u/anna").empty(); }, 5s);
  }
  ASSERT_TRUE(asked) << "the own page did not ask for its service copy\n" << log();
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() >= 1; }, 20s))
      << "the assembled profile was not published\n"
      << log();
  const nlohmann::json published = profiles_.last_published();
  EXPECT_EQ(published["public"]["name"], "anna");
  EXPECT_EQ(published["public"]["username"], "anna");
  EXPECT_EQ(published["rules"]["comments"], "everyone");
  // The header card's name and buttons: bright text in the page area.
  zevo::test::Shot own;
  EXPECT_TRUE(waitFor(
      [&] {
        own = grab();
        return !own.empty() && own.count(300, 80, 900, 260, 200, 255) > 300;
      },
      20s))
      << "no header card";
  own.writePng(shotsDir() / "10_own_profile.png");

  // "Приватность": the statistics for nobody, saved; the publication that
  // follows leaves them out for everyone, and the sync carries the choice.
  const int before = profiles_.publications();
  // The lock ("Приватность") under the compact header card's identity
  // opens the dialog over the middle of the window.
  constexpr int kDialogX = 360, kDialogY = 90, kDialogW = 560, kDialogH = 640;
  const zevo::test::Shot dialog =
      clickUntilChanged(401, 259, kDialogX, kDialogY, kDialogW, kDialogH);
  ASSERT_FALSE(dialog.empty()) << "the privacy dialog did not open\n" << log();
  grab().writePng(shotsDir() / "15_privacy.png");
  // "Никто" of "Статистика": the row's selection moves.
  ASSERT_FALSE(clickUntilChanged(538, 283, 382, 265, 516, 37).empty())
      << "\"Никто\" was not chosen";
  ASSERT_TRUE(click(840, 688));  // "Сохранить"
  ASSERT_TRUE(waitFor(
      [&] {
        return profiles_.publications() > before &&
               profiles_.last_published()["public"]["stats"].is_null();
      },
      20s))
      << "the new privacy was not published\n"
      << log();
  EXPECT_TRUE(profiles_.last_published()["friends"]["stats"].is_null());
  EXPECT_TRUE(profiles_.last_published()["friends"]["showcase"].is_object() ||
              profiles_.last_published()["friends"]["showcase"].is_array());
  EXPECT_TRUE(waitFor(
      [&] {
        const auto doc = data_.doc(7, "profile_privacy");
        return doc && doc->value.find("\"stats\":\"nobody\"") != std::string::npos;
      },
      20s))
      << "the sync did not carry the privacy\n"
      << log();

  // The settings page's accent swatch: the new accent goes out with the
  // profile theme. The dialog has gone first, so it cannot take the click.
  ASSERT_FALSE(zevo::test::changed_shot(screen_, window_, kDialogX, kDialogY, kDialogW, kDialogH,
                                        dialog, 20s)
                   .empty())
      << "the privacy dialog did not close";
  ASSERT_FALSE(clickUntilChanged(98, 281, 252, 100, 672, 620).empty())
      << "the settings page did not open";
  grab().writePng(shotsDir() / "16_settings.png");
  auto themeAccents = [&] {
    std::vector<std::string> accents;
    for (const auto& r : service_.requests_to("PUT", "/api/me/theme")) {
      const auto body = nlohmann::json::parse(r.body, nullptr, false);
      if (body.is_object() && body["theme"].is_object() && body["theme"]["accent"].is_string())
        accents.push_back(body["theme"]["accent"].get<std::string>());
    }
    return accents;
  };
  const std::size_t sent = themeAccents().size();
  auto newAccent = [&] {
    const auto accents = themeAccents();
    return accents.size() > sent && accents.back() != "#8b6cff";
  };
  // A second click on the same preset changes nothing more.
  bool accented = false;
  for (int attempt = 0; attempt < 3 && !accented; ++attempt) {
    ASSERT_TRUE(click(638, 504));  // the gold preset's card
    accented = waitFor(newAccent, 10s);
  }
  ASSERT_TRUE(accented) << "the new accent did not reach the service\n" << log();

  // Another user's link, handed to a second start, opens that user's page.
  GSubprocess* second = zevo::test::spawn_private_program(
      ZEVO_BIN_DIR "/zevo_music", {"redadarur://u/vera"}, x_.display(), home_.path());
  ASSERT_NE(second, nullptr);
  g_subprocess_wait(second, nullptr, nullptr);
  g_object_unref(second);
  ASSERT_TRUE(waitFor([&] { return !service_.requests_to("GET", "/api/u/vera").empty(); }, 20s))
      << "the link did not open the profile\n"
      << log();
  settled().writePng(shotsDir() / "20_other_profile.png");
}

}  // namespace
}  // namespace zevo::ui
