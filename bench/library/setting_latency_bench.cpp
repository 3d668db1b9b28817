// get_setting and set_setting latency through the UI binding and the real
// libzevo_core.so (encode, dispatch, pool job, post, main-loop decode), in
// interleaved rounds with their references: a trivial call through the same
// binding (what the bridge alone costs a read), and a durable write of one
// page beside the library (what the disk alone costs a write: write and
// fdatasync, as the library's commit does), made by a thread of the default
// slice and by one of the shortest, as the library's sync is: on a busy
// machine the first also shows how long a woken thread waits for a CPU.
// Also shown: eight setSetting calls made at once (as a screen that stores
// several preferences does), until the last is kept.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/rounds.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/bridge/prompt_wake.h"
#include "ui/base/native/native_core.h"

using namespace zevo::ui::native;
namespace bench = zevo::bench;
using Clock = std::chrono::steady_clock;

namespace {

template <class T>
T wait(zevo::kit::Task<T> task) {
  zevo::kit::Future<T> f = zevo::kit::start(std::move(task));
  while (!f.ready()) zevo::kit::drain_main_context();
  auto answer = std::move(f).operator co_await();
  return answer.await_resume();
}

double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

template <class F>
bench::Sample p50_of(int calls, F call) {
  std::vector<double> us;
  for (int i = 0; i < calls; ++i) {
    const auto t0 = Clock::now();
    call(i);
    us.push_back(us_since(t0));
  }
  return {{"p50 us", bench::percentile(us, 0.5)}, {"p99 us", bench::percentile(us, 0.99)}};
}

}  // namespace

int main() {
  zevo::test::TempDir home;
  const std::string core = std::string(ZEVO_BIN_DIR) + "/libzevo_core.so";
  setenv("ZEVO_CORE_PATH", core.c_str(), 1);
  wait(NativeCore::instance().init());
  wait(initLibrary((home / "data").string()));
  wait(setSetting("ui_lang", "ru"));

  const std::string page_path = (home / "data" / "page").string();
  const int page_fd = ::open(page_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (page_fd < 0) return 2;
  const std::vector<char> page(4096, 'x');

  int64_t written = 0;
  const char* get = "getSetting via binding";
  const char* stub = "reference: trivial call via binding";
  const char* set = "setSetting via binding";
  const char* disk = "reference: page write + fdatasync";
  const char* prompt_disk = "reference: the same, shortest slice";
  auto page_write = [&](int i) {
    if (::pwrite(page_fd, page.data(), page.size(), (i % 16) * 4096) < 0 ||
        ::fdatasync(page_fd) != 0)
      std::abort();
  };
  bench::Rounds r({{get,
                    [] {
                      return p50_of(2000, [](int) {
                        if (!wait(getSetting("ui_lang"))) std::abort();
                      });
                    }},
                   {stub,
                    [] { return p50_of(2000, [](int) { (void)wait(winAudioStubStatus()); }); }},
                   {set,
                    [&] {
                      return p50_of(200, [&](int) {
                        wait(setSetting("bench_key", std::to_string(written++)));
                      });
                    }},
                   {"8 setSettings at once",
                    [&] {
                      return p50_of(25, [&](int) {
                        std::vector<zevo::kit::Future<void>> burst;
                        for (int k = 0; k < 8; ++k)
                          burst.push_back(zevo::kit::start(setSetting(
                              "burst_key_" + std::to_string(k), std::to_string(written++))));
                        for (auto& f : burst) {
                          while (!f.ready()) zevo::kit::drain_main_context();
                          std::move(f).operator co_await().await_resume();
                        }
                      });
                    }},
                   {disk, [&] { return p50_of(200, page_write); }},
                   {prompt_disk, [&] {
                      const zevo::kit::bridge::PromptWake prompt;
                      return p50_of(200, page_write);
                    }}});
  ::close(page_fd);
  r.print();
  r.printRatio(get, stub, "p50 us");
  r.printRatio(set, disk, "p50 us");
  r.printRatio(set, prompt_disk, "p50 us");
  const bool read_ok = bench::judge("getSetting p50 < 15 us (median)",
                                    r.spread(get, "p50 us").median < 15);
  const bool write_ok = bench::judge("setSetting p50 < 300 us, durable (median)",
                                     r.spread(set, "p50 us").median < 300);
  return read_ok && write_ok ? 0 : 1;
}
