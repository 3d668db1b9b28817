// Loads of a named pipe and loads that wait on a stalled server, the way
// the UI drives them: the binding opens this build's libzevo_core.so, and
// the process is held to two CPUs, so the bridge pool has two workers. A
// pipe is refused at once; however many loads wait on the server, settings
// still answer at once, and a stop or a newer load ends each waiting load
// promptly.
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/tests/binding_wait.h"

namespace zevo::ui::native {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::zevo::ui::native::testing::wait;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Keeps this thread, and so the bridge threads it starts, on two CPUs.
bool hold_to_two_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &set)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  return taken == 2 && sched_setaffinity(0, sizeof two, &two) == 0;
}

// One load in flight: when its answer came and what it was.
struct Pending {
  int32_t handle = 0;
  kit::Future<double> answer;
  Clock::time_point answered{};
  std::string error;  // "" while unanswered or on success
  bool done = false;
};

void note_answers(std::vector<Pending>& loads) {
  for (auto& p : loads) {
    if (p.done || !p.answer.ready()) continue;
    p.done = true;
    p.answered = Clock::now();
    try {
      (void)std::move(p.answer).operator co_await().await_resume();
      p.error = "<success>";
    } catch (const BridgeError& e) {
      p.error = e.message();
    }
  }
}

TEST(StuckLoads, SettingsAnswerWhileTwentyLoadsWaitAndAStopEndsThemAtOnce) {
  ASSERT_TRUE(hold_to_two_cpus()) << "needs two usable CPUs";
  test::TempDir dir;
  auto conf = dir / "asound.conf";
  std::ofstream(conf) << "pcm.!default { type null }\n";
  test::EnvGuard alsa("ALSA_CONFIG_PATH", conf.string());
  std::filesystem::create_directories(dir / "tmp");
  test::EnvGuard tmp("TMPDIR", (dir / "tmp").string());
  test::EnvGuard run("XDG_RUNTIME_DIR", std::nullopt);
  test::EnvGuard home("HOME", dir.path().string());
  test::EnvGuard core("ZEVO_CORE_PATH", std::string(ZEVO_BIN_DIR) + "/libzevo_core.so");

  // A server that takes the request and never answers it.
  test::TestServer stalled;
  stalled.route("GET", "/stall", test::Reply::bytes("x", "audio/mpeg").with_delay(120s));

  wait(NativeCore::instance().init());
  wait(initLibrary((dir / "library").string()));

  // Twenty loads of a named pipe at once: each is refused at once.
  const auto fifo = dir / "pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<Pending> pipes(20);
  for (size_t i = 0; i < pipes.size(); ++i) {
    pipes[i].handle = static_cast<int32_t>(i % 2);
    pipes[i].answer = kit::start(winAudioLoad(pipes[i].handle, fifo.string(), 0.0));
  }
  ASSERT_TRUE(test::pump_until(
      [&] {
        note_answers(pipes);
        return std::all_of(pipes.begin(), pipes.end(), [](auto& p) { return p.done; });
      },
      10000));
  for (const auto& p : pipes)
    EXPECT_TRUE(p.error == "не обычный файл: его нельзя воспроизвести" ||
                p.error == "load superseded")
        << p.error;
  EXPECT_EQ(pipes[18].error, "не обычный файл: его нельзя воспроизвести");
  EXPECT_EQ(pipes[19].error, "не обычный файл: его нельзя воспроизвести");

  std::vector<Pending> loads(20);
  std::vector<Clock::time_point> started(loads.size());
  for (size_t i = 0; i < loads.size(); ++i) {
    loads[i].handle = static_cast<int32_t>(i % 2);
    started[i] = Clock::now();
    loads[i].answer = kit::start(winAudioLoad(loads[i].handle, stalled.url("/stall"), 0.0));
    note_answers(loads);
  }
  // Each load but the last of each deck gives way to the next one on its deck.
  ASSERT_TRUE(test::pump_until(
      [&] {
        note_answers(loads);
        return std::count_if(loads.begin(), loads.end(), [](auto& p) { return p.done; }) >= 18;
      },
      10000));
  // The two that are left wait on the server; the request log shows them.
  ASSERT_TRUE(test::pump_until([&] { return stalled.requests().size() >= 2; }, 10000));
  note_answers(loads);
  for (size_t i = 0; i + 2 < loads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loads[i].error, "load superseded");
  }
  EXPECT_FALSE(loads[18].done);
  EXPECT_FALSE(loads[19].done);

  // Settings answer while they wait: before, the two waiting loads held both
  // pool workers and every other call queued behind them for 25 s.
  std::vector<double> took;
  for (int i = 0; i < 10; ++i) {
    const auto t = Clock::now();
    wait(setSetting("volume", fmt::format("0.{}", i)));
    took.push_back(ms_since(t));
  }
  std::sort(took.begin(), took.end());
  EXPECT_LT(took[took.size() / 2], 50.0) << "median of set_setting in ms";
  EXPECT_LT(took.back(), 1000.0) << "slowest set_setting in ms";
  EXPECT_EQ(wait(getSetting("volume")), std::optional<std::string>("0.9"));
  note_answers(loads);
  EXPECT_FALSE(loads[18].done);
  EXPECT_FALSE(loads[19].done);

  // A stop ends the load of its deck at once.
  for (int32_t deck : {0, 1}) {
    SCOPED_TRACE(deck);
    Pending& p = loads[18 + deck];
    const auto t = Clock::now();
    wait(winAudioStop(deck));
    ASSERT_TRUE(test::pump_until(
        [&] {
          note_answers(loads);
          return p.done;
        },
        5000));
    const double ended = std::chrono::duration<double, std::milli>(p.answered - t).count();
    EXPECT_LT(ended, 100.0) << "ms from the stop to the load's answer";
    EXPECT_EQ(p.error, "load superseded");
  }
  std::vector<double> gave_way;
  for (size_t i = 0; i + 2 < loads.size(); ++i)
    gave_way.push_back(
        std::chrono::duration<double, std::milli>(loads[i].answered - started[i + 2]).count());
  std::sort(gave_way.begin(), gave_way.end());
  EXPECT_LT(gave_way.back(), 1000.0) << "slowest load to give way to a newer one, in ms";
  fmt::print(
      "set_setting median {:.1f} ms, slowest {:.1f} ms; superseded loads answered "
      "{:.1f} ms (median) after the newer load\n",
      took[took.size() / 2], took.back(), gave_way[gave_way.size() / 2]);
}

}  // namespace
}  // namespace zevo::ui::native
