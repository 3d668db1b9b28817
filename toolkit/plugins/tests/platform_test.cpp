/*
 * Exercises the toolkit's platform helpers mostly through their real effects: child processes are
 * run, folders are resolved under a temporary directory, and the accent colour is requested over
 * the private session bus. Asynchronous helpers are driven by block_on, so their results and
 * exceptions surface directly in the test body. Tests that depend on folder variables set them
 * through EnvGuard first, since the paths are worked out from the environment.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/temp_dir.h"
#include "toolkit/plugins/accent_color.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/background_tasks.h"
#include "toolkit/plugins/package_info.h"
#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/process_runner.h"
#include "toolkit/plugins/tests/bus_environment.h"
#include "toolkit/plugins/tests/fake_service.h"
#include "toolkit/plugins/unavailable.h"
#include "toolkit/plugins/url_launcher.h"

namespace zevo::kit {
namespace {

TEST(UrlLauncherTest, OnlyWebLinksAndTheAppSchemeAreHandedOver) {
  struct Case {
    const char* url;
    bool ok;
  };
  // The accepted rows show that the scheme is matched without regard to case. The refused ones
  // show that a web link needs a host, that a line break spoils an otherwise good link, and that
  // text shaped like a command-line option isn't passed on.
  const Case cases[] = {
      {"https://zevo.example/u/anna", true},
      {"HTTP://zevo.example/", true},
      {"redadarur://p/abc", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://", false},
      {"https://a.example/\nrm", false},
      {"relative/path", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_launchable_url(c.url), c.ok) << c.url;
  EXPECT_THROW(launch_url("file:///etc/passwd"), PluginError);
  EXPECT_THROW(open_local_path("/no/such/folder/anywhere"), PluginError);
}

TEST(ProcessRunnerTest, CapturesOutputFeedsInputAndReportsTheExitCode) {
  // cat ends only at end of input, so this also proves that the runner closes the child's stdin
  // after writing the data.
  auto r = block_on(run_process({"cat"}, {.stdin_data = "line one\nline two"}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "line one\nline two");

  // The arguments reach the program as they are: no shell expands them.
  auto echo = block_on(run_process({"printf", "%s|", "$HOME", "a b", ";true"}));
  // printf repeats its format for each argument, so every "|" marks where one ended: "a b" arrived
  // as a single argument.
  EXPECT_EQ(echo.out, "$HOME|a b|;true|");

  // A non-zero exit is an ordinary result, not an exception, and stderr is collected apart from
  // stdout.
  auto failing = block_on(run_process({"sh", "-c", "echo oops >&2; exit 3"}));
  EXPECT_EQ(failing.exit_code, 3);
  EXPECT_EQ(failing.err, "oops\n");
  EXPECT_FALSE(failing.timed_out);
}

TEST(ProcessRunnerTest, TimeLimitKillsTheChild) {
  auto start = std::chrono::steady_clock::now();
  auto r = block_on(run_process({"sleep", "30"}, {.time_limit = std::chrono::milliseconds(100)}));
  EXPECT_TRUE(r.timed_out);
  // A child ended by a signal is reported as the negated signal number; SIGKILL is 9.
  EXPECT_EQ(r.exit_code, -9);
  // Ten seconds is far above the 100 ms limit, to tolerate a slow machine, yet well below the 30
  // seconds the child would sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ProcessRunnerTest, MissingProgramsFailToStart) {
  // A program that can't be started, or an empty command, throws instead of giving an exit code.
  EXPECT_THROW(block_on(run_process({"zevo-no-such-program"})), PluginError);
  EXPECT_THROW(start_detached({"zevo-no-such-program"}), PluginError);
  EXPECT_THROW(block_on(run_process({})), PluginError);
  EXPECT_GT(start_detached({"true"}), 0);
}

TEST(AppDirsTest, FollowsTheXdgVariablesAndXdgUserDir) {
  zevo::test::TempDir dir;
  zevo::test::EnvGuard data("XDG_DATA_HOME", (dir / "data").string());
  zevo::test::EnvGuard config("XDG_CONFIG_HOME", (dir / "config").string());
  // With this variable unset the cache folder must fall back to .cache under HOME.
  zevo::test::EnvGuard cache("XDG_CACHE_HOME", std::nullopt);
  zevo::test::EnvGuard home("HOME", (dir / "home").string());
  EXPECT_EQ(AppDirs::data(), dir / "data" / kAppId);
  EXPECT_EQ(AppDirs::config(), dir / "config" / kAppId);
  EXPECT_EQ(AppDirs::cache(), dir / "home" / ".cache" / kAppId);
  // No user-dirs.dirs exists yet, so this is the default name under HOME.
  EXPECT_EQ(AppDirs::music(), dir / "home" / "Music");

  std::filesystem::create_directories(dir / "config");
  // The file holds a literal $HOME, which the lookups below must expand to the HOME set above.
  zevo::test::write_file(dir / "config" / "user-dirs.dirs",
                         "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(AppDirs::downloads(), dir / "home" / "Загрузки");
  EXPECT_EQ(AppDirs::documents(), dir / "home" / "Docs");

  auto priv = AppDirs::ensure_private(AppDirs::cache() / "images");
  // The comparison is exact: 0700, with no bits for group or others.
  EXPECT_EQ(std::filesystem::status(priv).permissions(), std::filesystem::perms::owner_all);
}

TEST(BackgroundTasksTest, FoldersFollowTheEnvironmentAndNothingIsScheduled) {
  zevo::test::TempDir dir;
  zevo::test::EnvGuard home("HOME", (dir / "h").string());
  zevo::test::EnvGuard config("XDG_CONFIG_HOME", std::nullopt);
  zevo::test::EnvGuard data("XDG_DATA_HOME", (dir / "d").string());
  // The unit folder uses the .config fallback under HOME, while the payload folder follows
  // XDG_DATA_HOME. Both are filled in even though scheduling is unavailable and registering
  // throws.
  auto s = BackgroundTaskScheduler::from_environment();
  EXPECT_EQ(s.unit_dir, dir / "h" / ".config" / "systemd" / "user");
  EXPECT_EQ(s.payload_dir, dir / "d" / "background_tasks" / "payloads");
  EXPECT_FALSE(s.executable.empty());
  EXPECT_FALSE(BackgroundTaskScheduler::available());
  EXPECT_THROW(s.register_task("poll"), Unavailable);
}

TEST(PackageInfoTest, ComesFromTheBuild) {
  const auto& info = package_info();
  EXPECT_EQ(info.version, ZEVO_PROJECT_VERSION);
  EXPECT_FALSE(info.build_number.empty());
  EXPECT_EQ(info.package_name, "com.quorvan.zevo_music");
}

TEST(UnavailableTest, PushAndCameraSayUnavailable) {
  EXPECT_FALSE(PushMessaging::available());
  EXPECT_THROW(block_on(PushMessaging::token()), Unavailable);
  EXPECT_THROW(block_on(QrScanner::scan()), Unavailable);
}

TEST(AccentColorTest, ConvertsThePortalValueAndRejectsOutOfRange) {
  // Channels are scaled by 255 and rounded: 0.5 gives 127.5, hence 128. One channel out of range
  // rejects the whole colour; it isn't clamped.
  EXPECT_EQ(accent_from_unit_rgb(1.0, 0.5, 0.0), (AccentColor{255, 128, 0}));
  EXPECT_EQ(accent_from_unit_rgb(-1, -1, -1), std::nullopt);  // "unset"
  EXPECT_EQ(accent_from_unit_rgb(0.2, 1.5, 0.2), std::nullopt);
  EXPECT_EQ((AccentColor{0x12, 0x34, 0x56}).argb(), 0xff123456u);
}

constexpr const char* kPortalXml = R"(<node><interface name="org.freedesktop.portal.Settings">
  <method name="ReadOne"><arg type="s"/><arg type="s"/><arg type="v" direction="out"/></method>
</interface></node>)";

TEST(AccentColorTest, AsksThePortalAndGivesNoneWithoutIt) {
  // This must run before the fake portal exists. The second request below then shows that an
  // earlier empty answer isn't remembered.
  EXPECT_EQ(block_on(system_accent_color()), std::nullopt);  // no portal on this bus
  test::FakeService portal(test::BusEnvironment::bus().address(), "org.freedesktop.portal.Desktop",
                           "/org/freedesktop/portal/desktop", kPortalXml,
                           [](const std::string&, GVariant* p) -> GVariant* {
                             // The &s format borrows both strings from p, so they aren't freed
                             // here.
                             const gchar *ns, *key;
                             g_variant_get(p, "(&s&s)", &ns, &key);
                             // A null reply makes the fake service answer with a D-Bus error, so
                             // the colour comes back only if the right namespace and key were
                             // asked for.
                             if (std::string(ns) != "org.freedesktop.appearance" ||
                                 std::string(key) != "accent-color")
                               return nullptr;
                             return g_variant_new("(v)", g_variant_new("(ddd)", 0.2, 0.4, 1.0));
                           });
  // 0.2, 0.4 and 1.0 times 255 are 51, 102 and 255.
  EXPECT_EQ(block_on(system_accent_color()), (AccentColor{51, 102, 255}));
}

}  // namespace
}  // namespace zevo::kit
