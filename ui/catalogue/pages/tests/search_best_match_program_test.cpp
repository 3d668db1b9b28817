// The real zevo_music on an X server of its own, its providers on saved
// answers: a query submitted in the shell's field shows the search page's
// best matches above its rows, the artist as a round cover tile and the
// first result as the track's cover tile; the track tile's play button
// plays that track alone (MPRIS2 "Playing", audio on the ALSA file PCM)
// and, while it plays, a ring pulses around the button. Screenshots go to
// build/test-shots/search_best_match.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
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

constexpr int kFieldX = 540, kFieldY = 68;
// The theme's primary: the fill of the tiles' play buttons.
constexpr std::uint32_t kPrimary = 0x9B7BFF;

// Strongly violet pixels (the ring's stroke in the primary colour) in the
// band 2 to 8 px outside the button, the box of `shot` being the button with
// a `margin` on every side. Snowflakes are grey and the tile is dark, so
// neither counts.
int ringPixels(const zevo::test::Shot& shot, int margin) {
  int n = 0;
  const int w = shot.width - 2 * margin, h = shot.height - 2 * margin;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int dx = std::max({margin - x, x - (margin + w - 1), 0});
      const int dy = std::max({margin - y, y - (margin + h - 1), 0});
      const int outside = std::max(dx, dy);
      if (outside < 2 || outside > 8) continue;
      const std::uint32_t c = shot.at(x, y);
      const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
      if (b > 110 && b > g + 50 && b > r + 15) ++n;
    }
  }
  return n;
}

TEST(SearchBestMatchProgram, TheBestTracksTileShowsAPulsingRingWhileItPlays) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;
  serveCatalogueAnswers(server);
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  std::this_thread::sleep_for(800ms);
  zevo::test::Screen screen(bed.x.display());
  const fs::path shots = zevo::test::test_shots_dir("search_best_match");

  ASSERT_TRUE(program.clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(program.type("Neon Rider"));
  ASSERT_TRUE(program.key("Return"));
  ASSERT_TRUE(poll_until([&] { return requests(server, "/users/501/toptracks") >= 1; }, 15s))
      << "the artist lookup did not run";
  const zevo::test::Shot results =
      zevo::test::settled_shot(screen, program.window(), 0, 0, 0, 0, 15s);
  ASSERT_FALSE(results.empty());
  results.writePng(shots / "01_best_matches.png");

  // The two tiles' play buttons at the page's right edge (the sidebar's
  // pill has the same colour), top to bottom: the artist's, then the best
  // track's. The box's coordinates are the window's less its origin.
  constexpr int kBoxX = 700, kBoxY = 190;
  const zevo::test::Shot column = screen.grab(program.window(), kBoxX, kBoxY, 220, 240);
  ASSERT_FALSE(column.empty());
  auto artistPlay = column.findInRows(kPrimary, 0, 100, 10, 300);
  ASSERT_TRUE(artistPlay) << "no play button on the artist's tile";
  auto trackPlay = column.findInRows(kPrimary, artistPlay->y1 + 4, 240, 10, 300);
  ASSERT_TRUE(trackPlay) << "no play button on the best track's tile";
  for (auto* box : {&*artistPlay, &*trackPlay}) {
    box->x0 += kBoxX, box->x1 += kBoxX;
    box->y0 += kBoxY, box->y1 += kBoxY;
  }

  ASSERT_TRUE(program.clickAt(trackPlay->centreX(), trackPlay->centreY()));
  ASSERT_TRUE(poll_until([&] { return requests(server, "/cdn/1001.128.mp3") >= 1; }, 20s))
      << "the tile did not start its track";
  EXPECT_TRUE(
      poll_until([&] { return program.status() == std::optional<std::string>("Playing"); }, 15s));
  EXPECT_EQ(program.title(), "Night Drive");
  EXPECT_TRUE(zevo::test::audio::wait_until(
      [&] { return fs::exists(bed.alsa.capture()) && fs::file_size(bed.alsa.capture()) > 44100; },
      15s))
      << "no audio reached the PCM";

  // The ring grows out of the button and fades, again and again (one pulse
  // in about 1.84 s): over a pulse, some pictures show its violet stroke
  // close around the button and the amount changes as it grows and fades.
  constexpr int kMargin = 10;
  const int x = trackPlay->x0 - kMargin, y = trackPlay->y0 - kMargin;
  const int w = trackPlay->x1 - trackPlay->x0 + 2 * kMargin;
  const int h = trackPlay->y1 - trackPlay->y0 + 2 * kMargin;
  std::this_thread::sleep_for(600ms);
  int most = 0, least = 1 << 30;
  for (int i = 0; i < 8; ++i) {
    const int n = ringPixels(screen.grab(program.window(), x, y, w, h), kMargin);
    most = std::max(most, n);
    least = std::min(least, n);
    std::this_thread::sleep_for(230ms);
  }
  EXPECT_GT(most, 20) << "no ring around the playing track's button";
  EXPECT_GT(most - least, 10) << "the ring does not pulse";
  screen.grab(program.window()).writePng(shots / "02_best_track_playing.png");
}

}  // namespace
}  // namespace zevo::ui::test
