// The real zevo_music signed in against the fake service, whose socket
// floods it with ten thousand messages of each kind the program handles,
// each message about another thing where a kind names one: a handful of
// requests per kind reach the service, the program's main loop keeps
// answering its MPRIS2 player at once, its memory comes back and it writes
// a few log lines per kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/temp_dir.h"

namespace zevo::ui::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zevo::test::pump_until;

constexpr int kFlood = 10'000;

long rssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RealtimeFloodProgram, EachKindCostsAHandfulOfRequestsAndLogLines) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool"})) GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty());
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-f", 7, "seven");
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-f", 7, "seven");

  zevo::test::ProgramRun app(
      x.display(), home.path(),
      {.bus_address = bus.address(), .env = zevo::test::resident_measure_env()});
  ASSERT_TRUE(app.up());
  ASSERT_TRUE(pump_until([&] { return data.ws_connections() == 1; }, 30s)) << "no socket";

  struct Kind {
    const char* name;
    std::function<json(int)> message;
  };
  const Kind kinds[] = {
      {"account",
       [](int) {
         return json{{"type", "profile_changed"}, {"what", "account"}};
       }},
      {"accounts",
       [](int i) {
         return json{{"type", "profile_changed"}, {"user", {{"id", i}}}};
       }},
      {"notifications",
       [](int) {
         return json{{"type", "notify"}, {"kind", "friend_request"}};
       }},
      {"comment notes",
       [](int i) {
         return json{{"type", "notify"}, {"kind", "comment"}, {"profile_id", i}};
       }},
      {"resync",
       [](int) {
         return json{{"type", "resync"}};
       }},
      {"sync",
       [](int i) {
         return json{{"type", "sync_doc"}, {"key", "favorites"}, {"rev", i}};
       }},
      {"wave state",
       [](int i) {
         return json{{"type", "wave_state"}, {"n", i}};
       }},
      {"presence",
       [](int i) {
         return json{{"type", "friend_presence"}, {"user_id", i}, {"online", true}};
       }},
      {"friends",
       [](int) {
         return json{{"type", "friends_changed"}};
       }},
      {"playlist likes",
       [](int i) {
         return json{{"type", "playlist_likes_changed"}, {"code", "c" + std::to_string(i)}};
       }},
      {"comments",
       [](int i) {
         return json{{"type", "comments_changed"}, {"profile_id", i}};
       }},
      {"follows",
       [](int i) {
         return json{{"type", "follows_changed"},
                     {"action", "add"},
                     {"name", "Artist " + std::to_string(i)}};
       }},
      {"remote playback",
       [](int i) {
         return json{{"type", "remote_playback"}, {"n", i}};
       }},
      {"handoff",
       [](int i) {
         return json{{"type", "playback_handoff"}, {"n", i}};
       }},
      {"unknown",
       [](int i) {
         return json{{"type", "x" + std::to_string(i)}};
       }},
  };
  // One message of each kind first, so what a single one costs (and what
  // the start left running) is paid before the measure.
  for (const auto& kind : kinds) data.ws_send(7, kind.message(0).dump());
  std::this_thread::sleep_for(4s);
  // The start's last timed work is the first update check, 8 s in; a
  // measure that overlapped it once saw the player wait 1.1 s on a loaded
  // machine, before any flood.
  EXPECT_TRUE(pump_until([&] { return !svc.requests_to("GET", "/api/app/version").empty(); }, 30s))
      << "no update check";
  // On a loaded machine the start runs on past that: the measure begins once
  // the player has answered at once ten times in a row.
  {
    int quick = 0;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (quick < 10 && std::chrono::steady_clock::now() < until) {
      const auto asked = std::chrono::steady_clock::now();
      (void)app.status();
      quick = std::chrono::steady_clock::now() - asked < 50ms ? quick + 1 : 0;
      std::this_thread::sleep_for(50ms);
    }
  }
  // One flood of `kind`, its messages numbered from `first`: what the
  // player and the service saw meanwhile.
  struct Window {
    double sendMs = 0, slowest = 0;
    std::map<std::string, int> byPath;
    std::size_t logged = 0;
  };
  auto flood = [&](const Kind& kind, int first) {
    Window w;
    svc.clear_log();
    const std::size_t logBefore = lines(app.log());
    std::vector<std::string> texts;
    for (int i = 0; i < kFlood; ++i) texts.push_back(kind.message(first + i).dump());
    std::thread sender([&] {
      const auto started = std::chrono::steady_clock::now();
      for (const auto& t : texts) data.ws_send(7, t);
      w.sendMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count();
    });
    // The player answers over the session bus from the main loop: a long
    // answer is a main loop held by the flood.
    for (int i = 0; i < 30; ++i) {
      const auto asked = std::chrono::steady_clock::now();
      EXPECT_TRUE(app.status().has_value());
      w.slowest = std::max(w.slowest, std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - asked)
                                          .count());
      std::this_thread::sleep_for(50ms);
    }
    sender.join();
    std::this_thread::sleep_for(3s);
    for (const auto& r : svc.requests()) ++w.byPath[r.method + " " + r.path];
    std::ostringstream seen;
    for (const auto& [path, n] : w.byPath) seen << path << " x" << n << "; ";
    w.logged = lines(app.log()) - logBefore;
    std::printf("%-15s sent in %4.0f ms, slowest player answer %5.1f ms, %zu log lines, %s\n",
                kind.name, w.sendMs, w.slowest, w.logged, seen.str().c_str());
    return w;
  };
  // A flood held on the loop is seconds (ten thousand messages); one
  // refresh a kind sets off is a few ms, several times that under ASan.
  const double answerBound = zevo::test::time_bound_ms(250.0);
  // A run at once and at most one more a second while the flood lasts,
  // with room for what a kind before it still had running.
  auto requestBound = [](const Window& w) { return 4 + static_cast<int>(w.sendMs / 1000); };
  auto within = [&](const Window& w) {
    for (const auto& [path, n] : w.byPath)
      if (n > requestBound(w)) return false;
    return w.slowest < answerBound;
  };
  const long rssBefore = rssKb(app.pid());
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Window w = flood(kind, 0);
    // The program's own work beside a flood (the home's mixes warming up,
    // once, through the wave) once held an answer 360 ms and once sent five
    // wave requests in one window on a loaded machine. What the flood makes
    // comes back with ten thousand new messages; such work does not.
    if (!within(w)) w = flood(kind, kFlood);
    for (const auto& [path, n] : w.byPath) EXPECT_LE(n, requestBound(w)) << path << ", twice";
    EXPECT_LT(w.slowest, answerBound) << "ms the player took to answer, twice";
    EXPECT_LE(w.logged, 4u);
  }
  const long rssAfter = rssKb(app.pid());
  std::printf("RSS %ld kB before the floods, %ld kB after\n", rssBefore, rssAfter);
  EXPECT_LT(rssAfter - rssBefore, zevo::test::memory_bound_kb(8 * 1024))
      << "kB kept after the floods";
}

}  // namespace
}  // namespace zevo::ui::test
