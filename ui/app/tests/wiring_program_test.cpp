// The real zevo_music on an X server of its own, a private session bus and
// private XDG folders, its core's SoundCloud on saved answers: the saved
// volume, loudness switch and equaliser are restored at each start; with
// incognito on, a track played past its listen threshold leaves the
// listening totals as they were, and with it off the same play is counted.
#include <fmt/format.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return zevo::test::pump_until(done, int(limit.count()));
}
std::optional<std::string> runTool(const std::vector<std::string>& argv,
                                   const std::string& display) {
  return zevo::test::run_tool(argv, display);
}
std::optional<std::string> playbackStatus(GDBusConnection* bus) {
  return zevo::test::mpris_player_property(bus, kMprisName, "PlaybackStatus");
}

// The search field and the first quick result below two suggestions, in
// window coordinates.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;

class WiringProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_FALSE(x_.display().empty()) << "no private X server";
    ASSERT_TRUE(ui::test::serveSavedSoundCloud(server_, home_.path()));
  }

  // Between runs: the program's own store, through the same core (opened
  // once for the test; the program is not running meanwhile).
  template <class F>
  void withCore(F body) {
    g_setenv("ZEVO_CORE_PATH", ZEVO_BIN_DIR, TRUE);
    kit::block_on([](std::string dir, F body) -> kit::Task<void> {
      auto& core = native::NativeCore::instance();
      if (!core.initialised()) co_await core.init();
      co_await native::initLibrary(dir);
      co_await body();
    }((home_ / "XDG_DATA_HOME" / "com.quorvan.zevo_music").string(), std::move(body)));
  }
  long long listens() {
    long long n = -1;
    withCore([&n]() -> kit::Task<void> { n = (co_await native::statsSummary()).listens; });
    return n;
  }

  // One run: "night" played for `playFor`, then quit. The program's log.
  std::string run(std::chrono::milliseconds playFor) {
    const fs::path log = home_ / fmt::format("run{}.log", ++runs_);
    GSubprocess* app = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {},
                                                         x_.display(), home_.path(), log);
    EXPECT_NE(app, nullptr);
    if (!app) return "";
    const std::string pid = g_subprocess_get_identifier(app);
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    play(pid, session, playFor);
    g_object_unref(session);
    zevo::test::quit_over_mpris(app, kMprisName);
    return zevo::test::read_file(log);
  }

  void play(const std::string& pid, GDBusConnection* session, std::chrono::milliseconds playFor) {
    std::string window;
    ASSERT_TRUE(waitFor(
        [&] {
          auto found = runTool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x_.display());
          if (!found || found->empty()) return false;
          window = found->substr(0, found->find('\n'));
          return true;
        },
        20s))
        << "no window";
    ASSERT_TRUE(waitFor([&] { return playbackStatus(session).has_value(); }, 30s));
    auto clickAt = [&](int wx, int wy) {
      return runTool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                      std::to_string(wy), "click", "1"},
                     x_.display())
          .has_value();
    };
    ASSERT_TRUE(clickAt(kFieldX, kFieldY));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(runTool({"xdotool", "type", "--delay", "50", "night"}, x_.display()).has_value());
    ASSERT_TRUE(waitFor(
        [&] {
          for (const auto& r : server_.requests())
            if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
          return false;
        },
        10s));
    std::this_thread::sleep_for(1500ms);  // the answers reach the dropdown
    ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
    ASSERT_TRUE(waitFor([&] { return playbackStatus(session) == "Playing"; }, 20s))
        << "the player did not start";
    std::this_thread::sleep_for(playFor);
  }

  zevo::test::PrivateX x_;
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  zevo::test::audio::AlsaCapture alsa_{home_.path()};
  zevo::test::TestServer server_;
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> providers_ = ui::test::providersAt(server_);
  int runs_ = 0;
};

TEST_F(WiringProgram, AudioPreferencesAreRestoredAtEachStartAndIncognitoRecordsNoListen) {
  withCore([]() -> kit::Task<void> {
    co_await native::setSetting("audio_master_volume", "0.600");
    co_await native::setSetting("audio_norm_loudness", "0");
    co_await native::setSetting("eq_gains_v1", "[2.5,-1.5,30]");
    co_await native::setSetting("incognito", "1");
  });
  // The 8 s track counts as heard after 4 s.
  const std::string first = run(6s);
  EXPECT_NE(first.find("[app] audio preferences: volume 0.600, loudness off, eq [2.5,-1.5,24]"),
            std::string::npos)
      << first;
  EXPECT_EQ(listens(), 0) << "a listen was recorded in incognito";

  withCore([]() -> kit::Task<void> {
    co_await native::setSetting("audio_master_volume", "0.450");
    co_await native::setSetting("audio_norm_loudness", "1");
    co_await native::setSetting("eq_gains_v1", "[-3,0,4]");
    co_await native::setSetting("incognito", "0");
  });
  const std::string second = run(6s);
  EXPECT_NE(second.find("[app] audio preferences: volume 0.450, loudness on, eq [-3,0,4]"),
            std::string::npos)
      << second;
  EXPECT_EQ(listens(), 1) << "the same play on the record is counted";
}

}  // namespace
}  // namespace zevo::ui
