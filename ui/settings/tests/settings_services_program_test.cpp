// The real zevo_music on a private X server and session bus:
// - the storage tab's "512 MB" reaches the core at once (the audio cache
//   folder is cut down to it), "Очистить" empties that folder and leaves
//   the downloads, and after a restart the stored limit acts on the core
//   again before anything is clicked; a crossfade of 3 s reaches the
//   player at once and from the store after the restart, and is shown
//   again;
// - signed in against the fake service, a bug report typed into the
//   feedback view opened from the sidebar reaches the service with its
//   diagnostics and without the token or the home folder, the success
//   view names the ticket the service answered, and the user's tickets
//   are asked for from it;
// - a newer version announced by the service reaches the desktop
//   notification service of the bus, and a tap on it opens the settings
//   page's storage tab scrolled to the about card. (Before, a page made for
//   that request showed the tab from its top, the card out of sight.)
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_feedback.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/program_session.h"
#include "toolkit/plugins/tests/fake_service.h"
#include "ui/settings/tests/settings_program_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::differing;

// The 1280 × 820 window: the sidebar, the settings page's tab strip and
// snow switch, the storage tab's limit and cache rows, the feedback view.
constexpr int kSidebarX = 100, kSettingsY = 281, kFeedbackY = 491, kHomeY = 113;
constexpr int kSnowX = 850, kSnowY = 285;
constexpr int kStorageTabX = 830, kPlaybackTabX = 588, kTabY = 207;
constexpr int kFade3X = 384, kFadeY = 441;
constexpr int kLimit512X = 410, kLimitY = 404;
constexpr int kClearCacheX = 828, kClearCacheY = 466;
constexpr int kReportX = 640, kReportY = 350;
constexpr int kMyTicketsTabX = 640, kFeedbackTabY = 270;
// The accent of the default preset (the selected sidebar row, filled
// buttons) and the confirming button of a destructive question.
constexpr std::uint32_t kAccent = 0x9b7bff, kConfirmFill = 0xffb4ab;
constexpr std::uintmax_t kMiB = 1024 * 1024;

// A sparse cache file of `mb` MiB, its time `age` in the past.
void cacheFile(const fs::path& dir, const std::string& name, std::uintmax_t mb,
               std::chrono::hours age) {
  fs::create_directories(dir);
  const fs::path f = dir / name;
  { std::ofstream(f, std::ios::binary).put('x'); }
  fs::resize_file(f, mb * kMiB);
  fs::last_write_time(f, fs::file_time_type::clock::now() - age);
}

std::uintmax_t audioBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".audio") total += e.file_size(ec);
  return total;
}

// The first band of rows inside x0..x1 where at least `run` pixels have
// `colour`: a filled button, told from a switch of the same colour by its
// width.
std::optional<zevo::test::Shot::Box> wideBand(const zevo::test::Shot& shot, std::uint32_t colour,
                                              int x0, int x1, int run) {
  std::optional<zevo::test::Shot::Box> band;
  for (int y = 0; y < shot.height; ++y) {
    int n = 0;
    for (int x = x0; x < x1 && x < shot.width; ++x) {
      const std::uint32_t p = shot.at(x, y);
      bool near = true;
      for (int shift : {0, 8, 16}) {
        const int d = int(p >> shift & 0xFF) - int(colour >> shift & 0xFF);
        near = near && d <= 3 && d >= -3;
      }
      n += near ? 1 : 0;
    }
    if (n >= run) {
      if (!band) band = zevo::test::Shot::Box{x0, y, x1, y + 1};
      band->y1 = y + 1;
    } else if (band) {
      break;
    }
  }
  return band;
}

class SettingsServicesProgramTest : public test::SettingsProgramTest {
 protected:
  SettingsServicesProgramTest() : SettingsProgramTest("settings_services") {}
  // The page column above the player bar (no snack bar, no side panel).
  // The page above the band where snacks show (over the player bar's top):
  // a snack of an earlier step may still be there.
  zevo::test::Shot page(zevo::test::ProgramRun& app) {
    return screen_.grab(app.window(), 252, 100, 672, 520);
  }
  // Whether the sidebar's row at `y` is the selected one.
  bool sidebarSelected(zevo::test::ProgramRun& app, int y) {
    const zevo::test::Shot row = screen_.grab(app.window(), 16, y - 18, 220, 36);
    return !row.empty() && row.find(kAccent, 3, 2000).has_value();
  }
  // The snow off (it never stops moving), from the settings page.
  void snowOff(zevo::test::ProgramRun& app) {
    ASSERT_TRUE(app.clickAt(kSidebarX, kSettingsY));
    ASSERT_TRUE(zevo::test::pump_until([&] { return sidebarSelected(app, kSettingsY); }, 10000));
    settled(app);
    ASSERT_TRUE(app.clickAt(kSnowX, kSnowY));
    ASSERT_TRUE(stored("ui_ny_snow_v1", "0"));
  }
  fs::path cacheDir() { return zevo::test::program_support_dir(home_.path()) / "cache"; }
  fs::path offlineDir() { return zevo::test::program_support_dir(home_.path()) / "offline"; }
  // The feedback dialog's middle, clear of the sidebar and snack bars.
  zevo::test::Shot dialog(zevo::test::ProgramRun& app) {
    return screen_.grab(app.window(), 360, 40, 560, 700);
  }
  // From the sidebar's "Обратная связь": a bug report of `text` sent; the
  // form as it was before sending.
  zevo::test::Shot report(zevo::test::ProgramRun& app, const std::string& text,
                          const std::string& shot) {
    EXPECT_TRUE(click(app, kSidebarX, kFeedbackY, shot + "_feedback"));
    EXPECT_TRUE(click(app, kReportX, kReportY));
    EXPECT_TRUE(app.type(text));
    const zevo::test::Shot form = settled(app, shot + "_typed");
    const auto send = wideBand(form, kAccent, 400, 880, 300);
    EXPECT_TRUE(send) << "no send button (see test-shots)";
    if (send) {
      EXPECT_TRUE(app.clickAt(640, send->centreY()));
    }
    return form;
  }
};

TEST_F(SettingsServicesProgramTest, TheCacheLimitActsOnTheCoreAndAgainAfterARestart) {
  // 600 MiB of cache, the oldest file first to go; one downloaded track.
  for (int i = 0; i < 3; ++i)
    cacheFile(cacheDir(), "soundcloud_" + std::to_string(i) + ".audio", 200,
              std::chrono::hours(3 - i));
  cacheFile(offlineDir(), "soundcloud_9.audio", 1, std::chrono::hours(1));
  zevo::test::Shot playbackBefore;
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    snowOff(app);
    EXPECT_EQ(audioBytes(cacheDir()), 600 * kMiB) << "the default limit of 2 GB keeps it all";
    ASSERT_TRUE(click(app, kStorageTabX, kTabY, "01_storage"));
    ASSERT_TRUE(click(app, kLimit512X, kLimitY, "02_limit_512"));
    EXPECT_TRUE(stored("cache_limit_mb", "512"));
    EXPECT_TRUE(zevo::test::pump_until([&] { return audioBytes(cacheDir()) <= 512 * kMiB; }, 10000))
        << "the core kept " << audioBytes(cacheDir()) / kMiB << " MiB";
    EXPECT_FALSE(fs::exists(cacheDir() / "soundcloud_0.audio")) << "the oldest goes first";

    ASSERT_TRUE(click(app, kClearCacheX, kClearCacheY));
    const auto confirm = settled(app, "03_clear_asked").find(kConfirmFill, 3, 500);
    ASSERT_TRUE(confirm) << "no question before clearing";
    ASSERT_TRUE(click(app, confirm->centreX(), confirm->centreY(), "04_cleared"));
    EXPECT_TRUE(zevo::test::pump_until([&] { return audioBytes(cacheDir()) == 0; }, 10000))
        << "\"Очистить\" left " << audioBytes(cacheDir()) / kMiB << " MiB";
    EXPECT_TRUE(fs::exists(offlineDir() / "soundcloud_9.audio")) << "the download stays";

    ASSERT_TRUE(click(app, kPlaybackTabX, kTabY));
    ASSERT_TRUE(click(app, kFade3X, kFadeY));
    EXPECT_TRUE(stored("audio_fade", "3"));
    EXPECT_TRUE(zevo::test::pump_until(
        [&] { return app.log().find("[settings] crossfade 3 s") != std::string::npos; }, 10000))
        << "the player's crossfade did not change";
    settled(app, "05_crossfade_3");
    playbackBefore = page(app);
  }
  // Over the limit again while the program is away: the restored limit
  // cuts the folder down without a click.
  for (int i = 3; i < 6; ++i)
    cacheFile(cacheDir(), "soundcloud_" + std::to_string(i) + ".audio", 200,
              std::chrono::hours(6 - i));
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name after the restart";
    EXPECT_TRUE(zevo::test::pump_until([&] { return audioBytes(cacheDir()) <= 512 * kMiB; }, 20000))
        << "after the restart the core kept " << audioBytes(cacheDir()) / kMiB << " MiB";
    EXPECT_TRUE(fs::exists(offlineDir() / "soundcloud_9.audio"));
    EXPECT_TRUE(zevo::test::pump_until(
        [&] { return app.log().find("[app] crossfade 3 s") != std::string::npos; }, 10000))
        << "the player started without the stored crossfade";
    // The playback tab reads the crossfade back.
    ASSERT_TRUE(app.clickAt(kSidebarX, kSettingsY));
    ASSERT_TRUE(zevo::test::pump_until([&] { return sidebarSelected(app, kSettingsY); }, 10000));
    ASSERT_TRUE(click(app, kPlaybackTabX, kTabY));
    settled(app, "06_crossfade_after_restart");
    EXPECT_LT(differing(page(app), playbackBefore), 600)
        << "the playback tab shows another crossfade after the restart";
  }
  EXPECT_EQ(zevo::test::program_setting(home_.path(), "cache_limit_mb"), "512");
}

TEST_F(SettingsServicesProgramTest, ABugReportFromTheSidebarReachesTheServiceWithItsDiagnostics) {
  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-fb", 7, "liza");
  zevo::test::FakeFeedback feedback(svc);
  feedback.set_token("tok-fb");
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home_.path(), "tok-fb", 7, "liza");

  zevo::test::ProgramRun app(x_.display(), home_.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  snowOff(app);
  const zevo::test::Shot form = report(app, "the player stops after a seek", "10");
  ASSERT_TRUE(zevo::test::pump_until([&] { return feedback.submitted().size() == 1; }, 15000))
      << "the report did not reach the service";
  const nlohmann::json body = feedback.submitted().front();
  EXPECT_EQ(body.value("kind", ""), "bug");
  EXPECT_EQ(body.value("text", ""), "the player stops after a seek");
  EXPECT_FALSE(body.value("app_version", "").empty());
  EXPECT_EQ(body.value("device", "").rfind("Linux", 0), 0u) << body.dump();
  EXPECT_FALSE(body.value("logs", "").empty());
  const std::string all = body.dump();
  EXPECT_EQ(all.find("tok-fb"), std::string::npos) << "the token went out: " << all;
  EXPECT_EQ(all.find(home_.path().string()), std::string::npos) << "the home folder went out";
  // The success view, then the user's tickets from its tab.
  const zevo::test::Shot sent = settled(app, "12_sent");
  EXPECT_GT(differing(sent, form), 5000) << "no success view";
  const zevo::test::Shot firstTicket = dialog(app);
  const auto asked = svc.requests_to("GET", "/api/feedback/my").size();
  ASSERT_TRUE(click(app, kMyTicketsTabX, kFeedbackTabY, "13_tickets"));
  EXPECT_TRUE(zevo::test::pump_until(
      [&] { return svc.requests_to("GET", "/api/feedback/my").size() > asked; }, 10000))
      << "the tickets were not asked for";

  // The success view names the ticket the service answered: a second
  // report, answered with another number, differs from the first only in
  // the one line of the ticket chip.
  ASSERT_TRUE(app.key("Escape"));
  settled(app);
  feedback.set_submit_answer(R"({"ticket_id":987654321})");
  report(app, "the player stops after a seek", "14");
  ASSERT_TRUE(zevo::test::pump_until([&] { return feedback.submitted().size() == 2; }, 15000))
      << "the second report did not reach the service";
  settled(app, "15_sent_again");
  const auto changed = test::differingBox(firstTicket, dialog(app));
  ASSERT_TRUE(changed) << "the success view shows nothing of the ticket's number";
  EXPECT_LE(changed->y1 - changed->y0, 30) << "more than the chip's line changed";
  EXPECT_GE(changed->x1 - changed->x0, 40) << "the number did not grow by eight digits";
  EXPECT_NEAR(changed->centreX(), 280, 20) << "the chip is centred";
}

constexpr const char* kNotificationsXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify"><arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>)";

TEST_F(SettingsServicesProgramTest, ATapOnTheUpdateNotificationOpensTheStorageTab) {
  std::mutex mutex;
  std::vector<std::string> summaries;
  kit::test::FakeService notifications(
      bus_.address(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      kNotificationsXml, [&](const std::string& method, GVariant* params) -> GVariant* {
        if (method == "GetCapabilities") {
          const gchar* caps[] = {"actions", "body", nullptr};
          return g_variant_new("(^as)", caps);
        }
        if (method == "GetServerInformation")
          return g_variant_new("(ssss)", "fake", "zevo", "1", "1.2");
        if (method == "Notify") {
          const gchar* summary = nullptr;
          g_variant_get_child(params, 3, "&s", &summary);
          std::lock_guard lock(mutex);
          summaries.push_back(summary ? summary : "");
          return g_variant_new("(u)", guint32(summaries.size()));
        }
        return g_variant_new("()");
      });
  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-up", 7, "liza");
  data.set_version(R"({"linux":{"version_code":4090,"version_name":"9.0.90",)"
                   R"("notes":"Faster start","deb_url":"/packages/zevo.deb",)"
                   R"("deb_sha256":"00"}})");
  svc.answer("GET", "/api/notifications?after=0",
             zevo::test::Reply::json(R"({"latest_id":0,"unread_count":0,"items":[]})"));
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home_.path(), "tok-up", 7, "liza");

  zevo::test::ProgramRun app(x_.display(), home_.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  snowOff(app);
  const zevo::test::Shot interfaceTab = settled(app, "20_interface_tab");
  ASSERT_TRUE(click(app, kSidebarX, kHomeY, "21_home"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return sidebarSelected(app, kHomeY); }, 10000));
  // The first poll marks where the list stands; a later one tells of the
  // new version.
  ASSERT_TRUE(zevo::test::pump_until(
      [&] {
        std::lock_guard lock(mutex);
        for (const std::string& s : summaries)
          if (s.find("9.0.90") != std::string::npos) return true;
        return false;
      },
      60000))
      << "no update notification reached the bus";
  guint32 id = 0;
  {
    std::lock_guard lock(mutex);
    id = guint32(summaries.size());
  }
  notifications.emit("ActionInvoked", g_variant_new("(us)", id, "default"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return sidebarSelected(app, kSettingsY); }, 10000))
      << "the tap did not open the settings page";
  const zevo::test::Shot opened = settled(app, "22_opened_by_the_tap");
  EXPECT_GT(differing(opened, interfaceTab), 20000) << "the interface tab, not the storage tab";
}

}  // namespace
}  // namespace zevo::ui
