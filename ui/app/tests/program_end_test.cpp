// The real zevo_music quits while its core still answers for it, signed out
// with one local favourite and the SoundCloud stand-in holding one answer:
// the favourite's related tracks, which the home page's wave asks for on a
// bridge worker, or the stream of the wave's first track, which a proxy
// connection resolves on one of the core runtime's blocking threads. The
// program ends by itself with status 0, and without exit's destructors,
// which a preloaded watch notes: the answer, let go once they ran, reached
// a core whose statics were freed (under ASan, the freed proxy token was
// read, and the stream's flight was taken out of a destroyed map).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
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
#include "tests/support/window_shot.h"
#include "ui/home/tests/home_program_steps.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::Reply;

constexpr const char* kRelated = "/tracks/1001/related";
constexpr const char* kStream = "/media/soundcloud:tracks:1001/aaa/stream/progressive";

struct HeldAnswer {
  const char* name;
  const char* path;  // the answer held
  bool play;         // the hero is pressed, so the first track streams
};

void PrintTo(const HeldAnswer& held, std::ostream* out) {
  *out << held.name;
}

class ProgramEnd : public ::testing::TestWithParam<HeldAnswer> {};

TEST_P(ProgramEnd, AnAnswerStillComingWhenTheProgramQuitsMeetsNoFreedStatics) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  const HeldAnswer& held = GetParam();
  zevo::test::PrivateX x("1400x900x24");
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::TestServer outside;
  ASSERT_TRUE(serveSavedSoundCloud(outside, home.path()));
  const std::string search =
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               outside.base_url());
  outside.route("GET", kRelated, Reply::json(serveSunsetLoops(outside, search)));
  // The held answer comes once exit's destructors have run, or once the
  // program has ended without them.
  const fs::path watchFile = home.path() / "exit-destructors";
  auto ended = std::make_shared<std::atomic<bool>>(false);
  const Reply answer =
      std::string(held.path) == kRelated
          ? Reply::json(serveSunsetLoops(outside, search))
          : Reply::json(withBase(
                zevo::test::read_file(zevo::test::fixture("soundcloud/transcoding_answer.json")),
                outside.base_url()));
  outside.route("GET", held.path, [answer, watchFile, ended](const zevo::test::RecordedRequest&) {
    while (!ended->load() && !fs::exists(watchFile)) std::this_thread::sleep_for(20ms);
    return answer;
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
  if (held.play) {
    ASSERT_TRUE(heroPlayShown(screen, app.window())) << "no hero play button";
    ASSERT_TRUE(app.clickAt(kHeroPlayX, kHeroPlayY));
  }
  ASSERT_TRUE(zevo::test::pump_until([&] { return requestsTo(outside, held.path) >= 1; }, 30s))
      << "the core never asked for " << held.path;
  const auto status = app.quit();
  ended->store(true);
  EXPECT_EQ(status, 0) << app.log();
  EXPECT_FALSE(fs::exists(watchFile)) << "exit's destructors ran while the core still answered";
}

INSTANTIATE_TEST_SUITE_P(HeldAnswers, ProgramEnd,
                         ::testing::Values(HeldAnswer{"RelatedTracks", kRelated, false},
                                           HeldAnswer{"TrackStream", kStream, true}),
                         [](const ::testing::TestParamInfo<HeldAnswer>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zevo::ui::test
