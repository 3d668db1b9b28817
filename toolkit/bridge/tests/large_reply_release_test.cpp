// A large reply built on a pool thread and released by the UI gives its
// pages back to the system, though glibc keeps the freed top of a thread's
// arena and malloc_trim never trims it. Its own process (ctest runs one test
// per process), so the resident size it reads is its own.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "contract/wire.h"
#include "toolkit/bridge/bridge_abi.h"
#include "toolkit/bridge/post.h"

namespace zevo::kit::bridge {
namespace {

long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key)
    if (key == "VmRSS:" && in >> value) return value;
  return 0;
}

ZevoMessage g_posted{};
bool keep(int64_t, ZevoMessage* message) {
  g_posted = *message;
  return true;
}

TEST(LargeReplyRelease, AReplyBuiltOnAnotherThreadLeavesNoPagesBehindOnceReleased) {
  // As glibc's own thresholds stand once it saw large blocks freed: a
  // reply of megabytes comes from the thread's arena and its freed top stays.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  zevo_bridge_set_post(&keep);
  const struct {
    const char* what;
    int32_t bytes;
    long givenBackKb;  // at least
  } cases[] = {
      {"16 MB", 16 << 20, 12 << 10},
      {"a little over 1 MB", (1 << 20) + 4096, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_posted = {};
    std::thread([&] {
      core::wire::HeapWriter out;
      std::memset(out.extend(static_cast<size_t>(c.bytes)), 0x5a, static_cast<size_t>(c.bytes));
      post_to_ui_port(1, out);
    }).join();
    ASSERT_NE(g_posted.data, nullptr);
    ASSERT_EQ(g_posted.len, c.bytes);
    EXPECT_EQ(g_posted.data[c.bytes - 1], 0x5a);
    const long before = residentKb();
    g_posted.release(g_posted.data, g_posted.len);
    malloc_trim(0);
    EXPECT_GE(before - residentKb(), c.givenBackKb);
  }
  zevo_bridge_set_post(nullptr);
}

}  // namespace
}  // namespace zevo::kit::bridge
