// The real zevo_music on an X server of its own with a library it cannot
// open: the window says so and offers to set the library aside or quit.
// Setting it aside keeps the old file, byte for byte, beside a fresh library
// the program goes on with; quitting ends the program and changes nothing.
// A library file of another user that this user may not read (the program
// run as an unprivileged user) is set aside the same way; in a folder that
// cannot be written (another user's, a read-only file system) the view
// offers only to quit.
// Screenshots go to build/test-shots/library_error_program.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::run_tool;
using zevo::test::Shot;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// The fill of "Отложить и начать с пустой" on the first-start theme.
constexpr std::uint32_t kMoveAsideFill = 0xFFB4AB;

using zevo::test::pump_until;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("library_error_program");
}

bool hasMpris(GDBusConnection* bus) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", kMprisName), G_VARIANT_TYPE("(b)"),
                                            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!r) return false;
  gboolean has = FALSE;
  g_variant_get(r, "(b)", &has);
  g_variant_unref(r);
  return has;
}

class LibraryErrorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_FALSE(x_.display().empty()) << "no private X server";
    ASSERT_TRUE(screen_.ok());
    fs::create_directories(data());
  }
  void TearDown() override {
    if (app_) zevo::test::quit_over_mpris(app_, kMprisName);
    if (bus_) g_object_unref(bus_);
  }

  fs::path data() const { return zevo::test::program_support_dir(home_.path()); }
  fs::path library() const { return data() / "player.db"; }

  // Starts the program (through `wrapper`, when given, e.g. to run it as
  // another user) and waits for the error view; the box of its move-aside
  // button.
  std::optional<Shot::Box> startOnTheErrorView(const std::string& name,
                                               const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> args(wrapper.begin() + (wrapper.empty() ? 0 : 1), wrapper.end());
    if (!wrapper.empty()) args.push_back(ZEVO_BIN_DIR "/zevo_music");
    app_ = zevo::test::spawn_private_program(
        wrapper.empty() ? ZEVO_BIN_DIR "/zevo_music" : wrapper.front(), args, x_.display(),
        home_.path(), home_ / "program.log");
    if (!app_) return std::nullopt;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const std::string pid = g_subprocess_get_identifier(app_);
    if (!pump_until(
            [&] {
              auto found =
                  run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x_.display());
              if (!found || found->empty()) return false;
              window_ = std::stoul(found->substr(0, found->find('\n')));
              return true;
            },
            30s))
      return std::nullopt;
    std::optional<Shot::Box> button;
    pump_until(
        [&] {
          Shot s = screen_.grab(window_);
          if (s.empty()) return false;
          button = s.find(kMoveAsideFill, 2, 2000);
          if (button) s.writePng(shotsDir() / (name + ".png"));
          return button.has_value();
        },
        30s);
    return button;
  }
  bool click(int x, int y) {
    return run_tool({"xdotool", "mousemove", "--window", std::to_string(window_), std::to_string(x),
                     std::to_string(y), "click", "1"},
                    x_.display())
        .has_value();
  }
  std::string log() const { return zevo::test::read_file(home_ / "program.log"); }
  // "Закрыть программу", the unfilled button just left of the move-aside
  // one, or the filled one itself when it is the only one: the program ends
  // with status 0.
  enum class ClickOn { leftOfFilled, filled };
  void quitFromTheView(const Shot::Box& filled, ClickOn on = ClickOn::leftOfFilled) {
    ASSERT_TRUE(on == ClickOn::filled ? click(filled.centreX(), filled.centreY())
                                      : click(filled.x0 - 80, filled.centreY()));
    bool exited = false;
    g_subprocess_wait_async(
        app_, nullptr,
        [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; }, &exited);
    ASSERT_TRUE(pump_until([&] { return exited; }, 15s)) << "the program did not quit\n" << log();
    EXPECT_TRUE(g_subprocess_get_if_exited(app_));
    EXPECT_EQ(g_subprocess_get_exit_status(app_), 0);
    g_object_unref(app_);
    app_ = nullptr;
  }

  zevo::test::PrivateX x_;
  zevo::test::DbusSession dbus_;
  zevo::test::TempDir home_;
  zevo::test::Screen screen_{x_.display()};
  GSubprocess* app_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  unsigned long window_ = 0;
};

TEST_F(LibraryErrorProgram, SettingTheLibraryAsideKeepsItAndTheProgramGoesOnWithAFreshOne) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"text", [](const fs::path& p) { zevo::test::write_file(p, "my notes, not a database\n"); }},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
      {"zero length", [](const fs::path& p) { zevo::test::write_file(p, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data());
    fs::create_directories(data());
    c.make(library());
    const bool file = fs::is_regular_file(library());
    const std::string before = file ? zevo::test::read_file(library()) : "";
    auto button = startOnTheErrorView(c.name);
    ASSERT_TRUE(button) << "no start-up error view\n" << log();
    EXPECT_FALSE(hasMpris(bus_)) << "the app went on with no library";
    ASSERT_TRUE(click(button->centreX(), button->centreY()));
    ASSERT_TRUE(pump_until([&] { return hasMpris(bus_); }, 30s)) << "start-up did not go on\n"
                                                                 << log();
    EXPECT_TRUE(
        pump_until([&] { return log().find("[app] startup: core") != std::string::npos; }, 10s))
        << log();
    fs::path aside;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.path().filename().string().starts_with("player-damaged-")) aside = e.path();
    ASSERT_FALSE(aside.empty()) << "the old library is gone";
    if (file) {
      EXPECT_EQ(zevo::test::read_file(aside), before);
    } else {
      EXPECT_TRUE(fs::is_directory(aside / "inside"));
    }
    EXPECT_TRUE(fs::is_regular_file(library())) << "no fresh library";
    if (Shot s = screen_.grab(window_); !s.empty())
      s.writePng(shotsDir() / (std::string(c.name) + "-after.png"));
    zevo::test::quit_over_mpris(app_, kMprisName);
    app_ = nullptr;
    g_object_unref(bus_);
    bus_ = nullptr;
  }
}

TEST_F(LibraryErrorProgram, QuittingEndsTheProgramAndLeavesTheLibraryAsItWas) {
  const std::string garbage = "SQLite format 3\0 but nothing after it";
  zevo::test::write_file(library(), garbage);
  auto button = startOnTheErrorView("quit");
  ASSERT_TRUE(button) << "no start-up error view\n" << log();
  quitFromTheView(*button);
  EXPECT_EQ(zevo::test::read_file(library()), garbage);
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_FALSE(e.path().filename().string().starts_with("player-damaged-")) << e.path();
}

// Root reads through every mode, so these programs run as an unprivileged
// user (65534) whose home it is.
constexpr uid_t kNobody = 65534;

class LibraryErrorAsNobody : public LibraryErrorProgram {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || !zevo::test::tools_present({"setpriv"}))
      GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    LibraryErrorProgram::SetUp();
  }
  // Hands the home to the user and lets it pass through the folders above
  // (a test run's own temporary folder may be private; passing through is
  // all it gains, and it stays so: tests that run at once share those
  // folders); the program's wrapper.
  std::vector<std::string> asNobody() {
    for (fs::path p = home_.path().parent_path(); !p.empty(); p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
        ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
      if (p == p.root_path()) break;
    }
    fs::create_directories(home_ / "run");
    for (const auto& e : fs::recursive_directory_iterator(home_.path()))
      EXPECT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
    EXPECT_EQ(::chown(home_.path().c_str(), kNobody, kNobody), 0);
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  // Not on the test's session bus (it admits only its own user): ended here.
  void endProgram() {
    g_subprocess_send_signal(app_, SIGTERM);
    g_subprocess_wait(app_, nullptr, nullptr);
    g_object_unref(app_);
    app_ = nullptr;
  }
};

// Another user's library file, mode 000: the view says so, and setting it
// aside keeps it (its owner and mode too) beside a fresh library.
TEST_F(LibraryErrorAsNobody, ALibraryTheUserMayNotReadIsSetAsideAndTheProgramGoesOn) {
  const std::string before = "another user's library";
  zevo::test::write_file(library(), before);
  const auto wrapper = asNobody();
  ASSERT_EQ(::chown(library().c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(library().c_str(), 0), 0);

  auto button = startOnTheErrorView("no_access", wrapper);
  ASSERT_TRUE(button) << "no start-up error view\n" << log();
  EXPECT_NE(log().find("нет доступа к файлу библиотеки"), std::string::npos) << log();
  ASSERT_TRUE(click(button->centreX(), button->centreY()));
  ASSERT_TRUE(
      pump_until([&] { return log().find("[app] startup: core") != std::string::npos; }, 30s))
      << "start-up did not go on\n"
      << log();
  fs::path aside;
  for (const auto& e : fs::directory_iterator(data()))
    if (e.path().filename().string().starts_with("player-damaged-")) aside = e.path();
  ASSERT_FALSE(aside.empty()) << "the old library is gone";
  EXPECT_EQ(zevo::test::read_file(aside), before);
  struct stat st {};
  ASSERT_EQ(::stat(aside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u) << "its mode was changed";
  EXPECT_EQ(st.st_uid, 0u);
  ASSERT_EQ(::stat(library().c_str(), &st), 0) << "no fresh library";
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The error view gives way to the program's window.
  EXPECT_TRUE(pump_until(
      [&] {
        Shot s = screen_.grab(window_);
        return !s.empty() && !s.find(kMoveAsideFill, 2, 2000);
      },
      20s))
      << "the error view stayed\n"
      << log();
  if (Shot s = screen_.grab(window_); !s.empty()) s.writePng(shotsDir() / "no_access-after.png");
  endProgram();
}

// A library folder the user may not write to (another user's, so the
// program cannot make it its own again): setting the file aside cannot work
// there, so the view says the folder cannot be written and offers only to
// quit, which leaves everything as it was.
TEST_F(LibraryErrorAsNobody, AFolderTheUserMayNotWriteToOffersOnlyToQuitAndQuittingChangesNothing) {
  const std::string before = "the user's library in another user's folder";
  zevo::test::write_file(library(), before);
  const auto wrapper = asNobody();
  ASSERT_EQ(::chown(data().c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(data().c_str(), 0755), 0);

  // The one filled button is "Закрыть программу".
  auto button = startOnTheErrorView("read_only_folder", wrapper);
  ASSERT_TRUE(button) << "no start-up error view\n" << log();
  EXPECT_NE(log().find("папку медиатеки нельзя создать или сделать личной"), std::string::npos)
      << log();
  EXPECT_NE(log().find("cannot be written: Permission denied"), std::string::npos) << log();
  quitFromTheView(*button, ClickOn::filled);
  EXPECT_EQ(log().find("[app] startup: core"), std::string::npos) << log();
  EXPECT_EQ(zevo::test::read_file(library()), before);
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_TRUE(e.path().filename() == "player.db") << e.path();
}

// The library folder on a read-only file system (a bind mount of its own,
// in a mount namespace of the program's): the view says the folder cannot
// be written and offers only to quit.
class LibraryErrorReadOnlyMount : public LibraryErrorProgram {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || !zevo::test::tools_present({"unshare", "mount"}) ||
        !run_tool({"unshare", "--mount", "--propagation", "private", "true"}, ""))
      GTEST_SKIP() << "needs root and a mount namespace of its own";
    LibraryErrorProgram::SetUp();
  }
  // Runs the program with the data folder mounted read-only over itself.
  std::vector<std::string> readOnly() const {
    const std::string d = data().string();
    return {"/usr/bin/unshare",
            "--mount",
            "--propagation",
            "private",
            "/bin/sh",
            "-c",
            "mount --bind '" + d + "' '" + d + "' && mount -o remount,bind,ro '" + d + "' '" + d +
                "' && exec \"$0\""};
  }
};

TEST_F(LibraryErrorReadOnlyMount, AFolderOnAReadOnlyFileSystemOffersOnlyToQuit) {
  const std::string garbage = "not a database";
  zevo::test::write_file(library(), garbage);
  ASSERT_EQ(::chmod(data().c_str(), 0700), 0);
  auto button = startOnTheErrorView("read_only_mount", readOnly());
  ASSERT_TRUE(button) << "no start-up error view\n" << log();
  EXPECT_NE(log().find("cannot be written: Read-only file system"), std::string::npos) << log();
  quitFromTheView(*button, ClickOn::filled);
  EXPECT_EQ(zevo::test::read_file(library()), garbage);
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_TRUE(e.path().filename() == "player.db") << e.path();
}

}  // namespace
}  // namespace zevo::ui
