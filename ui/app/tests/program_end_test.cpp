// The real zevo_music quits while its core still answers for it: signed
// out, the home page's wave asks the favourite's related tracks of the
// SoundCloud stand-in, which holds its answer. The program ends by itself
// with status 0, and without exit's destructors, which a preloaded watch
// notes: the answer, let go once they ran, reached a core whose statics
// were freed (under ASan, a worker read the freed proxy token).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/needs.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/home/tests/home_program_steps.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::Reply;

TEST(ProgramEnd, AnAnswerStillComingWhenTheProgramQuitsMeetsNoFreedStatics) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x("1400x900x24");
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::TestServer outside;
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const std::string search =
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url());
  // The related tracks are held until exit's destructors have run, or
  // until the program has ended without them.
  const fs::path watchFile = home.path() / "exit-destructors";
  auto ended = std::make_shared<std::atomic<bool>>(false);
  outside.route("GET", "/tracks/1001/related",
                [related = serveSunsetLoops(outside, search), watchFile,
                 ended](const zevo::test::RecordedRequest&) {
                  while (!ended->load() && !fs::exists(watchFile))
                    std::this_thread::sleep_for(20ms);
                  return Reply::json(related);
                });
  auto providers = providersAt(outside);
  zevo::test::EnvGuard noService("ZEVO_SERVICE_URL", std::nullopt);
  {  // A first run makes the library; the favourite is put in after it.
    zevo::test::ProgramRun first(x.display(), home.path());
    ASSERT_TRUE(first.up()) << "no window or no MPRIS2 name";
  }
  ASSERT_TRUE(zevo::test::program_exec(
      home.path(),
      "INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, "
      "added_at) VALUES ('fav-1', 'soundcloud', '1001', 'Night Drive', 'Neon Rider', 8, "
      "'2026-12-01T10:00:00Z')"));

  // The watch is preloaded ahead of the sanitizer's runtime in that build.
  const char* asan = std::getenv("ASAN_OPTIONS");
  zevo::test::ProgramRun app(
      x.display(), home.path(),
      {.env = {{"LD_PRELOAD", ZEVO_EXIT_WATCH},
               {"ZEVO_EXIT_WATCH_FILE", watchFile.string()},
               {"ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") +
                                    "verify_asan_link_order=0"}}});
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return requestsTo(outside, "/tracks/1001/related") >= 1; }, 30s))
      << "the core's wave never asked for the related tracks";
  const auto status = app.quit();
  ended->store(true);
  EXPECT_EQ(status, 0) << app.log();
  EXPECT_FALSE(fs::exists(watchFile)) << "exit's destructors ran while the core still answered";
}

}  // namespace
}  // namespace zevo::ui::test
