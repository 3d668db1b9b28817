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
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_lyrics.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/private_x.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;
using zevo::test::Reply;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// In window coordinates of the 1280 × 820 window: the search field, the
// first quick result and the side panel's "Текст" tab.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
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

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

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

// The program's visible window once it shows; 0 when none does in 20 s.
unsigned long programWindow(GSubprocess* app, const std::string& display) {
  const std::string pid = g_subprocess_get_identifier(app);
  unsigned long window = 0;
  waitFor(
      [&] {
        auto found =
            zevo::test::run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display);
        if (!found || found->empty()) return false;
        window = std::stoul(found->substr(0, found->find('\n')));
        return true;
      },
      20s);
  return window;
}

bool clickIn(unsigned long window, const std::string& display, int x, int y) {
  return zevo::test::run_tool({"xdotool", "mousemove", "--window", std::to_string(window),
                               std::to_string(x), std::to_string(y), "click", "1"},
                              display)
      .has_value();
}

std::filesystem::path shotsDir() {
  const std::filesystem::path dir =
      std::filesystem::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "lyrics_program";
  std::filesystem::create_directories(dir);
  return dir;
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
  if (!zevo::test::run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  const std::filesystem::path mp3 = home.path() / "night40.mp3";
  ASSERT_TRUE(zevo::test::audio::run_quiet(
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
      "'sine=frequency=440:duration=40:sample_rate=44100' -ac 2 -c:a libmp3lame -b:a 64k '" +
      mp3.string() + "'"));
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path(), mp3));
  const std::string lrclib =
      zevo::test::read_file(zevo::test::fixture("lyrics/lrclib_night_drive.json"));
  server.route("GET", "/lrclib/api/get", Reply::json(lrclib));
  server.route("GET", "/lrclib/api/search", Reply::json("[" + lrclib + "]"));
  auto providers = providersAt(server);
  // Every outside lyrics source on the same server: only LRCLIB answers.
  auto lyricsHosts = lyricsHostsAt(server);

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  const unsigned long window = programWindow(app, x.display());
  ASSERT_NE(window, 0u) << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  auto mpris = [&](const char* name) {
    return zevo::test::mpris_player_property(session, kMprisName, name);
  };
  ASSERT_TRUE(waitFor([&] { return mpris("PlaybackStatus").has_value(); }, 20s));
  auto clickAt = [&](int wx, int wy) { return clickIn(window, x.display(), wx, wy); };
  zevo::test::Screen screen(x.display());
  ASSERT_TRUE(screen.ok());

  // "Night Drive" from the quick results.
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "type", "--delay", "50", "night"}, x.display()));
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      10s));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
  ASSERT_TRUE(waitFor([&] { return mpris("PlaybackStatus") == "Playing"; }, 20s))
      << "the player did not start";
  const auto playing = std::chrono::steady_clock::now();
  ASSERT_EQ(mpris("Metadata"), "Night Drive");

  // "Текст": the lyrics come from the saved LRCLIB answer.
  ASSERT_TRUE(clickAt(kLyricsTabX, kTabsY));
  ASSERT_TRUE(waitFor(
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
      shot.writePng(home.path() / "lyrics-panel.png");
      return -3;
    }
    return brightBand(bands);
  };
  std::vector<int> seen;
  ASSERT_TRUE(waitFor(
      [&] {
        int expected = -1;
        const int lit = litLine(playing, 0, &expected);
        if (lit < -1 || expected < 0) return false;
        EXPECT_EQ(lit, expected) << "at the engine's position";
        if (seen.empty() || seen.back() != lit) seen.push_back(lit);
        return seen.size() >= 2;
      },
      20s))
      << "the lit line did not follow the position";

  // A click on the fifth line seeks there (17 s): it lights at once, stays
  // lit (the player plays from there), and the sixth follows at 21 s.
  const zevo::test::Shot shot = screen.grab(window);
  const auto bands = bandsOf(shot);
  ASSERT_EQ(bands.size(), kLineTimes.size());
  ASSERT_TRUE(clickAt((kPanelStrip.x0 + kPanelStrip.x1) / 2, (bands[4].y0 + bands[4].y1) / 2));
  const auto clicked = std::chrono::steady_clock::now();
  // Off the panel: a hovered line is drawn bright too.
  ASSERT_TRUE(zevo::test::run_tool(
      {"xdotool", "mousemove", "--window", std::to_string(window), "600", "40"}, x.display()));
  seen.clear();
  EXPECT_TRUE(waitFor(
      [&] {
        int expected = -1;
        const int lit = litLine(clicked, 17.0, &expected);
        if (lit < -1) return false;
        EXPECT_EQ(lit, expected) << "after the seek";
        if (seen.empty() || seen.back() != lit) seen.push_back(lit);
        return seen.size() >= 2;
      },
      10s))
      << "the click did not seek to the line";
  EXPECT_EQ(seen, (std::vector<int>{4, 5}));

  // Back to the first line, then "Позже на 0,5 с" four times from the
  // panel's options menu: every line lights 2 s later from then on.
  const auto lines = bandsOf(screen.grab(window));
  ASSERT_EQ(lines.size(), kLineTimes.size());
  ASSERT_TRUE(clickAt((kPanelStrip.x0 + kPanelStrip.x1) / 2, (lines[0].y0 + lines[0].y1) / 2));
  auto restarted = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(clickAt(kOptionsX, kOptionsY));
    std::this_thread::sleep_for(500ms);
    if (i == 1) screen.grab(window).writePng(shotsDir() / "lyrics-options.png");
    // With an offset set the menu also offers its reset, above the tempo.
    ASSERT_TRUE(clickAt(kLaterX, i == 0 ? kLaterY : kLaterWithResetY));
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(zevo::test::run_tool(
      {"xdotool", "mousemove", "--window", std::to_string(window), "600", "40"}, x.display()));
  lyricsOffset = 2.0;
  seen.clear();
  EXPECT_TRUE(waitFor(
      [&] {
        int expected = -1;
        const int lit = litLine(restarted, 1.0, &expected);
        if (lit < -1 || expected < 0) return false;
        EXPECT_EQ(lit, expected) << "with the offset";
        if (seen.empty() || seen.back() != lit) seen.push_back(lit);
        return seen.size() >= 2;
      },
      12s))
      << "the offset did not move the lit line";

  // Six "Темп текста быстрее": the lyric clock runs 1.3 times as fast. A
  // tap on the first line then seeks to 1 ÷ 1.3 + 2 s, and the lit line
  // moves on at (position + lead − offset) × 1.3: the third line already
  // at 8.7 s, where a clock at 1.0 would still show the second until 10.8 s.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(clickAt(kOptionsX, kOptionsY));
    std::this_thread::sleep_for(500ms);
    if (i == 1) screen.grab(window).writePng(shotsDir() / "lyrics-tempo.png");
    ASSERT_TRUE(clickAt(kLaterX, i == 0 ? kFasterY : kFasterWithResetY));
    std::this_thread::sleep_for(300ms);
  }
  lyricsTempo = 1.3;
  const auto tempoLines = bandsOf(screen.grab(window));
  ASSERT_EQ(tempoLines.size(), kLineTimes.size());
  ASSERT_TRUE(
      clickAt((kPanelStrip.x0 + kPanelStrip.x1) / 2, (tempoLines[0].y0 + tempoLines[0].y1) / 2));
  restarted = std::chrono::steady_clock::now();
  const double restartedAt = 1.0 / lyricsTempo + lyricsOffset;
  ASSERT_TRUE(zevo::test::run_tool(
      {"xdotool", "mousemove", "--window", std::to_string(window), "600", "40"}, x.display()));
  seen.clear();
  EXPECT_TRUE(waitFor(
      [&] {
        int expected = -1;
        const int lit = litLine(restarted, restartedAt, &expected);
        if (lit < -1 || expected < 0) return false;
        EXPECT_EQ(lit, expected) << "with the tempo";
        if (seen.empty() || seen.back() != lit) seen.push_back(lit);
        return seen.size() >= 3;
      },
      15s))
      << "the tempo did not move the lit line";
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

  // "F" opens the full-screen player; its "Текст" tab shows the same lines,
  // the one at the position lit.
  ASSERT_TRUE(clickAt(130, 640));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "f"}, x.display()));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(clickAt(kFullLyricsTabX, kFullTabsY));
  ASSERT_TRUE(zevo::test::run_tool(
      {"xdotool", "mousemove", "--window", std::to_string(window), "200", "720"}, x.display()));
  // Past the tab's cross-fade, the lit line is the one at the position.
  std::this_thread::sleep_for(600ms);
  int lastLit = -9, lastExpected = -9;
  EXPECT_TRUE(waitFor(
      [&] {
        int expected = -1;
        const int lit = litLine(restarted, restartedAt, &expected, kFullStrip);
        if (lit < -1) return false;
        lastLit = lit;
        lastExpected = expected;
        return lit == expected;
      },
      6s))
      << "the full player's lyrics tab lit line " << lastLit << ", not " << lastExpected;

  // Escape closes it; the bar's cover opens the now-playing page, whose
  // lyrics column beside the artwork lights the same line.
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "Escape"}, x.display()));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(clickAt(8 + 18 + 26, 820 - 48));
  std::this_thread::sleep_for(1000ms);
  lastLit = lastExpected = -9;
  EXPECT_TRUE(waitFor(
      [&] {
        int expected = -1;
        const int lit = litLine(restarted, restartedAt, &expected, kNowPlayingStrip);
        if (lit < -1) return false;
        lastLit = lit;
        lastExpected = expected;
        return lit == expected;
      },
      6s))
      << "the now-playing page's lyrics column lit line " << lastLit << ", not " << lastExpected;
  zevo::test::quit_over_mpris(app, kMprisName);
  g_object_unref(session);
}

// Signed in: a remembered line typed into the search field finds its song
// through the service's lyric-line search (the YouTube results have no
// lyrics here), the search page shows the hit with the matched line, and
// its "Слушать" plays the track.
TEST(LyricsProgram, ALyricLineTypedInTheSearchFindsItsSongAndItsCardPlaysIt) {
  if (!zevo::test::run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  auto providers = providersAt(server);
  auto lyricsHosts = lyricsHostsAt(server);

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
  zevo::test::write_program_session(home.path(), "tok-l", 7, "seven");

  GSubprocess* app = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(),
                                                       home.path(), home.path() / "program.log");
  ASSERT_NE(app, nullptr);
  struct Quit {
    GSubprocess* app;
    ~Quit() { zevo::test::quit_over_mpris(app, kMprisName); }
  } quit{app};
  const unsigned long window = programWindow(app, x.display());
  ASSERT_NE(window, 0u) << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  auto mpris = [&](const char* name) {
    return zevo::test::mpris_player_property(session, kMprisName, name);
  };
  ASSERT_TRUE(waitFor([&] { return mpris("PlaybackStatus").has_value(); }, 20s));
  auto clickAt = [&](int wx, int wy) { return clickIn(window, x.display(), wx, wy); };
  zevo::test::Screen screen(x.display());
  ASSERT_TRUE(screen.ok());

  // A line, not a title: typed and sent with Enter.
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(zevo::test::run_tool(
      {"xdotool", "type", "--delay", "40", "waiting for a ride in the"}, x.display()));
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "Return"}, x.display()));
  ASSERT_TRUE(waitFor([&] { return !lyrics.queries().empty(); }, 20s))
      << "the service was not asked for the line";
  EXPECT_EQ(lyrics.queries().front(), "waiting for a ride in the");

  // The hit's card: the title, the matched line and the artist, and its
  // "Слушать" under them.
  std::this_thread::sleep_for(1500ms);
  const zevo::test::Shot shot = screen.grab(window);
  shot.writePng(shotsDir() / "lyric-hit.png");
  ASSERT_TRUE(clickAt(kHitPlayX, kHitPlayY));
  ASSERT_TRUE(waitFor([&] { return mpris("PlaybackStatus") == "Playing"; }, 20s))
      << "the hit did not play";
  EXPECT_EQ(mpris("Metadata"), "Night Drive");
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
