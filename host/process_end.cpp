#include "host/process_end.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "toolkit/engine/ui_library.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#ifdef __SANITIZE_THREAD__
#include <atomic>

namespace {
std::atomic<int> g_thread_sanitizer_reports{0};
}

// ThreadSanitizer gives a run with reports its failing status (66) from
// exit's handlers, which _exit skips; its report hook counts them instead.
extern "C" void __tsan_on_report(const void*) {
  g_thread_sanitizer_reports.fetch_add(1, std::memory_order_relaxed);
}
#endif

namespace zevo::host {

void end_process(int status) {
  kit::end_ui_library();
  std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
  __lsan_do_leak_check();
  // A report begun on another thread ends the process itself once it is
  // written, with the report's status; symbolising its stacks takes seconds.
  // The leak check has waited for the part written under the thread
  // registry's lock, the rest is waited for here.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (__asan_report_present() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
#endif
#ifdef __SANITIZE_THREAD__
  if (status == 0 && g_thread_sanitizer_reports.load() > 0) status = 66;
#endif
  _exit(status);
}

}  // namespace zevo::host
