// The real zevo_music on a private X server and session bus, its SoundCloud
// provider on saved answers: a track played from the quick results; "Очередь
// и текст" closes and opens the side panel, whose "Похожие" lists the
// core's related tracks (the saved related answer) and a row plays that list; "Далее" lists the
// loaded window in order and its third upcoming row plays; a similar row's "Включить следующим"
// makes it the next track; "Очистить" empties what comes next; "F" opens the full-screen player
// over the shell, Escape closes it, "F" opens and closes it again. ZEVO_TEST_SHOTS names a folder
// for pictures. With SoundCloud's comments crowding one spot of a 201.5 s track, the full-screen
// player's best-moment stretch lies over that spot.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/player_screens/tests/saved_related.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zevo::test::poll_until;
using zevo::test::Reply;

// In window coordinates of the 1280 × 820 window: the side panel's tabs
// and its first queue-list item.
constexpr int kNextTabX = 990, kSimilarTabX = 1204, kTabsY = 66;
constexpr int kPanelX = 1100;
constexpr int kListTop = 66 + 20 + 6 + 48 + 4;  // tabs, search field
constexpr int kItem = 56;
// The track menu sheet's "Включить следующим", the bar's next button and
// the queue's "Очистить".
constexpr int kMenuEntryX = 640, kPlayNextY = 500;
constexpr int kBarNextX = 691, kBarY = 773;
constexpr int kClearX = 1216, kClearY = 286;
// The top bar's "Очередь и текст" while the side panel is open, and at the
// window's right end while it is closed.
constexpr int kSidePanelToggleX = 888, kClosedSidePanelToggleX = 1236, kSidePanelToggleY = 70;
// The sidebar's selected "Главная" row (primary) while the shell shows.
constexpr int kHomeRowX = 24, kHomeRowY = 110;

// The 0xRRGGBB of a pixel of the root window.
std::optional<unsigned> pixel(const std::string& display, int x, int y) {
  const std::string script =
      "import gi; gi.require_version('Gdk','3.0'); from gi.repository import Gdk; "
      "w=Gdk.get_default_root_window(); p=Gdk.pixbuf_get_from_window(w," +
      std::to_string(x) + "," + std::to_string(y) +
      ",1,1).get_pixels(); print(p[0]*65536+p[1]*256+p[2])";
  auto out = zevo::test::run_tool({"/usr/bin/python3", "-c", script}, display);
  if (!out || out->empty()) return std::nullopt;
  return unsigned(std::stoul(*out));
}

TEST(PlayerScreensProgram, SimilarAndQueueRowsPlayAndFOpensTheFullPlayer) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;
  serveRelated(server);

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  const std::string window = std::to_string(program.window());
  auto mpris = [&](const char* name) { return program.property(name); };
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };
  auto key = [&](const char* k) { return program.key(k); };
  const auto geometry = program.geometry();
  ASSERT_TRUE(geometry);
  const int wx = geometry->x, wy = geometry->y;

  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = program.window();
  // The side panel's list under its tabs and search field: what a tab or a
  // menu brought up has come once it differs and holds still.
  auto panel = [&] { return screen.grab(xid, 940, kListTop, 324, 8 * kItem); };
  auto panelChanged = [&](const zevo::test::Shot& before) {
    return !zevo::test::changed_shot(screen, xid, 940, kListTop, 324, 8 * kItem, before).empty();
  };

  // A track from the quick results.
  ASSERT_TRUE(program.playFirstQuickResult(server, "night")) << "the player did not start";
  EXPECT_EQ(mpris("Metadata"), "Night Drive");

  // "Очередь и текст" in the top bar closes the side panel (its tabs go)
  // and opens it again.
  auto tabs = [&] { return screen.grab(xid, 940, kTabsY - 20, 324, 40); };
  const zevo::test::Shot open = tabs();
  ASSERT_TRUE(clickAt(kSidePanelToggleX, kSidePanelToggleY));
  const zevo::test::Shot closed =
      zevo::test::changed_shot(screen, xid, 940, kTabsY - 20, 324, 40, open);
  ASSERT_FALSE(closed.empty()) << "\"Очередь и текст\" did not close the side panel";
  ASSERT_TRUE(clickAt(kClosedSidePanelToggleX, kSidePanelToggleY));
  ASSERT_FALSE(zevo::test::changed_shot(screen, xid, 940, kTabsY - 20, 324, 40, closed).empty())
      << "\"Очередь и текст\" did not open the side panel again";

  // "Похожие" asks the core, which asks SoundCloud for the related tracks.
  zevo::test::Shot before = panel();
  ASSERT_TRUE(clickAt(kSimilarTabX, kTabsY));
  ASSERT_TRUE(poll_until(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/tracks/1001/related") return true;
        return false;
      },
      10s))
      << "the similar tab did not ask for related tracks";
  ASSERT_TRUE(panelChanged(before)) << "the similar list did not show";
  // Item 0 is the caption, item 1 "Related 1" (the core leaves the seed
  // out); its tap plays the list from there.
  const int similarTop = kTabsY + 20 + 6 + 4;
  ASSERT_TRUE(clickAt(kPanelX, similarTop + kItem + kItem / 2));
  EXPECT_TRUE(poll_until([&] { return mpris("Metadata") == "Related 1"; }, 20s))
      << "the similar row did not play";

  // "Далее": caption, current (Related 1), header, then Related 2, 3, 4.
  before = panel();
  ASSERT_TRUE(clickAt(kNextTabX, kTabsY));
  ASSERT_TRUE(panelChanged(before)) << "the queue did not show";
  ASSERT_TRUE(clickAt(kPanelX, kListTop + 5 * kItem + kItem / 2));
  EXPECT_TRUE(poll_until([&] { return mpris("Metadata") == "Related 4"; }, 20s))
      << "the third upcoming row did not play";

  // A similar row's menu: "Включить следующим" makes Night Drive (the
  // first similar row of Related 4) the next track, which the bar's next
  // button then plays.
  zevo::test::TestShots shots(screen, xid);
  auto shoot = [&](const std::string& name) { shots.keep(screen.grab(xid), name); };
  before = panel();
  ASSERT_TRUE(clickAt(kSimilarTabX, kTabsY));
  ASSERT_TRUE(panelChanged(before)) << "the similar list did not show again";
  // The menu sheet rises over the middle of the window, and goes once an
  // entry is chosen.
  auto menuArea = [&](const zevo::test::Shot& shot) {
    return zevo::test::changed_shot(screen, xid, kMenuEntryX - 200, kPlayNextY - 40, 400, 80,
                                    shot);
  };
  const zevo::test::Shot noMenu = screen.grab(xid, kMenuEntryX - 200, kPlayNextY - 40, 400, 80);
  ASSERT_TRUE(
      zevo::test::run_tool({"xdotool", "mousemove", "--window", window, std::to_string(kPanelX),
                            std::to_string(similarTop + kItem + kItem / 2), "click", "3"},
                           bed.x.display()));
  const zevo::test::Shot rowMenu = menuArea(noMenu);
  ASSERT_FALSE(rowMenu.empty()) << "the row's menu did not open";
  shoot("row_menu");
  ASSERT_TRUE(clickAt(kMenuEntryX, kPlayNextY));
  ASSERT_FALSE(menuArea(rowMenu).empty()) << "the menu did not close";
  ASSERT_TRUE(clickAt(kBarNextX, kBarY));
  EXPECT_TRUE(poll_until([&] { return mpris("Metadata") == "Night Drive"; }, 20s))
      << "play-next did not make the row the next track";

  // "Очистить" on "Далее" empties what comes next: the rows under the
  // current one go (only "Очередь закончилась" and a few snowflakes are
  // left of their light text).
  before = panel();
  ASSERT_TRUE(clickAt(kNextTabX, kTabsY));
  ASSERT_TRUE(panelChanged(before)) << "the queue did not show again";
  shoot("queue");
  auto upcomingInk = [&] {
    const zevo::test::Shot shot = screen.grab(xid);
    if (shot.empty()) return -1;
    return shot.count(1000, kListTop + 4 * kItem, 1200, kListTop + 8 * kItem, 0xB0, 0xFF);
  };
  const int upcoming = upcomingInk();
  ASSERT_GT(upcoming, 200) << "no upcoming rows where the test looks";
  ASSERT_TRUE(clickAt(kClearX, kClearY));
  EXPECT_TRUE(poll_until([&] { return upcomingInk() < upcoming / 4; }, 5s))
      << "\"Очистить\" left upcoming rows";
  shoot("cleared");

  // "F" over the shell; Escape closes; "F" opens and "F" closes.
  // Two of three samples, so a snowflake on one does not count.
  auto homeRowShows = [&] {
    int hits = 0;
    for (auto [px, py] : {std::pair{kHomeRowX, kHomeRowY}, std::pair{200, kHomeRowY - 8},
                          std::pair{210, kHomeRowY + 8}}) {
      auto p = pixel(bed.x.display(), wx + px, wy + py);
      hits += p && *p == 0x9B7BFF;
    }
    return hits >= 2;
  };
  // An empty spot of the sidebar, below its lists: no text field keeps the
  // focus, and nothing opens (the home page has tiles everywhere).
  ASSERT_TRUE(clickAt(130, 640));
  ASSERT_TRUE(poll_until(homeRowShows, 5s)) << "the shell's home row is not where the test looks";
  ASSERT_TRUE(key("f"));
  EXPECT_TRUE(poll_until([&] { return !homeRowShows(); }, 5s))
      << "F did not open the full-screen player";
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(poll_until(homeRowShows, 5s)) << "Escape did not close it";
  ASSERT_TRUE(key("f"));
  EXPECT_TRUE(poll_until([&] { return !homeRowShows(); }, 5s));
  ASSERT_TRUE(key("f"));
  EXPECT_TRUE(poll_until(homeRowShows, 5s)) << "F did not close it";
}

// Where the full-screen player's seek line shows the best moment, as
// fractions of the line; none when the picture shows no stretch.
struct LineStretch {
  double start = 0, end = 0;
};
std::optional<LineStretch> bestStretchIn(const zevo::test::Shot& shot, double played) {
  auto rgb = [&](int x, int y) {
    const std::uint32_t p = shot.at(x, y);
    return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  };
  // The theme's violet (the played part, the thumb and, lighter, the
  // stretch) against the grey rest of the line and the dark backdrop.
  auto violet = [&](int x, int y) {
    const auto [r, g, b] = rgb(x, y);
    return b >= 0xB0 && b - g >= 0x30 && r >= 0x60;
  };
  auto ink = [&](int x, int y) {
    if (y < 14) return false;
    const auto a = rgb(x, y), b = rgb(x, y - 14);
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[size_t(i)] - b[size_t(i)]));
    return d >= 0x18;
  };
  // The row with the longest violet run of a thin stroke (the stretch's
  // 4 px; not the selected tab or the play button).
  auto thin = [&](int x, int y) {
    return y >= 6 && y + 6 < shot.height && !violet(x, y - 6) && !violet(x, y + 6);
  };
  int bestY = -1, runX0 = 0, runX1 = 0;
  for (int y = 0; y < shot.height; ++y) {
    int x0 = -1, gap = 0;
    for (int x = 0; x < shot.width; ++x) {
      if (violet(x, y)) {
        if (x0 < 0) x0 = x;
        gap = 0;
        if (x - x0 > runX1 - runX0 && x - x0 >= 40 && thin(x, y) && thin(x0, y) &&
            thin((x0 + x) / 2, y)) {
          runX0 = x0;
          runX1 = x;
          bestY = y;
        }
      } else if (x0 >= 0 && ++gap > 8) {  // a snowflake over the stroke
        x0 = -1;
      }
    }
  }
  if (bestY < 0) return std::nullopt;
  // The thumb: a violet column 20 px high left of the stretch.
  int thumb = -1;
  for (int x = 0; x < runX0 - 4 && thumb < 0; ++x)
    if (violet(x, bestY - 7) && violet(x, bestY + 7) && violet(x, bestY)) thumb = x + 2;
  // The line's end: the last ink of the grey rest right of the stretch.
  int end = runX1, gap = 0;
  for (int x = runX1 + 1; x < shot.width && gap <= 6; ++x) {
    if (ink(x, bestY)) {
      end = x;
      gap = 0;
    } else {
      ++gap;
    }
  }
  if (thumb < 0 || end <= runX1 + 10 || played >= 1) return std::nullopt;
  // The thumb sits at `played` of the line, its round caps 2 px past the
  // stretch and the line's end.
  const double lineEnd = end - 2.0;
  const double width = (lineEnd - thumb) / (1 - played);
  const double x0 = lineEnd - width;
  return LineStretch{(runX0 + 2 - x0) / width, (runX1 - 2 - x0) / width};
}

TEST(PlayerScreensProgram, TheFullPlayersBestMomentLiesWhereTheSavedCommentsCrowd) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  zevo::test::TestServer& server = *bed.server;
  // As long as the saved answer says (201.5 s).
  const std::filesystem::path mp3 = bed.home.path() / "night201.mp3";
  ASSERT_TRUE(zevo::test::audio::run_quiet(
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
      "'sine=frequency=440:duration=201.5:sample_rate=44100' -ac 1 -c:a libmp3lame -b:a 32k '" +
      mp3.string() + "'"));
  ASSERT_TRUE(bed.serve(mp3));
  // Thirty comments between 2:09 and 2:11, all in bucket 64 of 100: the
  // smoothed heatmap peaks there (2:10) and is zero outside buckets 59 to
  // 69, so the best 30 s (15 buckets) are the first window holding them
  // all, from bucket 55 (1:50.8) to 2:20.8.
  nlohmann::json comments = nlohmann::json::array();
  for (int i = 0; i < 30; ++i)
    comments.push_back({{"id", 500 + i}, {"body", "drop"}, {"timestamp", 129'000 + 66 * i}});
  server.route(
      "GET", "/tracks/1001/comments",
      Reply::json(nlohmann::json{{"collection", comments}, {"next_href", nullptr}}.dump()));

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  ASSERT_TRUE(program.playFirstQuickResult(server, "night")) << "the player did not start";
  const auto started = std::chrono::steady_clock::now();
  // The click on an empty spot of the sidebar takes the focus from the
  // search field before the key, which queues behind it.
  ASSERT_TRUE(program.clickAt(130, 640));
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "f"}, bed.x.display()));
  ASSERT_TRUE(poll_until(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/tracks/1001/comments") return true;
        return false;
      },
      10s))
      << "nobody asked SoundCloud for the comments";
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = program.window();
  // Played: the time since the start, give or take the start-up latency.
  // Two pictures in a row must agree, so that a snowflake passing over the
  // line on one does not count.
  std::optional<LineStretch> stretch, before;
  zevo::test::Shot shot;
  ASSERT_TRUE(poll_until(
      [&] {
        shot = screen.grab(xid);
        const double played =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
            201.5;
        before = std::exchange(stretch, bestStretchIn(shot, played));
        return stretch && before && std::abs(stretch->start - before->start) < 0.005 &&
               std::abs(stretch->end - before->end) < 0.005;
      },
      15s))
      <<
      [&] {
        shot.writePng(zevo::test::test_shots_dir("player_screens_program") / "no_best_moment.png");
        return "no best moment on the full player's line";
      }();
  zevo::test::TestShots(screen, xid).keep(shot, "best_moment");
  const double peak = 130.0 / 201.5;
  EXPECT_LT(stretch->start, peak);
  EXPECT_GT(stretch->end, peak);
  EXPECT_NEAR(stretch->start, 0.55, 0.015) << "1:50.8 of 3:21.5";
  EXPECT_NEAR(stretch->end, 0.55 + 30 / 201.5, 0.015) << "2:20.8 of 3:21.5";
}

// Where the bottom row of a picture changes from the scrim to a box and
// back: the left and right edge of what stands on the window's foot, none
// when nothing does.
std::optional<std::pair<int, int>> footBox(const zevo::test::Shot& shot, int fromBottom) {
  const int y = shot.height - fromBottom;
  const std::uint32_t scrim = shot.at(4, y);
  auto differs = [&](int x) {
    const std::uint32_t p = shot.at(x, y);
    int d = 0;
    for (int sh : {16, 8, 0})
      d = std::max(d, std::abs(int(p >> sh & 0xFF) - int(scrim >> sh & 0xFF)));
    return d > 6;
  };
  int left = -1, right = -1;
  for (int x = 0; x < shot.width; ++x)
    if (differs(x)) {
      if (left < 0) left = x;
      right = x;
    }
  if (left < 0) return std::nullopt;
  return std::pair{left, right};
}

// Outside the shell the equaliser opens as a bottom sheet: a shared
// playlist's link (a second launch hands it over) opens its page over the
// main window with the compact player bar at its foot; the bar opens the
// full-screen player, whose track menu's "Эквалайзер" brings up the sheet,
// 560 wide on the window's foot, and its "Готово" takes it away again.
TEST(PlayerScreensProgram, OverAPushedPageTheFullPlayersEqualiserIsABottomSheet) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SoundCloudProgramBed bed;
  zevo::test::TestServer& server = *bed.server;
  // Long enough to play on through the whole test.
  const fs::path tone =
      zevo::test::audio::make_chirp(bed.home.path(), "long.mp3", 240, "-c:a libmp3lame -b:a 64k");
  ASSERT_TRUE(bed.serve(tone));

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  ASSERT_TRUE(program.playFirstQuickResult(server, "night")) << "the player did not start";
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());
  const unsigned long xid = program.window();
  const zevo::test::TestShots shots(screen, xid);
  auto shoot = [&](const zevo::test::Shot& shot, const std::string& name) {
    shots.keep(shot, name);
  };
  const zevo::test::Shot shell = screen.grab(xid);
  ASSERT_FALSE(shell.empty());
  const int w = shell.width, h = shell.height;

  // The link, from a second launch. The compact bar's title and artist
  // (still while its line moves) take the place of the shell bar's.
  auto barTexts = [&](const zevo::test::Shot& before) {
    return zevo::test::changed_shot(screen, xid, 70, h - 62, 290, 44, before);
  };
  const zevo::test::Shot foot = screen.grab(xid, 70, h - 62, 290, 44);
  ASSERT_TRUE(program.handOver({"redadarur://p/eqsheet"}));
  ASSERT_FALSE(barTexts(foot).empty()) << "the playlist page did not come up";
  shoot(screen.grab(xid), "eq_10_pushed_page");

  // The compact bar (64 high, 8 above the foot) opens the full-screen
  // player over the page.
  const zevo::test::Shot header = screen.grab(xid, w - 200, 0, 200, 48);
  ASSERT_TRUE(program.clickAt(300, h - 8 - 32));
  const zevo::test::Shot fullHeader =
      zevo::test::changed_shot(screen, xid, w - 200, 0, 200, 48, header);
  ASSERT_FALSE(fullHeader.empty()) << "the compact bar did not open the full-screen player";
  shoot(screen.grab(xid), "eq_20_full_player");

  // Its "Ещё" (the header's last button) opens the track menu, a sheet
  // whose rows cover the up-next list (which holds still while the seek
  // line moves).
  auto rows = [&](const zevo::test::Shot& before) {
    return zevo::test::changed_shot(screen, xid, 380, 380, 300, 180, before);
  };
  const zevo::test::Shot upNext = screen.grab(xid, 380, 380, 300, 180);
  ASSERT_TRUE(program.clickAt(w - 22 - 22, 2 + 22));
  const zevo::test::Shot menu = rows(upNext);
  ASSERT_FALSE(menu.empty()) << "the track menu did not open";
  shoot(screen.grab(xid), "eq_30_menu");

  // "Эквалайзер", the fourth row of the menu sheet.
  ASSERT_TRUE(program.clickAt(460, 544));
  ASSERT_FALSE(rows(menu).empty()) << "nothing came of \"Эквалайзер\"";
  const zevo::test::Shot sheet = screen.grab(xid);
  shoot(sheet, "eq_40_sheet");
  const auto box = footBox(sheet, 3);
  ASSERT_TRUE(box) << "nothing stands on the window's foot";
  EXPECT_NEAR(box->second - box->first + 1, 560, 4) << "not the 560 wide sheet";
  EXPECT_NEAR((box->first + box->second) / 2.0, w / 2.0, 4);

  // "Готово" at the sheet's lower right closes it; the full-screen player
  // stays.
  const zevo::test::Shot sheetRows = screen.grab(xid, 380, 380, 300, 180);
  ASSERT_TRUE(program.clickAt(box->second - 40, h - 54));
  ASSERT_FALSE(rows(sheetRows).empty()) << "\"Готово\" did nothing";
  EXPECT_FALSE(footBox(screen.grab(xid), 3)) << "the sheet did not close";
  EXPECT_EQ(screen.grab(xid, w - 200, 0, 200, 48).rgb, fullHeader.rgb)
      << "the full-screen player went with the sheet";
}

}  // namespace
}  // namespace zevo::ui::test
