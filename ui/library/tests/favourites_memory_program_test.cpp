// The real zevo_music with 20,000 favourites that the real core stored: at
// home and with the library page open, each costs under 1 KB resident over
// the empty library. The bench bench_favourites_memory prints the figures.
#include <gtest/gtest.h>

#include "tests/support/needs.h"
#include "tests/support/playlist_memory.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/sanitizer_build.h"

namespace zevo::ui::test {
namespace {

TEST(FavouritesMemoryProgram, TwentyThousandFavouritesCostUnderAKilobyteEachHomeAndLibrary) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "dbus-daemon"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and dbus-daemon";
  constexpr int kFavourites = 20'000;
  const auto m = zevo::test::measure_favourites_memory(
      {.favourites = kFavourites, .shots = zevo::test::test_shots_dir("favourites_memory")});
  ASSERT_EQ(m.error, "");
  RecordProperty("empty_kb", std::to_string(m.empty_kb));
  RecordProperty("home_kb", std::to_string(m.built_kb));
  RecordProperty("library_kb", std::to_string(m.library_kb));
  EXPECT_GT(m.empty_kb, 0);
  const struct {
    const char* where;
    long kb;
  } states[] = {{"home", m.built_kb}, {"library page open", m.library_kb}};
  for (const auto& s : states)
    EXPECT_LT(m.perTrackBytes(s.kb, kFavourites), zevo::test::block_bytes_bound(1024))
        << s.where << ": " << s.kb << " KiB, empty library " << m.empty_kb << " KiB";
}

}  // namespace
}  // namespace zevo::ui::test
