// The real zevo_music on an X server of its own, its library on a small
// filesystem of its own (a tmpfs mounted in a user and mount namespace, so
// no privilege is needed) that the test fills once the program is up: a
// heart pressed on a playlist's row flips back and the window says why
// ("Не хватает места на диске"), and "Новый плейлист" says the same and
// makes no playlist; both are logged. The app's cache folder, left open by
// an earlier run, is private (0700) afterwards. Screenshots go to
// build/test-shots/full_disk_program.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "ui/library/tests/library_tiles.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::pump_until;
using zevo::test::run_tool;
using zevo::test::Shot;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";

// Window points: the sidebar's "Медиатека", the library's first tile (the
// playlist made most recently comes first), the collection's first row's
// heart (shown while the pointer is on the row, below the list's column
// titles) and the library header's "Новый плейлист".
constexpr int kLibraryX = 100, kLibraryY = 197;
constexpr int kTileX = 588, kTileY = 266;
constexpr int kRowHeartX = 766, kRowHeartY = 420;
constexpr int kNewPlaylistX = 842, kNewPlaylistY = 131;
// The sidebar's "Road"; its page's "…", whose menu holds "Переименовать"
// and "Удалить плейлист" (then the dialog's "Удалить"); its row's "…",
// whose menu holds "В плейлист…", whose picker lists "Spare" second.
constexpr int kSidebarRoadX = 125, kSidebarRoadY = 574;
constexpr int kPageMoreX = 867, kPageMoreY = 306, kRenameX = 947, kRenameY = 88;
constexpr int kDeleteX = 954, kDeleteY = 289, kConfirmDeleteX = 772, kConfirmDeleteY = 470;
constexpr int kRowMoreX = 885, kRowMoreY = 420, kToPlaylistX = 959, kToPlaylistY = 145;
constexpr int kSpareX = 505, kSpareY = 325;
// The band over the player bar where a snack bar shows.
// Snacks sit above the player bar.
constexpr int kSnackY0 = 630, kSnackY1 = 690;

// The script run inside the namespaces: a small tmpfs over the support
// folder, the prepared library copied in, then the program.
constexpr const char* kOnSmallDisk =
    "mount -t tmpfs -o size=24m,mode=0700 zevo-small \"$1\" && cp -a \"$2/.\" \"$1/\" && "
    "shift 2 && exec \"$@\"";

fs::path shotsDir() {
  return zevo::test::test_shots_dir("full_disk_program");
}

// Unprivileged user and mount namespaces let the test mount a tmpfs; some
// machines turn them off.
bool smallDisksPossible(const fs::path& scratch) {
  fs::create_directories(scratch);
  return run_tool({"unshare", "-c", "-m", "--", "sh", "-c",
                   "mount -t tmpfs -o size=1m zevo-probe \"$1\"", "sh", scratch.string()},
                  "")
      .has_value();
}

class FullDiskProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::tools_present({"Xvfb", "xdotool", "unshare"}))
      GTEST_SKIP() << "needs Xvfb, xdotool and unshare";
    if (!smallDisksPossible(home_ / "probe"))
      GTEST_SKIP() << "user namespaces cannot mount a tmpfs here";
    ASSERT_FALSE(x_.display().empty()) << "no private X server";
    ASSERT_TRUE(screen_.ok());
  }
  void TearDown() override {
    if (app_) zevo::test::quit_over_mpris(app_, kMprisName);
  }

  fs::path data() const { return zevo::test::program_support_dir(home_.path()); }
  // The home as the running program sees it (its support folder is on its
  // own tmpfs, seen from here through its root).
  fs::path programHome() const {
    return fs::path("/proc/" + pid_ + "/root") / home_.path().relative_path();
  }
  std::string log() const { return zevo::test::read_file(home_ / "program.log"); }

  bool start(const std::string& program, const std::vector<std::string>& args) {
    app_ = zevo::test::spawn_private_program(program, args, x_.display(), home_.path(),
                                             home_ / "program.log");
    if (!app_) return false;
    pid_ = g_subprocess_get_identifier(app_);
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const bool up = pump_until(
        [&] {
          auto found =
              run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid_}, x_.display());
          if (!found || found->empty()) return false;
          window_ = std::stoul(found->substr(0, found->find('\n')));
          return zevo::test::mpris_player_property(bus_, kMprisName, "PlaybackStatus").has_value();
        },
        40s);
    if (bus_) g_object_unref(bus_);
    bus_ = nullptr;
    return up;
  }
  void quit() {
    zevo::test::quit_over_mpris(app_, kMprisName);
    app_ = nullptr;
  }
  bool click(int x, int y) {
    return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                     std::to_string(y), "sleep", "0.2", "click", "1"},
                    x_.display())
        .has_value();
  }
  Shot settled() { return zevo::test::settled_shot(screen_, window_, 0, 0, 0, 0, 20s); }
  Shot clickAndSettle(int x, int y) {
    const Shot before = screen_.grab(window_);
    if (!click(x, y)) return {};
    return zevo::test::changed_shot(screen_, window_, 0, 0, 0, 0, before, 10s);
  }
  void keep(const std::string& name) {
    if (Shot s = screen_.grab(window_); !s.empty()) s.writePng(shotsDir() / (name + ".png"));
  }
  // A first run on the ordinary disk makes the library; a playlist of one
  // track ("Road") goes into it while the program is not running; then the
  // program runs with its support folder on the small disk.
  // `more` is further playlist lines.
  void startOnASmallDisk(const std::string& more = "") {
    ASSERT_TRUE(start(ZEVO_BIN_DIR "/zevo_music", {})) << "no first run\n" << log();
    quit();
    ASSERT_TRUE(zevo::test::program_exec(
        home_.path(),
        "INSERT OR REPLACE INTO settings(key, value) VALUES ('app_playlists_v1', "
        "'p1\x1e"
        "Road\x1esoundcloud\x1f"
        "1001\x1fNight Drive\x1fNeon Rider\x1f\x1f"
        "201" +
            more + "')"));
    const fs::path prepared = home_ / "prepared";
    fs::rename(data(), prepared);
    fs::create_directories(data());

    ASSERT_TRUE(start("unshare", {"-c", "-m", "--", "sh", "-c", kOnSmallDisk, "sh", data().string(),
                                  prepared.string(), ZEVO_BIN_DIR "/zevo_music"}))
        << "the program did not come up on the small disk\n"
        << log();
  }
  // Fills the program's tmpfs; true once the kernel said ENOSPC.
  bool fillTheDisk() {
    const fs::path filler = zevo::test::program_support_dir(programHome()) / "filler";
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    if (!f) return false;
    std::vector<char> block(1 << 16, 'x');
    bool full = false;
    for (int i = 0; i < 4096 && !full; ++i) {
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size() || std::fflush(f) != 0)
        full = errno == ENOSPC;
    }
    std::fclose(f);
    return full;
  }
  // A copy of the program's library as it stands, to read from here: SQLite
  // resolves the program's root to this namespace's, so it cannot open the
  // files where they are.
  fs::path snapshot() {
    const fs::path copy = home_ / "snapshot";
    const fs::path to = zevo::test::program_support_dir(copy);
    fs::remove_all(copy);
    fs::create_directories(to);
    const fs::path from = zevo::test::program_support_dir(programHome());
    for (const char* name : {"player.db", "player.db-wal", "player.db-shm"}) {
      std::error_code ec;
      fs::copy_file(from / name, to / name, ec);
    }
    return copy;
  }
  std::string programSetting(const std::string& key) {
    return zevo::test::program_setting(snapshot(), key).value_or("");
  }
  std::string favourites() {
    return zevo::test::program_query(snapshot(), "SELECT count(*) FROM favorites").value_or("?");
  }
  // Whether the bottom band comes to show something `before` did not (a
  // snack bar); the picture is kept as `name` when it does.
  bool noticeShown(const Shot& before, const std::string& name) {
    return pump_until(
        [&] {
          const Shot now = screen_.grab(window_);
          if (now.empty() || now.width != before.width) return false;
          int changed = 0;
          for (int y = kSnackY0; y < kSnackY1; ++y)
            for (int x = 360; x < 920; ++x) changed += now.at(x, y) != before.at(x, y);
          if (changed < 2000) return false;
          now.writePng(shotsDir() / (name + ".png"));
          return true;
        },
        4s);
  }

  zevo::test::PrivateX x_;
  zevo::test::DbusSession dbus_;
  zevo::test::TempDir home_;
  zevo::test::Screen screen_{x_.display()};
  GSubprocess* app_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::string pid_;
  unsigned long window_ = 0;
};

TEST_F(FullDiskProgram, ALikeAndANewPlaylistOnAFullDiskSayWhyAndChangeNothing) {
  // An earlier run's cache folder, open to others.
  const fs::path cache = home_ / "XDG_CACHE_HOME" / "com.quorvan.zevo_music";
  fs::create_directories(cache);
  fs::permissions(cache, fs::perms(0755), fs::perm_options::replace);

  startOnASmallDisk();
  if (HasFatalFailure()) return;
  struct stat st {};
  ASSERT_EQ(::stat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the cache folder stayed open to others";
  const std::string playlistsBefore = programSetting("app_playlists_v1");
  ASSERT_NE(playlistsBefore.find("Night Drive"), std::string::npos) << "the library was not copied";
  settled();
  ASSERT_FALSE(clickAndSettle(kLibraryX, kLibraryY).empty()) << "no library page";
  ASSERT_FALSE(clickAndSettle(kTileX, test::libraryTileY(kTileY)).empty())
      << "the tile opened nothing";
  keep("collection");

  ASSERT_TRUE(fillTheDisk()) << "the small disk never filled";
  const Shot beforeLike = settled();
  ASSERT_TRUE(click(kRowHeartX, kRowHeartY));
  EXPECT_TRUE(
      pump_until([&] { return log().find("[library] like failed") != std::string::npos; }, 10s))
      << log();
  EXPECT_TRUE(noticeShown(beforeLike, "like_on_full_disk")) << "the like's failure showed nothing";
  EXPECT_TRUE(pump_until(
      [&] { return log().find("[app] notice: Не хватает места на диске") != std::string::npos; },
      5s))
      << log();
  EXPECT_NE(log().find("database or disk is full"), std::string::npos) << log();
  EXPECT_EQ(favourites(), "0");

  ASSERT_FALSE(clickAndSettle(kLibraryX, kLibraryY).empty()) << "no library page";
  ASSERT_FALSE(clickAndSettle(kNewPlaylistX, kNewPlaylistY).empty()) << "no name dialog";
  ASSERT_TRUE(run_tool({"xdotool", "type", "--delay", "60", "Trip"}, x_.display()));
  const Shot beforeCreate = settled();
  ASSERT_TRUE(run_tool({"xdotool", "key", "Return"}, x_.display()));
  EXPECT_TRUE(pump_until(
      [&] { return log().find("[library] create playlist failed") != std::string::npos; }, 10s))
      << log();
  EXPECT_TRUE(noticeShown(beforeCreate, "new_playlist_on_full_disk"))
      << "the failed creation showed nothing";
  EXPECT_EQ(programSetting("app_playlists_v1"), playlistsBefore) << "a playlist was made";
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

TEST_F(FullDiskProgram, AnAddARenameAndADeleteOnAFullDiskSayWhyAndChangeNothing) {
  startOnASmallDisk("\nq2\x1eSpare");
  if (HasFatalFailure()) return;
  const std::string playlistsBefore = programSetting("app_playlists_v1");
  ASSERT_NE(playlistsBefore.find("Spare"), std::string::npos) << "the library was not copied";
  settled();
  ASSERT_FALSE(clickAndSettle(kSidebarRoadX, kSidebarRoadY).empty()) << "Road did not open";
  ASSERT_TRUE(fillTheDisk()) << "the small disk never filled";

  // Each write: the clicks that ask for it (each waited for), then what
  // starts it: a click, or a name typed and Return.
  struct Step {
    const char* name;
    std::vector<std::pair<int, int>> asking;
    std::optional<std::pair<int, int>> click;
    const char* typed;
    const char* logged;
  } const steps[] = {
      {"add_on_full_disk",
       {{kRowMoreX, kRowMoreY}, {kToPlaylistX, kToPlaylistY}},
       std::pair{kSpareX, kSpareY},
       nullptr,
       "[library] add to playlist failed"},
      {"rename_on_full_disk",
       {{kPageMoreX, kPageMoreY}, {kRenameX, kRenameY}},
       std::nullopt,
       "Trip",
       "[library] rename playlist failed"},
      {"delete_on_full_disk",
       {{kPageMoreX, kPageMoreY}, {kDeleteX, kDeleteY}},
       std::pair{kConfirmDeleteX, kConfirmDeleteY},
       nullptr,
       "[library] delete playlist failed"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto& [x, y] : step.asking)
      ASSERT_FALSE(clickAndSettle(x, y).empty())
          << "nothing came of the click at " << x << "," << y;
    keep(std::string(step.name) + "_asked");
    if (step.typed) {
      ASSERT_TRUE(run_tool({"xdotool", "key", "ctrl+a"}, x_.display()));
      ASSERT_TRUE(run_tool({"xdotool", "type", "--delay", "60", step.typed}, x_.display()));
    }
    const Shot before = settled();
    if (step.click) {
      ASSERT_TRUE(click(step.click->first, step.click->second));
    } else {
      ASSERT_TRUE(run_tool({"xdotool", "key", "Return"}, x_.display()));
    }
    EXPECT_TRUE(pump_until([&] { return log().find(step.logged) != std::string::npos; }, 10s))
        << log();
    EXPECT_TRUE(noticeShown(before, step.name)) << "the failure showed nothing";
    EXPECT_EQ(programSetting("app_playlists_v1"), playlistsBefore);
    ASSERT_TRUE(run_tool({"xdotool", "key", "Escape"}, x_.display()));
    // The notice goes before the next write, so that one's can be seen.
    std::this_thread::sleep_for(5s);
    settled();
  }
}

}  // namespace
}  // namespace zevo::ui
