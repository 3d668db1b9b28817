// The real zevo_music on an X server of its own, signed in to the fake
// service, started with a shared playlist's link: the pushed page has its
// app bar with the back arrow and, once "Слушать" plays the playlist, the
// player bar at its foot, whose tap opens the full-screen player; the back
// arrow leaves the page for the shell, where the sidebar works again.
// Screenshots of each step go to build/test-shots/shared_link.
#include <gtest/gtest.h>

#include <chrono>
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

// Window points of the 1280 × 820 window: the pushed page's back arrow
// (its app bar under the 40 px title strip) and its "Слушать".
constexpr int kBackX = 32, kBackY = 68;
constexpr int kListenX = 331, kListenY = 213;
// The player bar: 64 high, 8 above the window's foot.
constexpr int kBarX = 300, kBarY = 820 - 8 - 32;
// The sidebar's "Медиатека".
constexpr int kLibraryX = 100, kLibraryY = 197;

TEST(SharedLinkProgram, TheLinkedPageHasThePlayerBarAndGoesBackOnItsArrow) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SharedPlaylistBed bed(R"({"name":"Night walk","owner":"vera","tracks":[
      {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201}]})");
  ASSERT_TRUE(bed.serve());
  zevo::test::ProgramRun program = bed.openLink();
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = program.window();
  zevo::test::TestShots shots(screen, xid, zevo::test::test_shots_dir("shared_link"));
  auto picture = [&](const std::string& name) { shots.take(name); };

  ASSERT_TRUE(poll_until([&] { return bed.linkAsked(); }, 20s))
      << "the shared playlist was not asked for";
  program.settled();
  picture("link_page");

  // "Слушать" plays the playlist; the player bar comes up at the foot.
  const zevo::test::Shot foot = screen.grab(xid, 70, 820 - 62, 290, 44);
  ASSERT_TRUE(program.clickAt(640, 600));  // the window takes the focus
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(program.clickAt(kListenX, kListenY));
  ASSERT_TRUE(
      poll_until([&] { return program.status() == std::optional<std::string>("Playing"); }, 20s))
      << "the page did not play";
  EXPECT_FALSE(zevo::test::changed_shot(screen, xid, 70, 820 - 62, 290, 44, foot).empty())
      << "no player bar at the page's foot";
  program.settled();
  picture("link_page_playing");

  // The bar opens the full-screen player over the page; Escape closes it.
  const zevo::test::Shot header = screen.grab(xid, 1280 - 200, 0, 200, 48);
  ASSERT_TRUE(program.clickAt(kBarX, kBarY));
  EXPECT_FALSE(zevo::test::changed_shot(screen, xid, 1280 - 200, 0, 200, 48, header).empty())
      << "the player bar did not open the full-screen player";
  picture("full_player");
  ASSERT_FALSE(program.keyAndSettle("Escape").empty()) << "the full-screen player stayed";
  picture("link_page_again");

  // The back arrow leaves the page: the shell's sidebar shows and works.
  const zevo::test::Shot side = screen.grab(xid, 0, 80, 240, 320);
  ASSERT_TRUE(program.clickAt(kBackX, kBackY));
  EXPECT_FALSE(zevo::test::changed_shot(screen, xid, 0, 80, 240, 320, side).empty())
      << "the back arrow did not leave the page";
  program.settled();
  picture("shell");
  EXPECT_FALSE(program.clickAndSettle(kLibraryX, kLibraryY).empty()) << "no library page";
  picture("library");
  EXPECT_EQ(program.status(), std::optional<std::string>("Playing")) << "leaving stopped the music";
}

}  // namespace
}  // namespace zevo::ui::test
