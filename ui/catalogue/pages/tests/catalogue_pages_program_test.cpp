// The real zevo_music on an X server of its own, signed in to the fake
// service, its providers and outside catalogues on saved answers: a query
// typed into the shell's field and submitted with Enter shows the search
// page's tracks and artist card; the card opens the artist page with its
// tracks and releases; a release opens the album page, whose row plays
// (MPRIS2 "Playing", audio on the ALSA file PCM) and is marked; "Назад"
// returns to the artist page. Screenshots of each step go to
// ZEVO_TEST_SHOTS when it is set.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/catalogue/pages/tests/catalogue_program_steps.h"
#include "ui/catalogue/pages/tests/saved_catalogue_answers.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::poll_until;
using zevo::test::Reply;

constexpr int kFieldX = 540, kFieldY = 68;

// A 120 px cover in one colour.
bool writeCover(const fs::path& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 120);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.85, 0.35, 0.55);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

TEST(CataloguePagesProgram, SearchOpenTheArtistThenAnAlbumAndPlayARow) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;
  serveCatalogueAnswers(server);

  zevo::test::FakeService service;
  zevo::test::FakeUserData data(service);
  data.add_user("tok-7", 7, "seven");
  zevo::test::write_program_session(bed.home.path(), "tok-7", 7, "seven");

  const fs::path cover = bed.home.path() / "cover.png";
  ASSERT_TRUE(writeCover(cover));
  server.route_prefix("GET", "/art/", Reply::file(cover));
  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", service.base_url());
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  auto status = [&] { return program.status(); };
  std::this_thread::sleep_for(800ms);  // the signed-in shell settles

  zevo::test::Screen screen(bed.x.display());
  zevo::test::TestShots shots(screen, program.window());
  auto shot = [&](const std::string& name) { shots.keep(screen.grab(program.window()), name); };
  // The pointer rests on the target before the click, so the hover it
  // brings is drawn first (a loaded machine may be slow to draw it).
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };

  // The query, submitted: the search page's provider search and the
  // artist lookup (YouTube answers 404, SoundCloud knows the artist).
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(program.type("Neon Rider"));
  ASSERT_TRUE(program.key("Return"));
  ASSERT_TRUE(poll_until([&] { return requests(server, "/users/501/toptracks") >= 1; }, 15s))
      << "the artist card's lookup did not run";
  std::this_thread::sleep_for(1500ms);
  shot("01_search_results");

  // The artist card opens the artist page: its SoundCloud tracks and, with
  // the service and Deezer knowing no releases, iTunes' list.
  const int toptracks = requests(server, "/users/501/toptracks");
  ASSERT_TRUE(clickAt(450, 240));
  ASSERT_TRUE(poll_until([&] { return requests(server, "/users/501/toptracks") > toptracks; }, 15s))
      << "the artist page did not load the artist";
  ASSERT_TRUE(poll_until([&] { return requests(server, "/itunes/search") >= 1; }, 15s))
      << "the releases were not listed";
  std::this_thread::sleep_for(2000ms);
  shot("02_artist");

  // The single's card opens the album page: the iTunes album, its track
  // matched to the playable SoundCloud track.
  // A click while the carousel still settles may miss: ask again.
  ASSERT_TRUE(poll_until(
      [&] {
        if (requests(server, "/itunes/lookup") >= 1) return true;
        clickAt(545, 600);
        return poll_until([&] { return requests(server, "/itunes/lookup") >= 1; }, 3s);
      },
      15s))
      << "the album page did not look the release up";
  std::this_thread::sleep_for(2000ms);  // the track list matched to SoundCloud
  shot("03_album");

  // The row plays: the stream is fetched and MPRIS2 says "Playing".
  ASSERT_TRUE(clickAt(429, 408));
  ASSERT_TRUE(poll_until([&] { return requests(server, "/cdn/1001.128.mp3") >= 1; }, 20s))
      << "the row did not start";
  EXPECT_TRUE(poll_until([&] { return status() == std::optional<std::string>("Playing"); }, 15s));
  EXPECT_EQ(program.title(), "Night Drive");
  EXPECT_TRUE(zevo::test::audio::wait_until(
      [&] { return fs::exists(bed.alsa.capture()) && fs::file_size(bed.alsa.capture()) > 44100; },
      15s))
      << "no audio reached the PCM";
  std::this_thread::sleep_for(700ms);
  shot("04_album_playing");

  // "Назад" goes back to the artist page, which loads its artist again.
  const int before = requests(server, "/users/501/toptracks");
  ASSERT_TRUE(clickAt(325, 127));
  EXPECT_TRUE(poll_until([&] { return requests(server, "/users/501/toptracks") > before; }, 15s))
      << "\"Назад\" did not return to the artist page";
  std::this_thread::sleep_for(1200ms);
  shot("05_back_to_artist");
}

}  // namespace
}  // namespace zevo::ui::test
