// The real zevo_music on a private X server and session bus, SoundCloud
// and LRCLIB on saved answers: "Night Drive" plays (a 40 s sine on the
// file PCM), the side panel's "Текст" tab shows its synced lyrics from the
// saved LRCLIB answer, the bright line is the one at the engine's position
// (the time played since the start, pictured well inside a line), and a
// click on a line seeks the player there: it stays lit and the next one
// follows on time; four "Позже на 0,5 с" from the panel's options menu
// light every line 2 s later, six "Темп текста быстрее" run the lyric
// clock 1.3 times as fast (a tapped line seeks to its time at that tempo),
// also in the full-screen player's "Текст" tab and the now-playing page's
// lyrics column. Signed in, a lyric line typed
// in the search finds its song through the service and its card plays it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_lyrics.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;
using zevo::test::poll_until;
using zevo::test::Reply;

// In window coordinates of the 1280 × 820 window: the search field and the
// side panel's "Текст" tab.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kLyricsTabX = 1097, kTabsY = 66;
// The side panel's lyrics options button and its menu's "Позже на 0,5 с".
constexpr int kOptionsX = 1239, kOptionsY = 699;
constexpr int kLaterX = 1075, kLaterY = 516, kLaterWithResetY = 476;
// "Темп текста быстрее" below them while the offset is set, first without
// "Сбросить темп текста" (which then grows the menu upwards by a row).
constexpr int kFasterY = 605, kFasterWithResetY = 565;
// The search page's lyric hit card: its play button.
constexpr int kHitPlayX = 457, kHitPlayY = 303;
// Where lines are looked for: a strip across the middle of the side
// panel, below its tabs and above its corner controls, and one under the
// full-screen player's tabs (whose "Текст" tab is at kFullLyricsTabX).
// A pixel whose brightest channel reaches `text` belongs to a line (past
// lines of the large layout are faint).
struct Strip {
  int x0, x1, y0, y1;
  int text = 0x40;
};
constexpr Strip kPanelStrip{960, 1150, 96, 680};
constexpr Strip kFullStrip{400, 700, 345, 800};
constexpr Strip kNowPlayingStrip{785, 1000, 170, 700, 0x26};
constexpr int kFullLyricsTabX = 820, kFullTabsY = 311;
// The saved lines' times.
const std::vector<double> kLineTimes{1, 5, 9, 13, 17, 21};
constexpr double kLead = 0.22;
// How far the time played may be from the time since the start was seen.
constexpr double kSlack = 0.7;

// Every outside lyrics source on `server`, under its own path.
std::vector<std::unique_ptr<zevo::test::EnvGuard>> lyricsHostsAt(
    const zevo::test::TestServer& server) {
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> hosts;
  for (auto [name, path] :
       {std::pair{"ZEVO_LRCLIB_URL", "/lrclib"}, std::pair{"ZEVO_MUSIXMATCH_URL", "/mxm"},
        std::pair{"ZEVO_NETEASE_URL", "/netease"}, std::pair{"ZEVO_GENIUS_URL", "/genius"}})
    hosts.push_back(std::make_unique<zevo::test::EnvGuard>(name, server.url(path)));
  return hosts;
}

std::filesystem::path shotsDir() {
  return zevo::test::test_shots_dir("lyrics_program");
}

// The line the panel should light at `position` with the track's lyrics
// offset and tempo.
int expectedLine(double position, double offset, double tempo) {
  const double lyricTime = (position + kLead - offset) * tempo;
  int line = -1;
  for (int i = 0; i < int(kLineTimes.size()); ++i)
    if (kLineTimes[size_t(i)] <= lyricTime) line = i;
  return line;
}

// The lines of the strip as bands of rows holding text, top to bottom,
// with the number of bright pixels in each. A row holds text when many
// of its pixels are lit, so the window's falling snowflakes (a few pixels
// wide) make no band, and a band is at least a text line high.
struct Band {
  int y0 = 0, y1 = 0, bright = 0;
};
std::vector<Band> bandsOf(const zevo::test::Shot& shot, const Strip& strip = kPanelStrip) {
  auto channel = [](std::uint32_t p) {
    return std::max({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
  };
  std::vector<Band> bands;
  int gap = 99;
  for (int y = strip.y0; y < std::min(strip.y1, shot.height); ++y) {
    int lit = 0, bright = 0;
    for (int x = strip.x0; x < std::min(strip.x1, shot.width); ++x) {
      const int c = channel(shot.at(x, y));
      lit += c >= strip.text;
      bright += c >= 0xC0;
    }
    if (lit < 16) {
      ++gap;
      continue;
    }
    if (gap >= 4 || bands.empty()) bands.push_back({y, y + 1, 0});
    bands.back().y1 = y + 1;
    bands.back().bright += bright;
    gap = 0;
  }
  std::erase_if(bands, [](const Band& b) { return b.y1 - b.y0 < 8; });
  return bands;
}

// The index of the one band drawn in full colour, or -1.
int brightBand(const std::vector<Band>& bands) {
  int found = -1;
  for (int i = 0; i < int(bands.size()); ++i) {
    if (bands[size_t(i)].bright < 150) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

TEST(LyricsProgram, TheLyricsTabLightsTheLineAtThePlayersPositionAndAClickSeeks) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  const auto mp3 = makeToneMp3(bed.home.path(), "night40.mp3", 40);
  ASSERT_TRUE(mp3);
  ASSERT_TRUE(bed.serve(*mp3));
  zevo::test::TestServer& server = *bed.server;
  const std::string lrclib =
      zevo::test::read_file(zevo::test::fixture("lyrics/lrclib_night_drive.json"));
  server.route("GET", "/lrclib/api/get", Reply::json(lrclib));
  server.route("GET", "/lrclib/api/search", Reply::json("[" + lrclib + "]"));
  // Every outside lyrics source on the same server: only LRCLIB answers.
  auto lyricsHosts = lyricsHostsAt(server);

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  const unsigned long window = program.window();
  auto clickAt = [&](int wx, int wy) { return program.clickAt(wx, wy); };
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());

  // "Night Drive" from the quick results.
  ASSERT_TRUE(program.playFirstQuickResult(server, "night")) << "the player did not start";
  const auto playing = std::chrono::steady_clock::now();
  ASSERT_EQ(program.title(), "Night Drive");

  // "Текст": the lyrics come from the saved LRCLIB answer.
  ASSERT_TRUE(clickAt(kLyricsTabX, kTabsY));
  ASSERT_TRUE(poll_until(
      [&] {
        for (const auto& r : server.requests())
          if (r.path.rfind("/lrclib/api/", 0) == 0) return true;
        return false;
      },
      15s))
      << "nobody asked LRCLIB";

  // The bright line is the one at the position. The engine's position is
  // the time played since the start (or since a seek): a picture counts
  // only when that time is well inside one line, whatever the start-up
  // and output latency.
  double lyricsOffset = 0;  // the track's lyrics offset, seconds
  double lyricsTempo = 1;   // and its tempo
  auto litLine = [&](std::chrono::steady_clock::time_point since, double from, int* expected,
                     const Strip& strip = kPanelStrip) {
    auto playedAt = [&] {
      return from + std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    const double before = playedAt();
    const zevo::test::Shot shot = screen.grab(window);
    const double after = playedAt();
    if (shot.empty()) return -2;
    const int a = expectedLine(before - kSlack, lyricsOffset, lyricsTempo),
              b = expectedLine(after + kSlack, lyricsOffset, lyricsTempo);
    if (a != b) return -2;
    *expected = a;
    const auto bands = bandsOf(shot, strip);
    if (bands.size() != kLineTimes.size()) {
      shot.writePng(bed.home.path() / "lyrics-panel.png");
      return -3;
    }
    return brightBand(bands);
  };
  // Pictures until `count` lines were lit in turn, each the one at the time
  // played (`from` seconds at `since`); `seen` lists them.
  std::vector<int> seen;
  auto followed = [&](std::chrono::steady_clock::time_point since, double from, std::size_t count,
                      const char* when, std::chrono::milliseconds limit) {
    seen.clear();
    return poll_until(
        [&] {
          int expected = -1;
          const int lit = litLine(since, from, &expected);
          if (lit < -1 || expected < 0) return false;
          EXPECT_EQ(lit, expected) << when;
          if (seen.empty() || seen.back() != lit) seen.push_back(lit);
          return seen.size() >= count;
        },
        limit, 20ms);
  };
  // A click in the middle of the panel's line `index`, then the pointer off
  // the panel (a hovered line is drawn bright too); the time of the click.
  std::optional<std::chrono::steady_clock::time_point> clicked;
  auto clickLine = [&](std::size_t index) -> ::testing::AssertionResult {
    clicked.reset();
    const auto bands = bandsOf(screen.grab(window));
    if (bands.size() != kLineTimes.size())
      return ::testing::AssertionFailure() << bands.size() << " lines in the panel";
    if (!clickAt((kPanelStrip.x0 + kPanelStrip.x1) / 2, (bands[index].y0 + bands[index].y1) / 2))
      return ::testing::AssertionFailure() << "no click";
    clicked = std::chrono::steady_clock::now();
    return ::testing::AssertionSuccess();
  };
  // The panel's options menu `times` over, each time its entry at `firstY`
  // the first time and at `laterY` after (the menu grows by a reset row);
  // the second menu's picture is kept as `picture`.
  auto chooseOption = [&](int times, int firstY, int laterY,
                          const std::string& picture) -> ::testing::AssertionResult {
    for (int i = 0; i < times; ++i) {
      if (!clickAt(kOptionsX, kOptionsY)) return ::testing::AssertionFailure() << "no click";
      std::this_thread::sleep_for(500ms);
      if (i == 1) screen.grab(window).writePng(shotsDir() / picture);
      if (!clickAt(kLaterX, i == 0 ? firstY : laterY))
        return ::testing::AssertionFailure() << "no click";
      std::this_thread::sleep_for(300ms);
    }
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(followed(playing, 0, 2, "at the engine's position", 20s))
      << "the lit line did not follow the position";

  // A click on the fifth line seeks there (17 s): it lights at once, stays
  // lit (the player plays from there), and the sixth follows at 21 s.
  ASSERT_TRUE(clickLine(4));
  ASSERT_TRUE(program.moveTo(600, 40));
  EXPECT_TRUE(followed(*clicked, 17.0, 2, "after the seek", 10s))
      << "the click did not seek to the line";
  EXPECT_EQ(seen, (std::vector<int>{4, 5}));

  // Back to the first line, then "Позже на 0,5 с" four times from the
  // panel's options menu: every line lights 2 s later from then on. With an
  // offset set the menu also offers its reset, above the tempo.
  ASSERT_TRUE(clickLine(0));
  auto restarted = *clicked;
  ASSERT_TRUE(chooseOption(4, kLaterY, kLaterWithResetY, "lyrics-options.png"));
  ASSERT_TRUE(program.moveTo(600, 40));
  lyricsOffset = 2.0;
  EXPECT_TRUE(followed(restarted, 1.0, 2, "with the offset", 12s))
      << "the offset did not move the lit line";

  // Six "Темп текста быстрее": the lyric clock runs 1.3 times as fast. A
  // tap on the first line then seeks to 1 ÷ 1.3 + 2 s, and the lit line
  // moves on at (position + lead − offset) × 1.3: the third line already
  // at 8.7 s, where a clock at 1.0 would still show the second until 10.8 s.
  ASSERT_TRUE(chooseOption(6, kFasterY, kFasterWithResetY, "lyrics-tempo.png"));
  lyricsTempo = 1.3;
  ASSERT_TRUE(clickLine(0));
  restarted = *clicked;
  const double restartedAt = 1.0 / lyricsTempo + lyricsOffset;
  ASSERT_TRUE(program.moveTo(600, 40));
  EXPECT_TRUE(followed(restarted, restartedAt, 3, "with the tempo", 15s))
      << "the tempo did not move the lit line";
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

  // The lit line of `strip` is the one at the position (the last seen and
  // the one expected in `lastLit`, `lastExpected`).
  int lastLit = -9, lastExpected = -9;
  auto litAtPosition = [&](const Strip& strip) {
    lastLit = lastExpected = -9;
    return poll_until(
        [&] {
          int expected = -1;
          const int lit = litLine(restarted, restartedAt, &expected, strip);
          if (lit < -1) return false;
          lastLit = lit;
          lastExpected = expected;
          return lit == expected;
        },
        6s, 20ms);
  };

  // "F" opens the full-screen player; its "Текст" tab shows the same lines,
  // the one at the position lit.
  ASSERT_TRUE(clickAt(130, 640));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(program.key("f"));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(clickAt(kFullLyricsTabX, kFullTabsY));
  ASSERT_TRUE(program.moveTo(200, 720));
  // Past the tab's cross-fade, the lit line is the one at the position.
  std::this_thread::sleep_for(600ms);
  EXPECT_TRUE(litAtPosition(kFullStrip))
      << "the full player's lyrics tab lit line " << lastLit << ", not " << lastExpected;

  // Escape closes it; the bar's cover opens the now-playing page, whose
  // lyrics column beside the artwork lights the same line.
  ASSERT_TRUE(program.key("Escape"));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(clickAt(8 + 18 + 26, 820 - 48));
  std::this_thread::sleep_for(1000ms);
  EXPECT_TRUE(litAtPosition(kNowPlayingStrip))
      << "the now-playing page's lyrics column lit line " << lastLit << ", not " << lastExpected;
}

// Signed in: a remembered line typed into the search field finds its song
// through the service's lyric-line search (the YouTube results have no
// lyrics here), the search page shows the hit with the matched line, and
// its "Слушать" plays the track.
TEST(LyricsProgram, ALyricLineTypedInTheSearchFindsItsSongAndItsCardPlaysIt) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  auto lyricsHosts = lyricsHostsAt(*bed.server);

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-l", 7, "seven");
  zevo::test::FakeLyrics lyrics(svc);
  lyrics.set_token("tok-l");
  lyrics.add_hit("Waiting for a ride in the dark", {{"source", "soundcloud"},
                                                    {"id", "1001"},
                                                    {"title", "Night Drive"},
                                                    {"artist", "Neon Rider"},
                                                    {"duration_sec", 8}});
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(bed.home.path(), "tok-l", 7, "seven");

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  zevo::test::Screen screen(bed.x.display());
  ASSERT_TRUE(screen.ok());

  // A line, not a title: typed and sent with Enter.
  ASSERT_TRUE(program.clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(program.type("waiting for a ride in the"));
  ASSERT_TRUE(program.key("Return"));
  ASSERT_TRUE(poll_until([&] { return !lyrics.queries().empty(); }, 20s))
      << "the service was not asked for the line";
  EXPECT_EQ(lyrics.queries().front(), "waiting for a ride in the");

  // The hit's card: the title, the matched line and the artist, and its
  // "Слушать" under them.
  std::this_thread::sleep_for(1500ms);
  const zevo::test::Shot shot = screen.grab(program.window());
  shot.writePng(shotsDir() / "lyric-hit.png");
  ASSERT_TRUE(program.clickAt(kHitPlayX, kHitPlayY));
  ASSERT_TRUE(poll_until([&] { return program.status() == "Playing"; }, 20s))
      << "the hit did not play";
  EXPECT_EQ(program.title(), "Night Drive");
}

}  // namespace
}  // namespace zevo::ui::test
