// The real zevo_music on an X server of its own, signed in to the fake
// service, SoundCloud and the outside catalogues on saved answers, started
// with a shared playlist's link: the playlist's page is pushed over the
// shell, where no shell navigation is at hand; its row's track menu opens
// the artist ("Профиль автора") as a pushed page of its own, which looks
// the artist up on SoundCloud and lists the artist's tracks and releases; a release's card
// pushes the album page, whose row plays. Screenshots of each step go to
// ZEVO_TEST_SHOTS when it is set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/fake_shared_playlists.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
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
// The first row's menu button in the pushed playlist page and its menu's
// artist entry, the first release card of the pushed artist page and the
// first row of the pushed album page (window pixels).
constexpr int kMenuX = 1234, kMenuY = 286;
constexpr int kArtistX = 560, kArtistY = 736;
constexpr int kReleaseX = 580, kReleaseY = 660;
constexpr int kAlbumRowX = 640, kAlbumRowY = 592;

// The program started with the shared playlist's link, signed in, with
// SoundCloud, iTunes (the artist's releases, the single's lookup) and
// Deezer (nothing) on saved answers.
class PushedCataloguePages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(bed.serve());
    serveCatalogueAnswers(server);
    data.add_user("tok-7", 7, "seven");
    zevo::test::write_program_session(bed.home.path(), "tok-7", 7, "seven");
    shared.put("c0de", R"({"name":"Night","owner":"vera","tracks":[
        {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201}]})");

    env.push_back(std::make_unique<zevo::test::EnvGuard>("ZEVO_SERVICE_URL", service.base_url()));
    env.push_back(std::make_unique<zevo::test::EnvGuard>("ZEVO_ITUNES_URL", server.url("/itunes")));
    env.push_back(std::make_unique<zevo::test::EnvGuard>("ZEVO_DEEZER_URL", server.url("/deezer")));

    program = std::make_unique<zevo::test::ProgramRun>(
        bed.x.display(), bed.home.path(),
        zevo::test::ProgramRun::Options{.args = {"redadarur://playlist/c0de"}});
    ASSERT_TRUE(program->up()) << "no window or no MPRIS player";
    shots = std::make_unique<zevo::test::TestShots>(screen, program->window());
    ASSERT_TRUE(poll_until(
        [&] { return !service.requests_to("GET", "/api/share/playlist/c0de").empty(); }, 20s))
        << "the shared playlist was not asked for";
    std::this_thread::sleep_for(2000ms);  // the pushed page settles
  }

  void shot(const std::string& name) { shots->keep(screen.grab(program->window()), name); }
  // The pointer rests on the target before the click, so the hover it
  // brings is drawn first.
  bool clickAt(int wx, int wy) { return program->clickAt(wx, wy); }
  // The row's menu, then its artist entry, pushes the artist's page, which
  // asks SoundCloud for the artist.
  ::testing::AssertionResult openArtistSheet() {
    const int lookups = requests(server, "/users/501/toptracks");
    if (!clickAt(640, 600))  // an empty spot first: the window takes the focus
      return ::testing::AssertionFailure() << "no click";
    std::this_thread::sleep_for(300ms);
    if (!clickAt(kMenuX, kMenuY)) return ::testing::AssertionFailure() << "no click";
    std::this_thread::sleep_for(1200ms);
    shot("01b_track_menu");
    if (!clickAt(kArtistX, kArtistY)) return ::testing::AssertionFailure() << "no click";
    const bool looked =
        poll_until([&] { return requests(server, "/users/501/toptracks") > lookups; }, 15s);
    std::this_thread::sleep_for(2000ms);
    shot("02_artist_sheet");
    if (looked) return ::testing::AssertionSuccess();
    std::string asked;
    for (const auto& r : server.requests()) asked += " " + r.path;
    return ::testing::AssertionFailure()
           << "the artist page did not look the artist up; asked:" << asked;
  }

  SoundCloudProgramBed bed;
  zevo::test::TestServer& server = *bed.server;
  zevo::test::Screen screen{bed.x.display()};
  zevo::test::FakeService service;
  zevo::test::FakeUserData data{service};
  zevo::test::FakeSharedPlaylists shared{service};
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> env;
  // Declared last: the program ends first.
  std::unique_ptr<zevo::test::ProgramRun> program;
  std::unique_ptr<zevo::test::TestShots> shots;
};

TEST_F(PushedCataloguePages, ASharedPlaylistsArtistLinkOpensTheArtistAsAPushedPage) {
  shot("01_shared_playlist");
  ASSERT_TRUE(openArtistSheet());
}

TEST_F(PushedCataloguePages, AReleaseOfThePushedArtistPushesItsAlbumWhoseRowPlays) {
  ASSERT_TRUE(openArtistSheet());
  ASSERT_TRUE(poll_until([&] { return requests(server, "/itunes/search") >= 1; }, 15s))
      << "the artist's releases were not listed";
  std::this_thread::sleep_for(1000ms);
  shot("03_artist_releases");

  // The single's card pushes the album page, which looks the release up
  // in iTunes and matches its track to the playable SoundCloud one. A
  // click while the strip still settles may miss: ask again.
  ASSERT_TRUE(poll_until(
      [&] {
        if (requests(server, "/itunes/lookup") >= 1) return true;
        clickAt(kReleaseX, kReleaseY);
        return poll_until([&] { return requests(server, "/itunes/lookup") >= 1; }, 3s);
      },
      15s))
      << "the album page did not look the release up";
  std::this_thread::sleep_for(2000ms);
  shot("04_album_sheet");

  auto status = [&] { return program->status(); };
  ASSERT_TRUE(clickAt(kAlbumRowX, kAlbumRowY));
  EXPECT_TRUE(poll_until([&] { return requests(server, "/cdn/1001.128.mp3") >= 1; }, 20s))
      << "the album row did not start";
  EXPECT_TRUE(poll_until([&] { return status() == std::optional<std::string>("Playing"); }, 15s));
  EXPECT_EQ(program->title(), "Night Drive");
  EXPECT_TRUE(zevo::test::audio::wait_until(
      [&] { return fs::exists(bed.alsa.capture()) && fs::file_size(bed.alsa.capture()) > 44100; },
      15s))
      << "no audio reached the PCM";
  std::this_thread::sleep_for(700ms);
  shot("05_album_sheet_playing");
}

}  // namespace
}  // namespace zevo::ui::test
