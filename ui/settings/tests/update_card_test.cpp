// The storage tab's about card over the real updater and the fake service,
// stage by stage: up to date, a newer version offered, a failed check that
// keeps the known offer, and a package downloaded in the background that
// waits to be installed; each with its control and a golden.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/service/update/self_updater.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/storage_tab.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::Reply;

std::string bytesOf(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
  return s;
}

int deadPid() {
  const pid_t p = fork();
  if (p == 0) _exit(0);
  waitpid(p, nullptr, 0);
  return static_cast<int>(p);
}

class UpdateCardTest : public testing::ServiceTest {
 protected:
  UpdateCardTest() {
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "stage");
    // No password-less sudo: a background package waits for the user.
    const fs::path sudo = dir_ / "bin" / "sudo";
    std::ofstream(sudo) << "#!/bin/sh\nexit 1\n";
    fs::permissions(sudo, fs::perms::owner_all);
    SelfUpdater::Deps d;
    d.api = client_.get();
    d.directory = dir_ / "ota_update";
    d.buildNumber = "4100";
    d.selfExe = (dir_ / "installed" / "zevo_music").string();
    d.searchPath = (dir_ / "bin").string();
    d.stagingDirectory = dir_ / "stage";
    d.retryUnit = std::chrono::milliseconds(1);
    d.autoUpdateEnabled = [] { return false; };
    d.waitForPid = deadPid();
    d.translate = [](const std::string& russian) { return i18n::translate(russian); };
    updater_ = std::make_unique<SelfUpdater>(d);
  }
  void show() {
    // A tab of its own: a kept one would keep the texts it was made with.
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    StorageCalls c;
    c.audioCacheStats = []() -> kit::Task<core::FileTotals> {
      co_return core::FileTotals{2, 12.5};
    };
    c.downloadsStats = []() -> kit::Task<core::FileTotals> { co_return core::FileTotals{}; };
    c.listenHistoryCount = []() -> kit::Task<int> { co_return 0; };
    c.searchHistory = []() -> kit::Task<std::vector<std::string>> {
      co_return std::vector<std::string>{};
    };
    c.versionText = [] { return buildVersionText("0.1.0", "100"); };
    c.updater = [this] { return updater_.get(); };
    SettingsWriters w;
    w.prefs = &prefs_;
    w.store = &store_;
    h.show(kit::scrollView(storageTab(nullptr, w, c)), {760, 1060});
    settle();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  // The same stage in English (the tab made again, as the page does on a
  // change of language): its text and its golden, then back to Russian.
  ::testing::AssertionResult inEnglish(const std::string& shows, const std::string& name) {
    i18n::uiLanguage().set("en");
    show();
    ::testing::AssertionResult r = h.shows(shows) ? test::settingsGolden(h, name)
                                                  : ::testing::AssertionFailure()
                                                        << "no \"" << shows << "\" in English";

    i18n::uiLanguage().set("ru");
    show();
    return r;
  }
  void versionAnswer(const std::string& sha) {
    data_.set_version(
        R"({"linux":{"version_code":2124,"version_name":"1.2.4","notes":"Быстрее запуск","deb_url":"/packages/p.deb")" +
        (sha.empty() ? std::string() : R"(,"deb_sha256":")" + sha + "\"") + "}}");
  }

  zevo::test::FakeUserData data_{fake_};
  std::unique_ptr<SelfUpdater> updater_;
  UiPreferences prefs_;
  MemorySettings store_;
  test::ScreenHarness h;
};

TEST_F(UpdateCardTest, EachStageShowsItsTextAndControl) {
  data_.set_version(R"({"linux":{"version_code":2099,"deb_url":"/packages/p.deb"}})");
  show();
  EXPECT_FALSE(run(updater_->check(false)));
  settle();
  EXPECT_TRUE(h.shows("Установлена актуальная версия"));
  EXPECT_TRUE(h.shows("Проверить обновления"));
  EXPECT_TRUE(test::settingsGolden(h, "update_card_current_ru"));
  EXPECT_TRUE(inEnglish("You have the latest version", "update_card_current_en"));

  const std::string package = bytesOf(700);
  data_.package("p.deb", package);
  const fs::path scratch = dir_ / "scratch";
  std::ofstream(scratch, std::ios::binary) << package;
  versionAnswer(sha256OfFile(scratch));
  auto offer = run(updater_->check(false));
  ASSERT_TRUE(offer);
  settle();
  EXPECT_TRUE(h.shows("Доступна версия 1.2.4"));
  EXPECT_TRUE(h.shows("Обновить"));
  EXPECT_TRUE(test::settingsGolden(h, "update_card_available_ru"));
  EXPECT_TRUE(inEnglish("Version available 1.2.4", "update_card_available_en"));

  fake_.server().route("GET", "/api/app/version", Reply::status_only(500));
  EXPECT_TRUE(run(updater_->check(false))) << "the known offer stays";
  settle();
  EXPECT_TRUE(h.shows("Не удалось проверить обновления"));
  EXPECT_TRUE(h.shows("Обновить"));
  EXPECT_TRUE(test::settingsGolden(h, "update_card_failed_ru"));
  EXPECT_TRUE(inEnglish("Couldn't check for updates", "update_card_failed_en"));

  EXPECT_TRUE(run(updater_->update(*offer, true)));
  settle();
  EXPECT_EQ(updater_->stage(), UpdateStage::readyToInstall);
  EXPECT_TRUE(h.shows("Обновление 1.2.4 загружено"));
  EXPECT_TRUE(h.shows("Установить"));
  EXPECT_TRUE(test::settingsGolden(h, "update_card_downloaded_ru"));
  EXPECT_TRUE(inEnglish("Update 1.2.4 downloaded", "update_card_downloaded_en"));
}

// An automatic download on its way: the card says it runs in the
// background, shows how far it is and offers to stop it.
TEST_F(UpdateCardTest, ABackgroundDownloadShowsItsOwnState) {
  const std::string package = bytesOf(2 * 1048576);
  const fs::path scratch = dir_ / "scratch";
  std::ofstream(scratch, std::ios::binary) << package;
  versionAnswer(sha256OfFile(scratch));
  // The second half waits, so the card is seen halfway.
  std::atomic<int> served = 0;
  fake_.server().route("GET", "/packages/p.deb", [&](const zevo::test::RecordedRequest&) {
    Reply r = Reply::bytes(package).with_ranges();
    if (served++ > 0) r.with_delay(std::chrono::milliseconds(1500));
    return r;
  });
  show();
  auto offer = run(updater_->check(true));
  ASSERT_TRUE(offer);
  kit::Future<bool> done = kit::start(updater_->update(*offer, true));
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return updater_->progress().value_or(0) >= 0.5; }, 5000));
  settle();
  EXPECT_EQ(updater_->stage(), UpdateStage::downloading);
  EXPECT_TRUE(h.shows("Скачиваю в фоне…"));
  EXPECT_TRUE(h.shows("Отмена"));
  EXPECT_TRUE(test::settingsGolden(h, "update_card_background_ru"));
  EXPECT_TRUE(run([](kit::Future<bool> f) -> kit::Task<bool> {
    co_return co_await std::move(f);
  }(std::move(done))));
  EXPECT_EQ(updater_->stage(), UpdateStage::readyToInstall);
}

// The middle row of the download's bar as drawn now, after one more frame.
std::vector<std::uint32_t> barRow(test::ScreenHarness& h) {
  std::vector<std::uint32_t> row;
  const std::optional<kit::Rect> bar = test::boundsOfKey(h.root, kit::Key("update_progress"));
  if (!bar) return row;
  h.now += 16'000;
  h.root.beginFrame(kit::FrameTime(h.now));
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(h.size.width), int(h.size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  h.root.render(cr.get(), h.size);
  for (int x = int(bar->left) + 1; x < int(bar->right) - 1; ++x)
    row.push_back(kit::testing::pixelRgb(img.get(), x, int(bar->center().y)));
  return row;
}

// While the download has made no progress yet the bar is indeterminate:
// its lit part travels along it; a known fraction lights that much and
// stays put.
TEST_F(UpdateCardTest, AtNoProgressYetTheBarIsIndeterminate) {
  const std::string package = bytesOf(2 * 1048576);
  const fs::path scratch = dir_ / "scratch";
  std::ofstream(scratch, std::ios::binary) << package;
  versionAnswer(sha256OfFile(scratch));
  // The first range waits, so the card is seen at 0 and then halfway.
  std::atomic<int> served = 0;
  fake_.server().route("GET", "/packages/p.deb", [&](const zevo::test::RecordedRequest&) {
    Reply r = Reply::bytes(package).with_ranges();
    const int n = served++;
    if (n == 0) r.with_delay(std::chrono::milliseconds(1500));
    if (n == 1) r.with_delay(std::chrono::milliseconds(1500));
    return r;
  });
  show();
  auto offer = run(updater_->check(false));
  ASSERT_TRUE(offer);
  kit::Future<bool> done = kit::start(updater_->update(*offer, true));
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return updater_->stage() == UpdateStage::downloading; }, 5000));
  settle();
  ASSERT_EQ(updater_->progress(), std::optional<double>(0.0));
  const std::vector<std::uint32_t> first = barRow(h);
  ASSERT_FALSE(first.empty()) << "no bar at 0";
  h.now += 400'000;
  const std::vector<std::uint32_t> later = barRow(h);
  EXPECT_NE(first, later) << "the bar at 0 stands still";

  ASSERT_TRUE(
      zevo::test::pump_until([&] { return updater_->progress().value_or(0) >= 0.5; }, 5000));
  settle();
  const std::vector<std::uint32_t> half = barRow(h);
  ASSERT_FALSE(half.empty());
  h.now += 400'000;
  EXPECT_EQ(half, barRow(h)) << "a known fraction moves";
  EXPECT_NE(half[half.size() / 4], half[half.size() * 3 / 4]) << "not half filled";
  EXPECT_TRUE(run([](kit::Future<bool> f) -> kit::Task<bool> {
    co_return co_await std::move(f);
  }(std::move(done))));
}

// The page checks once when its storage tab first shows: the card then
// offers the newer version, and coming back to the tab asks nothing more.
TEST_F(UpdateCardTest, TheStorageTabsFirstShowingChecksOncePerPage) {
  versionAnswer("");
  StorageCalls c;
  c.audioCacheStats = []() -> kit::Task<core::FileTotals> { co_return core::FileTotals{}; };
  c.downloadsStats = []() -> kit::Task<core::FileTotals> { co_return core::FileTotals{}; };
  c.listenHistoryCount = []() -> kit::Task<int> { co_return 0; };
  c.searchHistory = []() -> kit::Task<std::vector<std::string>> {
    co_return std::vector<std::string>{};
  };
  c.updater = [this] { return updater_.get(); };
  SettingsWriters w;
  w.prefs = &prefs_;
  w.store = &store_;
  MemorySettings navStore;
  DesktopNavState nav(navStore);
  h.show(settingsPage(&nav, w, c), {1000, 700});
  settle();
  EXPECT_TRUE(fake_.requests_to("GET", "/api/app/version").empty()) << "not before the tab";
  h.tapKey(kit::Key("settings_tab_4"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return updater_->available().has_value(); }, 5000));
  settle();
  EXPECT_EQ(updater_->status(), "Доступна версия 1.2.4");
  h.tapKey(kit::Key("settings_tab_0"));
  h.tapKey(kit::Key("settings_tab_4"));
  settle();
  EXPECT_EQ(fake_.requests_to("GET", "/api/app/version").size(), 1u);
}

}  // namespace
}  // namespace zevo::ui
