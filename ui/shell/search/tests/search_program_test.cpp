// The real zevo_music on a private X server of its own (so parallel tests
// cannot take its pointer or keyboard), a private session bus and private
// XDG folders, its core's providers on saved answers: a click into the
// shell's search field and "night" typed through the X server show the
// quick results, a click on the SoundCloud track plays it (MPRIS2 says
// "Playing" with its title) and its audio reaches the ALSA file PCM; the
// player bar's heart then adds the playing track to the favourites.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using zevo::test::poll_until;

// The player bar's heart: the first of the two buttons in the pill that
// ends the bar's left block (flex 10 of 35 of the content row inside the
// shell's 8 px inset and the bar's 18 px padding), 48 px above the
// window's bottom.
int heartX(int windowWidth) { return int(8 + 18 + (windowWidth - 16 - 36 - 24) * 10.0 / 35 - 48); }
constexpr int kHeartFromBottom = 48;

// How often the library under `home` lists the track as a favourite (read
// while the program runs; none while there is no library yet).
std::optional<std::string> favouriteRows(const fs::path& home, const std::string& provider,
                                         const std::string& id) {
  return zevo::test::program_query(home, "SELECT COUNT(*) FROM favorites WHERE provider_id = '" +
                                             provider + "' AND external_id = '" + id + "'");
}

// Whether sound reaches the bed's ALSA file PCM within 20 s.
bool soundReached(SoundCloudProgramBed& bed) {
  return poll_until(
      [&] {
        const auto samples = zevo::test::audio::read_s16(bed.alsa.capture());
        return zevo::test::audio::first_sound(samples, 256) >= 0;
      },
      20s);
}

TEST(SearchProgram, TypingIntoTheShellShowsQuickResultsAndClickingOnePlaysIt) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window, or the UI started no MPRIS2";

  // A click into the field and "night" typed: the quick results come from
  // the core's SoundCloud search after 260 ms, and the first one plays.
  ASSERT_TRUE(program.playFirstQuickResult(server, "night")) << "the player did not start";
  EXPECT_TRUE(poll_until(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/queries" && r.query_param("q") == "night") return true;
        return false;
      },
      10s))
      << "no suggestions were asked for";
  EXPECT_EQ(program.title(), "Night Drive");
  EXPECT_TRUE(soundReached(bed)) << "no sound reached the ALSA file PCM";

  EXPECT_EQ(favouriteRows(bed.home.path(), "soundcloud", "1001"), "0");
  const auto geometry = program.geometry();
  ASSERT_TRUE(geometry);
  ASSERT_GT(heartX(geometry->width), 0);
  ASSERT_TRUE(program.clickAt(heartX(geometry->width), geometry->height - kHeartFromBottom));
  EXPECT_TRUE(
      poll_until([&] { return favouriteRows(bed.home.path(), "soundcloud", "1001") == "1"; }, 10s))
      << "the player bar's heart did not add the playing track";
}

TEST(SearchProgram, AYouTubeMusicSearchAnswerGivesAQuickResultThatPlays) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  SoundCloudProgramBed bed;
  ASSERT_TRUE(bed.serve());
  zevo::test::TestServer& server = *bed.server;
  using zevo::test::fixture;
  using zevo::test::read_file;
  using zevo::test::Reply;
  server.route("GET", "/yt/sw.js_data",
               Reply::text(200, read_file(fixture("youtube/sw_js_data.txt")), "text/javascript"));
  server.route("POST", "/ytm/youtubei/v1/search",
               Reply::json(read_file(fixture("youtube/music_search_songs.json"))));
  // The player answer's one direct audio format is the saved MP3.
  server.route("POST", "/yt/youtubei/v1/player",
               Reply::json(R"({"playabilityStatus": {"status": "OK"}, "streamingData":
                   {"adaptiveFormats": [{"itag": 140, "mimeType": "audio/mpeg", "bitrate": 128000,
                    "url": ")" +
                           server.url("/cdn/1001.128.mp3") + R"("}]}})"));

  zevo::test::ProgramRun program(bed.x.display(), bed.home.path());
  ASSERT_TRUE(program.up()) << "no window, or the UI started no MPRIS2";
  // Of the saved answers only the YouTube song matches "never".
  ASSERT_TRUE(program.playFirstQuickResult(server, "never")) << "the player did not start";
  auto asked = [&](const char* path) {
    for (const auto& r : server.requests())
      if (r.path == path) return true;
    return false;
  };
  EXPECT_TRUE(asked("/ytm/youtubei/v1/search"));
  EXPECT_TRUE(asked("/yt/youtubei/v1/player"));
  EXPECT_EQ(program.title(), "Never Gonna Give You Up");
  EXPECT_TRUE(soundReached(bed)) << "no sound reached the ALSA file PCM";
  // The player bar with the YouTube song, for a look.
  const auto shot = program.settled();
  if (!shot.empty())
    shot.writePng(zevo::test::test_shots_dir("search_program") / "youtube_playing.png");
}

}  // namespace
}  // namespace zevo::ui::test
