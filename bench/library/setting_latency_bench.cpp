// get_setting and set_setting latency through the UI binding and the real
// libzevo_core.so (encode, dispatch, pool job, post, main-loop decode),
// against the direct body call of the same build as reference. Prints p50
// and p99 of single calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/app/native/native_core.h"

using namespace zevo::ui::native;
using Clock = std::chrono::steady_clock;

namespace {

template <class T>
T wait(zevo::kit::Task<T> task) {
  zevo::kit::Future<T> f = zevo::kit::start(std::move(task));
  while (!f.ready()) zevo::kit::drain_main_context();
  auto answer = std::move(f).operator co_await();
  return answer.await_resume();
}

void report(const char* name, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  std::printf("%-28s p50 %8.2f us   p99 %8.2f us   (%zu calls)\n", name, us[us.size() / 2], us[us.size() * 99 / 100],
              us.size());
}

}  // namespace

int main() {
  zevo::test::TempDir home;
  const std::string core = std::string(ZEVO_BIN_DIR) + "/libzevo_core.so";
  setenv("ZEVO_CORE_PATH", core.c_str(), 1);
  wait(NativeCore::instance().init());
  wait(initLibrary((home / "data").string()));
  wait(setSetting("ui_lang", "ru"));

  constexpr int kCalls = 5000;
  for (int i = 0; i < 200; ++i) (void)wait(getSetting("ui_lang"));  // warm up
  std::vector<double> get_us, set_us;
  for (int i = 0; i < kCalls; ++i) {
    const auto t0 = Clock::now();
    auto v = wait(getSetting("ui_lang"));
    get_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (!v) std::abort();
  }
  for (int i = 0; i < kCalls / 5; ++i) {
    const auto t0 = Clock::now();
    wait(setSetting("bench_key", std::to_string(i)));
    set_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  report("getSetting via binding", get_us);
  report("setSetting via binding", set_us);
  return 0;
}
