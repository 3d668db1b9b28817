#pragma once
// The real zevo_music on an X server of its own against the fake service's
// accounts, for the program tests of signing in and out: the program
// started signed out (its sign-in page built) or with a stored session, a
// login and password typed into the sign-in page, pictures of the window,
// what the program asked the service and wrote to its log.
#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_account.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui::account_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::run_tool;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// The sidebar's account card in the 1280 × 820 window.
constexpr int kAccountCardX = 125, kAccountCardY = 690;
// The sidebar's "Обратная связь".
constexpr int kFeedbackX = 100, kFeedbackY = 491;
// The account page's "Удалить аккаунт" once the page is scrolled to its end,
// and the code dialog's "Получить код" over it.
constexpr int kDeleteX = 640, kDeleteY = 768;
constexpr int kGetCodeX = 640, kGetCodeY = 413;
// The fill of anna's picture (served by the fake), unlike anything the
// theme paints.
constexpr std::uint32_t kAvatarFill = 0x18d4a0;
// The fills of the account page's "Выйти" (its red over the card) and of
// the sign-out dialog's confirming "Выйти" (the theme's error colour).
constexpr std::uint32_t kSignOutFill = 0x2f252a, kConfirmFill = 0xffb4ab;
// The theme's primary: the sign-in card's selected switch pill.
constexpr std::uint32_t kPrimaryFill = 0x9b7bff;

inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::pump_until(done, int(limit.count()));
}

// Where the pictures of the account's program tests are kept.
inline fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "account_program";
  fs::create_directories(dir);
  return dir;
}

class AccountProgramTest : public ::testing::Test {
 protected:
  AccountProgramTest() {
    accounts_.add_account("anna", "secret-pass", 7, "anna@example.org");
    // A wave for the signed-in home page: the plain batch it loads is
    // kept as the user's "wave_cache_v1".
    service_.answer("POST", "/api/music/wave", zevo::test::Reply::json(R"({"tracks":[
      {"source":"soundcloud","id":"https://soundcloud.com/neon-rider/night-drive",
       "title":"Night Drive","artist":"Neon Rider","duration_sec":8}]})"));
  }
  ~AccountProgramTest() override { quit(); }

  bool tools() { return zevo::test::tools_present({"Xvfb", "xdotool"}); }
  // Starts the program and waits for its window.
  ::testing::AssertionResult launch() {
    if (x_.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    app_ = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x_.display(),
                                             home_.path(), home_.path() / "program.log");
    if (!app_) return ::testing::AssertionFailure() << "the program did not start";
    const std::string pid = g_subprocess_get_identifier(app_);
    const bool mapped = waitFor(
        [&] {
          auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x_.display());
          if (!found || found->empty()) return false;
          window_ = std::stoul(found->substr(0, found->find('\n')));
          return true;
        },
        30s);
    if (!mapped) return ::testing::AssertionFailure() << "no window";
    return ::testing::AssertionSuccess();
  }
  // Starts the program and waits until its sign-in page asked for the
  // sign-in methods (the page is built).
  ::testing::AssertionResult start() {
    if (auto shown = launch(); !shown) return shown;
    if (!waitFor([&] { return !service_.requests_to("GET", "/api/auth/methods").empty(); }, 60s))
      return ::testing::AssertionFailure()
             << "the sign-in page did not ask for the sign-in methods";
    // Its answer adds the "Почта" / "Логин" switch, which moves the fields
    // the tests click: wait until "Логин" is selected in it, at rest.
    const auto switchPill = restingBox(kPrimaryFill, -117, -74, 30s);
    if (!switchPill || switchPill->x0 < grab().width / 2 - 4)
      return ::testing::AssertionFailure() << "the sign-in card did not come to rest with its "
                                              "method switch";
    return ::testing::AssertionSuccess();
  }
  // Starts the program signed in with `token` (as if it had signed in
  // before) and waits until its shell asked the service for the user.
  ::testing::AssertionResult startSignedIn(const std::string& token, long long id,
                                           const std::string& username) {
    zevo::test::write_program_session(home_.path(), token, id, username);
    const std::size_t asked = service_.requests_to("GET", "/api/me").size();
    if (auto shown = launch(); !shown) return shown;
    if (!waitFor([&] { return service_.requests_to("GET", "/api/me").size() > asked; }, 40s))
      return ::testing::AssertionFailure() << "the shell did not ask for the user";
    return ::testing::AssertionSuccess();
  }
  // The feedback dialog's account button: the full account page, asked
  // for afresh. The box of the dialog's send button, none when it did not
  // come.
  ::testing::AssertionResult openAccountPage() {
    std::optional<zevo::test::Shot::Box> send;
    for (int attempt = 0; attempt < 3 && !send; ++attempt) {
      if (!clickAt(kFeedbackX, kFeedbackY)) return ::testing::AssertionFailure() << "no click";
      send = restingBox(kPrimaryFill, 150, 230, 15s);
    }
    if (!send) return ::testing::AssertionFailure() << "no feedback dialog";
    const std::size_t asked = service_.requests_to("GET", "/api/me").size();
    clickAt(send->x1 - 54, send->y0 - 360);
    if (!waitFor([&] { return service_.requests_to("GET", "/api/me").size() > asked; }, 40s))
      return ::testing::AssertionFailure() << "the account page did not load the user";
    return ::testing::AssertionSuccess();
  }
  // The wheel over the window's centre, `steps` down.
  void scrollDown(int steps) {
    const zevo::test::Shot shot = grab();
    run_tool({"xdotool", "mousemove", "--window", std::to_string(window_),
              std::to_string(shot.width / 2), std::to_string(shot.height / 2)},
             x_.display());
    for (int i = 0; i < steps; ++i) {
      run_tool({"xdotool", "click", "5"}, x_.display());
      std::this_thread::sleep_for(60ms);
    }
  }
  // The box of `colour` in the rows dy0 .. dy1 from the window's centre
  // line once two pictures 250 ms apart show it in the same place (what
  // slid or faded in has come to rest).
  std::optional<zevo::test::Shot::Box> restingBox(std::uint32_t colour, int dy0, int dy1,
                                                  std::chrono::milliseconds limit) {
    std::optional<zevo::test::Shot::Box> last, found;
    waitFor(
        [&] {
          const zevo::test::Shot shot = grab();
          if (shot.empty()) return false;
          auto box = shot.findInRows(colour, shot.height / 2 + dy0, shot.height / 2 + dy1, 3, 200);
          const bool same = box && last && box->x0 == last->x0 && box->y0 == last->y0 &&
                            box->x1 == last->x1 && box->y1 == last->y1;
          last = box;
          if (same) {
            found = box;
            return true;
          }
          std::this_thread::sleep_for(250ms);
          return false;
        },
        limit);
    return found;
  }
  void quit() {
    zevo::test::quit_over_mpris(app_, kMprisName);
    app_ = nullptr;
  }
  bool key(const std::string& name) {
    return run_tool({"xdotool", "key", name}, x_.display()).has_value();
  }
  bool type(const std::string& text) {
    return run_tool({"xdotool", "type", "--delay", "40", text}, x_.display()).has_value();
  }
  zevo::test::Shot grab() { return screen_.grab(window_); }
  void save(const std::string& name) { grab().writePng(shotsDir() / (name + ".png")); }
  // A point given relative to the window's centre.
  bool clickFromCentre(int dx, int dy) {
    const zevo::test::Shot shot = grab();
    if (shot.empty()) return false;
    return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_),
                     std::to_string(shot.width / 2 + dx), std::to_string(shot.height / 2 + dy),
                     "click", "1"},
                    x_.display())
        .has_value();
  }
  // Types the login and password into the sign-in page and waits for the
  // shell to use the new token; returns it.
  std::string signInByTyping() {
    const std::size_t before = accounts_.tokens().size();
    // A click puts the caret in the login field (the card's centre line);
    // Enter moves on to the password, then signs in.
    EXPECT_TRUE(clickFromCentre(0, 32));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(type("@anna"));
    EXPECT_TRUE(key("Return"));
    EXPECT_TRUE(type("secret-pass"));
    EXPECT_TRUE(key("Return"));
    if (!waitFor([&] { return accounts_.tokens().size() > before; }, 40s)) return {};
    const std::string token = accounts_.tokens().back();
    if (!waitFor([&] { return sawToken(token); }, 40s)) return {};
    return token;
  }
  bool clickAt(int x, int y) { return zevo::test::click_at_rest(x_.display(), window_, x, y); }
  std::size_t methodsAsked() { return service_.requests_to("GET", "/api/auth/methods").size(); }
  std::string waveCache() {
    return zevo::test::program_setting(home_.path(), "wave_cache_v1").value_or("");
  }
  // The user's session and data are gone and the sign-in page is back
  // (it asks for the sign-in methods again).
  void expectSignedOut(const std::string& token, std::size_t methodsBefore) {
    EXPECT_TRUE(waitFor([&] { return methodsAsked() > methodsBefore; }, 40s))
        << "the sign-in page did not come back\n"
        << log();
    EXPECT_TRUE(waitFor(
        [&] {
          return zevo::test::program_session_file(home_.path()).find(token) == std::string::npos;
        },
        10s))
        << "the session stayed stored";
    EXPECT_TRUE(waitFor([&] { return waveCache().empty(); }, 10s)) << "the wave cache stayed";
    // Nothing of the program carries the old token any more. Requests sent
    // before the end may still be arriving on a loaded machine: only what
    // comes after a quiet while counts.
    std::this_thread::sleep_for(2s);
    const std::size_t before = service_.requests().size();
    std::this_thread::sleep_for(1500ms);
    const auto after = service_.requests();
    for (std::size_t i = before; i < after.size(); ++i)
      EXPECT_NE(after[i].header("Authorization"), "Bearer " + token) << after[i].path;
  }
  // Signed in by typing, with the home page's wave kept for the user.
  std::string signInWithData() {
    const std::string token = signInByTyping();
    if (token.empty()) return {};
    EXPECT_TRUE(waitFor([&] { return !waveCache().empty(); }, 40s)) << "no wave was kept";
    EXPECT_NE(zevo::test::program_session_file(home_.path()).find(token), std::string::npos);
    return token;
  }
  // Whether any request carried this bearer token.
  bool sawToken(const std::string& token) {
    for (const auto& r : service_.requests())
      if (r.header("Authorization") == "Bearer " + token) return true;
    return false;
  }
  // A picture of one colour at /covers/<name>.
  void servePicture(const std::string& name, std::uint32_t colour) {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 96, 96);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, (colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const fs::path file = home_.path() / name;
    cairo_surface_write_to_png(img, file.c_str());
    cairo_surface_destroy(img);
    service_.cover(name, zevo::test::read_file(file));
  }
  std::string log() {
    try {
      return zevo::test::read_file(home_.path() / "program.log");
    } catch (...) {
      return {};
    }
  }

  zevo::test::FakeService service_;
  zevo::test::FakeUserData data_{service_};
  zevo::test::FakeAccount accounts_{service_, data_};
  zevo::test::EnvGuard url_{"ZEVO_SERVICE_URL", service_.base_url()};
  zevo::test::PrivateX x_;
  zevo::test::Screen screen_{x_.display()};
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  GSubprocess* app_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace zevo::ui::account_test
