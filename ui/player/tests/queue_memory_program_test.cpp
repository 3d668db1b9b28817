// The real zevo_music with one playlist of 120,000 tracks that the real
// core stored, played from its page: every track goes into the queue, which
// points at the page's records instead of copying them, so playing costs
// well under 1 KB a track and the program stays under 250 MB. The bench
// bench_playlist_memory prints the figures.
#include <gtest/gtest.h>

#include "tests/support/needs.h"
#include "tests/support/playlist_memory.h"
#include "tests/support/program_run.h"
#include "tests/support/sanitizer_build.h"

namespace zevo::ui::test {
namespace {

TEST(QueueMemoryProgram, PlayingAHundredTwentyThousandTrackPlaylistSharesItsRecords) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "dbus-daemon"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and dbus-daemon";
  constexpr int kTracks = 120'000;
  const auto m = zevo::test::measure_playlist_memory(
      {.tracks = kTracks, .play = true, .shots = zevo::test::test_shots_dir("queue_memory")});
  ASSERT_EQ(m.error, "");
  const double added = double(m.playing_kb - m.open_kb) * 1024.0 / kTracks;
  RecordProperty("open_kb", std::to_string(m.open_kb));
  RecordProperty("playing_kb", std::to_string(m.playing_kb));
  // A copy of each record in each of the queue's two orders cost 1,000 bytes
  // a track; a pointer a track per order is 16.
  EXPECT_LT(added, zevo::test::block_bytes_bound(300))
      << "page open " << m.open_kb << " KiB, playing " << m.playing_kb << " KiB";
  EXPECT_LT(m.playing_kb, zevo::test::resident_bound_kb(
                              250 * 1024, zevo::test::kNormalEmptyProgramKb, m.empty_kb))
      << "empty " << m.empty_kb << " KiB, page open " << m.open_kb << " KiB";
}

}  // namespace
}  // namespace zevo::ui::test
