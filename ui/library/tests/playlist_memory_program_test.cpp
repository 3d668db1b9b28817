// The real zevo_music with one playlist of 120,000 tracks that the real
// core stored: with the playlist's page open the program stays under
// 250 MB resident. The bench bench_playlist_memory prints the figures.
#include <gtest/gtest.h>

#include "tests/support/needs.h"
#include "tests/support/playlist_memory.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/sanitizer_build.h"

namespace zevo::ui::test {
namespace {

TEST(PlaylistMemoryProgram, AHundredTwentyThousandTrackPlaylistOpenStaysUnder250MB) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "dbus-daemon"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and dbus-daemon";
  constexpr int kTracks = 120'000;
  const auto m = zevo::test::measure_playlist_memory(
      {.tracks = kTracks, .shots = zevo::test::test_shots_dir("playlist_memory")});
  ASSERT_EQ(m.error, "");
  RecordProperty("empty_kb", std::to_string(m.empty_kb));
  RecordProperty("open_kb", std::to_string(m.open_kb));
  EXPECT_GT(m.empty_kb, 0);
  EXPECT_LT(m.open_kb, zevo::test::resident_bound_kb(250 * 1024, zevo::test::kNormalEmptyProgramKb,
                                                     m.empty_kb))
      << "empty " << m.empty_kb << " KiB, with the playlist "
                                   << m.built_kb << " KiB, page open " << m.open_kb << " KiB";
}

}  // namespace
}  // namespace zevo::ui::test
