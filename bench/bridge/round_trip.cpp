// Round trip of a pool call through the real libzevo_core.so: UI encode,
// dispatch, a trivial body on a pool worker, post, decode on the GLib main
// loop, resumption of the awaiting task. From 1 and from 8 concurrent
// callers (coroutines on the main loop), with p50/p99 latency. Reference in
// the same run: a bare hop from a worker thread onto the main loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/app/native/native_core.h"

namespace native = zevo::ui::native;
namespace kit = zevo::kit;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double calls_per_s;
  double p50_us;
  double p99_us;
};

Figures summarise(std::vector<double>& latencies_us, double seconds) {
  std::sort(latencies_us.begin(), latencies_us.end());
  auto at = [&](double q) { return latencies_us[static_cast<size_t>(q * (latencies_us.size() - 1))]; };
  return {latencies_us.size() / seconds, at(0.50), at(0.99)};
}

// One caller: `n` calls in a row, each awaited before the next.
kit::Task<void> caller(int n, std::vector<double>& latencies_us) {
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    native::PlayerStatus s = co_await native::winAudioStubStatus();
    (void)s;
    latencies_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
}

Figures run_callers(int callers, int per_caller) {
  std::vector<std::vector<double>> lat(callers);
  std::vector<kit::Future<void>> done;
  auto t0 = Clock::now();
  for (int c = 0; c < callers; ++c) done.push_back(kit::start(caller(per_caller, lat[c])));
  for (auto& f : done)
    while (!f.ready()) kit::iterate_main_context();
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> all;
  for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
  return summarise(all, seconds);
}

// The reference: a worker thread completes a Completer; the main loop resumes.
kit::Task<void> hop_caller(int n, std::vector<double>& latencies_us) {
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    kit::Completer<int> c;
    auto f = c.future();
    std::thread([c] { c.complete(1); }).detach();
    (void)co_await std::move(f);
    latencies_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
}

Figures run_hops(int n) {
  std::vector<double> lat;
  auto t0 = Clock::now();
  auto f = kit::start(hop_caller(n, lat));
  while (!f.ready()) kit::iterate_main_context();
  return summarise(lat, std::chrono::duration<double>(Clock::now() - t0).count());
}

void print(const char* name, const Figures& f) {
  std::printf("%-34s %10.0f calls/s   p50 %7.1f us   p99 %7.1f us\n", name, f.calls_per_s, f.p50_us,
              f.p99_us);
}

}  // namespace

int main() {
  setenv("ZEVO_CORE_PATH", ZEVO_BIN_DIR "/libzevo_core.so", 1);
  kit::block_on(native::NativeCore::instance().init());

  run_callers(1, 2000);  // warm-up: threads, allocator, caches
  Figures one = run_callers(1, 50000);
  Figures eight = run_callers(8, 40000);
  Figures hop = run_hops(5000);

  print("pool call, 1 caller", one);
  print("pool call, 8 callers", eight);
  print("reference: thread hop to main loop", hop);
  std::printf("ratio p50 (1 caller / reference hop): %.2f\n", one.p50_us / hop.p50_us);
  std::printf("goal: >= 200000 calls/s across 8 callers, p50 < 50 us: %s\n",
              eight.calls_per_s >= 200000 && eight.p50_us < 50 ? "met" : "NOT met");
  return 0;
}
