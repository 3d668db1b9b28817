// The real zevo_music on an X server of its own, signed in to the fake
// service and started with a shared playlist's link: the playlist saved
// into the library opens as its own page, whose pill search keeps only the
// rows that match what is typed, in the pill the page opens under its
// header; the first row left plays the matching track. Screenshots of each step go to
// build/test-shots/playlist_search.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "ui/library/tests/shared_playlist_bed.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;
using zevo::test::poll_until;

// Window points of the 1280 × 820 window (pages sit 40 px lower than
// headless, under the title strip). The shared page: its "Сохранить себе",
// which then reads "Сохранено · Открыть". The playlist page (its content
// 680 px wide in the middle): the header's search toggle, left of the
// camera, the pin, "Поделиться" and the delete button, and its first row
// below the pill once it is open; rows are 74 px apart.
constexpr int kSaveX = 948, kSaveY = 213;
constexpr int kSearchX = 788, kSearchY = 68;
constexpr int kFirstRowX = 640, kFirstRowY = 185;
constexpr int kRowStep = 74;
// A point of the pill's fill, right of its hint.
constexpr int kPillSampleX = 760, kPillSampleY = 104;
// A band across where the second and third rows are while the list is
// filtered (the hero's name and count while it is not).
constexpr int kBandX = 340, kBandW = 600, kBandY = kFirstRowY + kRowStep / 2 + 4,
              kBandH = 2 * kRowStep - 8;

TEST(PlaylistSearchProgram, ThePillSearchKeepsTheMatchingRows) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  // Night Drive, the one track the saved answers stream, comes last.
  SharedPlaylistBed bed(R"({"name":"Night walk","owner":"vera","tracks":[
      {"source":"soundcloud","id":"2001","title":"Morning Tea","artist":"Kettle","duration":180},
      {"source":"soundcloud","id":"2002","title":"Quiet Hours","artist":"Low Tide","duration":240},
      {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201}]})");
  ASSERT_TRUE(bed.serve());
  zevo::test::ProgramRun program = bed.openLink();
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = program.window();
  zevo::test::TestShots shots(screen, xid, zevo::test::test_shots_dir("playlist_search"));
  auto picture = [&](const std::string& name) { shots.take(name); };

  ASSERT_TRUE(poll_until([&] { return bed.linkAsked(); }, 20s))
      << "the shared playlist was not asked for";
  program.settled();
  picture("shared_page");
  ASSERT_TRUE(program.clickAt(640, 600));  // the window takes the focus
  std::this_thread::sleep_for(300ms);

  // Saved into the library; the same button then opens the saved copy.
  ASSERT_FALSE(program.clickAndSettle(kSaveX, kSaveY).empty()) << "nothing saved";
  picture("saved");
  ASSERT_FALSE(program.clickAndSettle(kSaveX, kSaveY).empty()) << "the saved copy did not open";
  picture("playlist_page");

  // The pill opens with the focus; typing leaves the matching row alone.
  ASSERT_FALSE(program.clickAndSettle(kSearchX, kSearchY).empty()) << "no search field";
  picture("search_open");
  // The pill: 46 px high, its ends rounded by 24 px (a point 6 px in from
  // its corner lies outside it).
  const zevo::test::Shot page = screen.grab(xid);
  ASSERT_FALSE(page.empty());
  const std::uint32_t fill = page.at(kPillSampleX, kPillSampleY);
  const std::optional<zevo::test::Shot::Box> pill =
      page.findInRows(fill, kPillSampleY - 40, kPillSampleY + 40, 2, 2000);
  ASSERT_TRUE(pill) << "no pill";
  EXPECT_NEAR(pill->y1 - pill->y0, 46, 1) << "the pill's height";
  EXPECT_NE(page.at(pill->x0 + 6, pill->y0 + 6), fill) << "square ends";
  const zevo::test::Shot band = screen.grab(xid, kBandX, kBandY, kBandW, kBandH);
  ASSERT_GT(band.count(0, 0, kBandW, kBandH, 0x90, 0xFF), 0) << "no rows to hide";
  ASSERT_TRUE(program.type("Night"));
  EXPECT_FALSE(zevo::test::changed_shot(screen, xid, kBandX, kBandY, kBandW, kBandH, band).empty())
      << "the other rows stayed";
  program.settled();
  picture("filtered");
  // Where the other rows were, no text any more.
  const zevo::test::Shot rest = screen.grab(xid, kBandX, kBandY, kBandW, kBandH);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.count(0, 0, kBandW, kBandH, 0x90, 0xFF), 0) << "rows below the match";

  // The first row left is the match: it plays.
  ASSERT_TRUE(program.clickAt(kFirstRowX, kFirstRowY));
  ASSERT_TRUE(
      poll_until([&] { return program.status() == std::optional<std::string>("Playing"); }, 20s))
      << "the row did not play";
  EXPECT_EQ(program.title(), "Night Drive");
  program.settled();
  picture("playing");
}

}  // namespace
}  // namespace zevo::ui::test
