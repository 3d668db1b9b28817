// Round trip of a pool call through the real libzevo_core.so: UI encode,
// dispatch, a trivial body on a pool worker, post, decode on the GLib main
// loop, resumption of the awaiting task; from 1 and from 8 concurrent
// callers (coroutines on the main loop). Reference in the same rounds: the
// same callers handing a bare std::function to worker threads through a
// lock-free queue and being resumed from a lock-free queue the main thread
// spins on, which is what a round trip costs with no bridge at all.
#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/rounds.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/bridge/mpmc_ring.h"
#include "ui/base/native/native_core.h"

namespace native = zevo::ui::native;
namespace kit = zevo::kit;
namespace bench = zevo::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCallsPerRound = 40000;

double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

bench::Sample figures(std::vector<std::vector<double>>& per_caller, double seconds) {
  std::vector<double> all;
  for (auto& l : per_caller) all.insert(all.end(), l.begin(), l.end());
  return {{"calls/s", double(all.size()) / seconds},
          {"p50 us", bench::percentile(all, 0.50)},
          {"p99 us", bench::percentile(all, 0.99)}};
}

// Runs `callers` coroutines of `per_caller` calls each to the end; `caller`
// makes one of them.
template <class MakeCaller, class Wait>
bench::Sample run_callers(int callers, int per_caller, MakeCaller caller, Wait wait) {
  std::vector<std::vector<double>> lat(callers);
  for (auto& l : lat) l.reserve(per_caller);
  std::vector<kit::Future<void>> done;
  const auto t0 = Clock::now();
  for (int c = 0; c < callers; ++c) done.push_back(kit::start(caller(per_caller, lat[c])));
  for (auto& f : done)
    while (!f.ready()) wait();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return figures(lat, seconds);
}

kit::Task<void> pool_caller(int n, std::vector<double>& latencies_us) {
  for (int i = 0; i < n; ++i) {
    const auto t0 = Clock::now();
    native::PlayerStatus s = co_await native::winAudioStubStatus();
    (void)s;
    latencies_us.push_back(us_since(t0));
  }
}

bench::Sample pool_calls(int callers) {
  return run_callers(callers, kCallsPerRound / callers, pool_caller,
                     [] { kit::iterate_main_context(); });
}

// The reference's two queues and the threads that serve the first; they
// spin only while a reference run lasts.
struct BareQueues {
  kit::bridge::MpmcRing<std::function<void()>, 64> jobs;
  kit::bridge::MpmcRing<kit::detail::Waiter, 64> done;
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;

  explicit BareQueues(int threads) {
    for (int i = 0; i < threads; ++i)
      workers.emplace_back([this] {
        while (!stop.load(std::memory_order_relaxed))
          if (auto job = jobs.pop()) (*job)();
      });
  }
  ~BareQueues() {
    stop = true;
    for (auto& t : workers) t.join();
  }
  // Main thread: resumes the callers whose jobs are done.
  void resume_done() {
    while (auto w = done.pop()) w->resume();
  }
};
BareQueues* g_bare = nullptr;

struct BareCall {
  int answer = 0;
  bool await_ready() const { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto waiter = kit::detail::Waiter::of(h);
    int* answer_slot = &answer;
    while (!g_bare->jobs.push([waiter, answer_slot] {
      *answer_slot = 1;
      while (!g_bare->done.push(kit::detail::Waiter(waiter))) {
      }
    })) {
    }
  }
  int await_resume() const { return answer; }
};

kit::Task<void> bare_caller(int n, std::vector<double>& latencies_us) {
  for (int i = 0; i < n; ++i) {
    const auto t0 = Clock::now();
    (void)co_await BareCall();
    latencies_us.push_back(us_since(t0));
  }
}

// As many threads as the pool keeps looking for work between calls.
constexpr int kBareWorkers = 4;

bench::Sample bare_calls(int callers) {
  BareQueues queues(kBareWorkers);
  g_bare = &queues;
  auto s =
      run_callers(callers, kCallsPerRound / callers, bare_caller, [&] { queues.resume_done(); });
  g_bare = nullptr;
  return s;
}

}  // namespace

// `bench_bridge_round_trip profile` runs only the 8-caller pool calls, for
// a profiler.
int main(int argc, char** argv) {
  setenv("ZEVO_CORE_PATH", ZEVO_BIN_DIR "/libzevo_core.so", 1);
  kit::block_on(native::NativeCore::instance().init());
  if (argc > 1 && std::string_view(argv[1]) == "profile") {
    for (int i = 0; i < (argc > 2 ? std::atoi(argv[2]) : 20); ++i) (void)pool_calls(8);
    return 0;
  }

  const char* pool8 = "pool call, 8 callers";
  const char* bare8 = "reference, 8 callers";
  const char* pool1 = "pool call, 1 caller";
  const char* bare1 = "reference, 1 caller";
  bench::Rounds r({{pool8, [] { return pool_calls(8); }},
                   {bare8, [] { return bare_calls(8); }},
                   {pool1, [] { return pool_calls(1); }},
                   {bare1, [] { return bare_calls(1); }}},
                  {.rounds = 15});
  std::printf("%d calls a run; the reference hands a std::function through lock-free queues\n",
              kCallsPerRound);
  r.print();
  r.printRatio(pool8, bare8, "calls/s");
  r.printRatio(pool8, bare8, "p50 us");
  r.printRatio(pool1, bare1, "p50 us");
  const bool rate = bench::judge(">= 300000 calls/s across 8 callers (median)",
                                 r.spread(pool8, "calls/s").median >= 300000);
  const bool latency =
      bench::judge("p50 < 25 us across 8 callers (median)", r.spread(pool8, "p50 us").median < 25);
  return rate && latency ? 0 : 1;
}
