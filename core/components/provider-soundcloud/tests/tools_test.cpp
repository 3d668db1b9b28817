// Lookup of the external tools and the local music API probe.
#include "core/components/shared/tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <thread>

#include "core/components/shared/tool_run.h"
#include "tests/support/inherited_descriptor.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

void make_tool(const fs::path& p, mode_t mode = 0755,
               const std::string& body = "#!/bin/sh\nexit 0\n") {
  // Parent folders are made as needed, so a test can name base / "bin/x" directly. The mode is set
  // in a separate step because the umask would limit the mode a new file gets.
  fs::create_directories(p.parent_path());
  write_file(p, body);
  ::chmod(p.c_str(), mode);
}

TEST(Tools, BaseBinFirstThenAbsolutePathFoldersNeverTheCurrentDirectory) {
  TempDir base, sys, cwd;
  make_tool(sys / "yt-dlp");
  make_tool(sys / "ffmpeg");
  make_tool(cwd / "ffmpeg");
  // The entries are an empty one, ".", a relative folder and sys. An empty PATH entry
  // traditionally means the current directory, so it has to be skipped just like ".".
  EnvGuard path("PATH", std::string(":.:relative/bin:") + sys.path().string());
  // The current directory holds an ffmpeg, and PATH names it only relatively.
  auto old = fs::current_path();
  // The working directory belongs to the whole process, so it is put back at the end, before the
  // temporary folder goes away.
  fs::current_path(cwd.path());
  EXPECT_EQ(core::find_tool(base.path(), "ffmpeg"), sys / "ffmpeg");

  make_tool(base / "bin/ffmpeg");
  EXPECT_EQ(core::find_tool(base.path(), "ffmpeg"), base / "bin/ffmpeg");
  auto tools = core::find_sc_tools(base.path());
  EXPECT_EQ(tools.ffmpeg, base / "bin/ffmpeg");
  // Each tool is looked up on its own: ffmpeg now comes from the base folder while yt-dlp still
  // comes from PATH.
  EXPECT_EQ(tools.yt_dlp, sys / "yt-dlp");
  fs::current_path(old);
}

TEST(Tools, NonExecutablesFoldersAndPathLikeNamesAreNotTools) {
  TempDir base;
  EnvGuard path("PATH", std::string("/nonexistent"));
  // One candidate is a file without the execute bit, the other a folder, which normally has that
  // bit set. The lookup must therefore check the file type as well as the permission.
  make_tool(base / "bin/yt-dlp", 0644);
  fs::create_directories(base / "bin/ffmpeg");
  EXPECT_FALSE(core::find_tool(base.path(), "yt-dlp"));
  EXPECT_FALSE(core::find_tool(base.path(), "ffmpeg"));
  // This one is executable and really exists, so "../evil" seen from base/bin would reach it. Only
  // the check of the name keeps it out.
  make_tool(base / "evil");
  for (const char* name : {"../evil", "bin/../../evil", "", ".", ".."})
    EXPECT_FALSE(core::find_tool(base.path(), name)) << name;
  EXPECT_EQ(core::find_sc_tools(base.path()), core::ToolPaths{});
}

TEST(Tools, DefaultBaseIsTheFolderOfTheCoreCode) {
  // Linked statically into this test, the core's code lives in the test binary.
  auto dir = core::install_dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::exists(dir / "provider_soundcloud_tools_test")) << dir;
  // An empty base selects the install folder, and a given one is used as it is.
  EXPECT_EQ(core::tool_base_dir({}), dir);
  EXPECT_EQ(core::tool_base_dir("/x"), fs::path("/x"));
}

TEST(Tools, LocalMusicApiUrlFromTheEnvironment) {
  {
    EnvGuard api("QUORVANE_API_URL", std::nullopt);
    EXPECT_EQ(core::local_music_api_url(), "http://127.0.0.1:8000");
  }
  EnvGuard api("QUORVANE_API_URL", std::string("http://127.0.0.1:9999/"));
  // The trailing slash is dropped, so a path starting with "/" can be appended without doubling
  // it.
  EXPECT_EQ(core::local_music_api_url(), "http://127.0.0.1:9999");
}

TEST(Tools, ProbeSeesAnAnsweringServiceAndStartsNothing) {
  TestServer server;
  server.route("GET", "/", Reply::json("{}"));
  TempDir base;
  fs::path marker = base / "started";
  // The script leaves a marker file if it is ever run, which makes an unwanted start visible.
  make_tool(base / "bin/zevo-music-api", 0755, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  EnvGuard api("QUORVANE_API_URL", server.base_url());
  EXPECT_TRUE(core::ensure_local_music_api(base.path()));
  EXPECT_TRUE(core::local_music_api_available());
  // One request serves both calls: the second is answered from the result of the first probe.
  EXPECT_EQ(server.request_count(), 1u);
  // A start would happen in another process, so it gets a moment to show before the marker is
  // checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(marker));
}

// The descriptors a shell script's process holds, one per line.
const char* kListOwnDescriptors = "ls /proc/$$/fd";

TEST(Tools, SilentServiceIsStartedOnceFromTheBaseBin) {
  TempDir base;
  fs::path marker = base / "started";
  fs::path fds = base / "descriptors";
  // The descriptor list is written before the marker, so once the marker exists the list is
  // complete. The marker is appended to, and a second start would leave two lines.
  make_tool(base / "bin/zevo-music-api", 0755,
            "#!/bin/sh\n" + std::string(kListOwnDescriptors) + " > '" + fds.string() +
                "'\necho x >> '" + marker.string() + "'\n");
  // Nothing is expected to listen on port 1 of the loopback address, so the probe fails quickly.
  EnvGuard api("QUORVANE_API_URL", std::string("http://127.0.0.1:1"));
  InheritableDescriptor ours;
  // A number this high cannot be mistaken for one the script opened itself, as new descriptors
  // take the lowest free number.
  ASSERT_GE(ours.number, 200);
  EXPECT_FALSE(core::ensure_local_music_api(base.path()));
  EXPECT_FALSE(core::ensure_local_music_api(base.path()));
  EXPECT_FALSE(core::local_music_api_available());
  // Waits at most 100 times 20 ms, about 2 s, for the background script.
  for (int i = 0; i < 100 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The extra pause gives a second start, if there were one, time to add its line.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_file(marker), "x\n");
  // The service outlives us: it holds none of our descriptors.
  const auto held = lines_of(read_file(fds));
  EXPECT_EQ(std::count(held.begin(), held.end(), std::to_string(ours.number)), 0)
      << read_file(fds);
  for (const char* std_fd : {"0", "1", "2"})
    EXPECT_EQ(std::count(held.begin(), held.end(), std_fd), 1) << std_fd;
}

TEST(Tools, RemoteServiceIsNeverStarted) {
  TempDir base;
  fs::path marker = base / "started";
  // The script is present and executable, so only the non-local address can be what prevents the
  // start.
  make_tool(base / "bin/zevo-music-api", 0755, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  EnvGuard api("QUORVANE_API_URL", std::string("http://192.0.2.1:8000"));
  // A documentation address: nothing answers, nothing is started.
  EXPECT_FALSE(core::ensure_local_music_api(base.path()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ToolRun, ArgumentsGoAsTheyAreAndOutputIsCollected) {
  // No shell lies between, so "$HOME", ";" and "|x" reach echo as plain text. The result is a
  // pair: the exit data first, the collected output second.
  auto run = core::run_tool_collect("/bin/echo", {"-n", "$HOME", "a b", ";", "|x"},
                                                std::chrono::seconds(5));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->first.exit_code, 0);
  EXPECT_EQ(run->second, "$HOME a b ; |x");
}

TEST(ToolRun, TheToolHoldsItsThreeStandardDescriptorsAndNoneOfOurs) {
  InheritableDescriptor ours;
  ASSERT_GE(ours.number, 200);
  auto run = core::run_tool_collect("/bin/sh", {"-c", kListOwnDescriptors}, std::chrono::seconds(5));
  ASSERT_TRUE(run) << run.error();
  const auto held = lines_of(run->second);
  EXPECT_EQ(std::count(held.begin(), held.end(), std::to_string(ours.number)), 0) << run->second;
  for (const char* std_fd : {"0", "1", "2"})
    EXPECT_EQ(std::count(held.begin(), held.end(), std_fd), 1) << std_fd;
}

TEST(ToolRun, TimeLimitKillsTheToolAndWhatItStarted) {
  TempDir t;
  fs::path pid_file = t / "child.pid";
  // The script starts a child of its own, records its pid and waits. Killing only the script would
  // leave that sleep running for 30 s.
  make_tool(t / "slow", 0755,
            "#!/bin/sh\nsleep 30 &\necho $! > '" + pid_file.string() + "'\nwait\n");
  auto start = std::chrono::steady_clock::now();
  auto run = core::run_tool(
      t / "slow", {}, [](std::string_view) { return true; }, std::chrono::milliseconds(500));
  ASSERT_FALSE(run);
  // The message uses the file name without its folder and gives the limit in seconds: 500 ms
  // becomes 0.5 s.
  EXPECT_EQ(run.error(), "slow ran longer than 0.5 s");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  pid_t child = std::stoi(read_file(pid_file));
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    // Signal 0 sends nothing and only tests whether the pid exists. A killed process keeps its pid
    // until it is reaped, so the check is repeated for up to about 2 s.
    gone = ::kill(child, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone);
}

TEST(ToolRun, ToolThatClosesItsOutputStillCountsAgainstTheLimit) {
  TempDir t;
  // Closes stdout and stderr at once, then keeps running.
  make_tool(t / "quiet", 0755, "#!/bin/sh\nexec >/dev/null 2>&1\nsleep 30\n");
  auto start = std::chrono::steady_clock::now();
  // End of output comes almost at once here, but the tool lives on. The limit therefore has to
  // cover the wait for the exit too, not just the reading.
  auto run = core::run_tool(
      t / "quiet", {}, [](std::string_view) { return true; }, std::chrono::milliseconds(400));
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "quiet ran longer than 0.4 s");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ToolRun, ExitCodeAndStderrOfAToolThatFails) {
  TempDir t;
  make_tool(t / "fails", 0755, "#!/bin/sh\necho 'no such track' >&2\nexit 3\n");
  auto run = core::run_tool_collect(t / "fails", {}, std::chrono::seconds(5));
  // A non-zero exit code still counts as a completed run, so callers must look at exit_code
  // themselves.
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->first.exit_code, 3);
  EXPECT_EQ(run->first.err, "no such track\n");
  EXPECT_FALSE(run->first.stopped);
}

TEST(ToolRun, StoppingTheOutputEndsTheToolAndMissingToolsAreErrors) {
  // yes never ends by itself. Returning false from the callback ends it, and this is reported as a
  // result with stopped set, not as an error.
  auto run = core::run_tool(
      "/usr/bin/yes", {}, [](std::string_view) { return false; }, std::chrono::seconds(5));
  ASSERT_TRUE(run) << run.error();
  EXPECT_TRUE(run->stopped);
  auto missing =
      core::run_tool_collect("/nonexistent/tool", {}, std::chrono::seconds(1));
  EXPECT_FALSE(missing);
}

}  // namespace
}  // namespace zevo::test
