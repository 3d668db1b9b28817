// The real zevo_music against the fake service, as a user met it: signed in
// by typing, a track liked with the player bar's heart while the service
// takes the push and never answers it, then the next GET /api/sync
// answered 401. The program signs out and shows its sign-in page, keeping
// the unconfirmed like aside in a private file; signing in again as the
// same account sends it, and the service has it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/test_server.h"
#include "ui/account/tests/account_program_fixture.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui {
namespace {

using namespace account_test;
using zevo::test::FakeService;
using zevo::test::Reply;

// The search field and its first quick result, and the player bar's heart,
// in the 1280 × 820 window.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
constexpr int kHeartX = 322, kHeartY = 773;

class RefusedSessionProgramTest : public AccountProgramTest {
 protected:
  // Track 1001 ("Night Drive") among the program's favourites.
  int likedHere() {
    auto n = zevo::test::program_query(home_.path(),
                                       "SELECT count(*) FROM favorites WHERE external_id = '1001'");
    return n && !n->empty() ? std::stoi(*n) : -1;
  }
  bool likedOnTheService() {
    auto doc = data_.doc(7, "favorites");
    return doc && doc->value.find("1001") != std::string::npos;
  }
  std::size_t likePushes() {
    std::size_t n = 0;
    for (const auto& r : service_.requests_to("PUT", "/api/sync/favorites"))
      if (r.body.find("1001") != std::string::npos) ++n;
    return n;
  }
  std::optional<std::string> dirtyFlag() {
    return zevo::test::program_setting(home_.path(), "sync_dirty_v1");
  }
  fs::path keptFile() {
    return zevo::test::program_support_dir(home_.path()) / "sync_kept" / "changes.json";
  }
  std::optional<std::string> playback() {
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        bus_.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!c) return std::nullopt;
    auto out = zevo::test::mpris_player_property(c, kMprisName, "PlaybackStatus");
    g_object_unref(c);
    return out;
  }
  std::size_t syncPasses() { return service_.requests_to("GET", "/api/sync").size(); }
};

TEST_F(RefusedSessionProgramTest, ALikeWhosePushHungReachesTheServiceWhenTheSameAccountSignsInAgain) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::audio::AlsaCapture alsa(home_.path());
  zevo::test::TestServer outside;
  ASSERT_TRUE(ui::test::serveSavedSoundCloud(outside, home_.path()));
  auto providers = ui::test::providersAt(outside);

  // 1. Signed in by typing; its first pass and its socket come.
  ASSERT_TRUE(start());
  const std::string first = signInByTyping();
  ASSERT_FALSE(first.empty()) << "no sign-in\n" << log();
  ASSERT_TRUE(waitFor([&] { return syncPasses() >= 1; }, 40s)) << "no first pass\n" << log();
  ASSERT_TRUE(waitFor([&] { return data_.ws_connections() == 1; }, 40s)) << "no socket\n" << log();

  // 2. A track from the quick results plays, and its heart likes it; the
  // service takes the push and does not answer it.
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(type("night"));
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : outside.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      20s));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
  ASSERT_TRUE(waitFor([&] { return playback() == "Playing"; }, 30s)) << "nothing plays\n" << log();
  std::this_thread::sleep_for(1s);
  save("50_playing");
  data_.queue("PUT", "/api/sync/favorites", {FakeService::slow(Reply::json("{}"), 20s)});
  ASSERT_TRUE(clickAt(kHeartX, kHeartY));
  ASSERT_TRUE(waitFor([&] { return likedHere() == 1; }, 15s)) << "the heart liked nothing";
  save("51_liked");
  ASSERT_TRUE(waitFor([&] { return likePushes() == 1; }, 40s)) << "the like was not pushed\n"
                                                                << log();

  // 3. The next GET /api/sync is refused; the socket's "resync" asks for it.
  data_.queue("GET", "/api/sync", {FakeService::error(401, "bad_token")});
  const std::size_t methods = methodsAsked();
  data_.ws_send(7, R"({"type":"resync"})");

  // 4. Signed out: the sign-in page is back and the account's data gone
  // from the device, the unconfirmed like kept aside for its owner alone.
  expectSignedOut(first, methods);
  EXPECT_TRUE(waitFor([&] { return likedHere() == 0; }, 20s)) << "the like stayed in the library";
  EXPECT_FALSE(likedOnTheService());
  ASSERT_TRUE(fs::exists(keptFile())) << log();
  struct stat st {};
  ASSERT_EQ(::stat(keptFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(restingBox(kPrimaryFill, -117, -74, 30s)) << "the sign-in card did not come to rest";
  save("52_signed_out");

  // 5. The same account signs in again.
  const std::string second = signInByTyping();
  ASSERT_FALSE(second.empty()) << "no second sign-in\n" << log();
  EXPECT_NE(second, first);

  // 6. The like reaches the service, and stays in the library; nothing is
  // left to send.
  EXPECT_TRUE(waitFor([&] { return likedOnTheService(); }, 60s))
      << "the like never reached the service\n"
      << log();
  EXPECT_TRUE(waitFor([&] { return likedHere() == 1; }, 20s)) << "the like is not in the library";
  EXPECT_TRUE(waitFor([&] { return !fs::exists(keptFile()); }, 20s)) << "the kept file stayed";
  EXPECT_TRUE(waitFor([&] { return dirtyFlag() == "0"; }, 30s)) << "the like stays unsent";
  save("53_signed_in_again");
}

}  // namespace
}  // namespace zevo::ui
