/*
 * Checks that proxy_token() hands racing threads the one same string object, and that
 * random_hex_token() gives 32 lower-case hex digits that differ between calls.
 */
#include "core/components/shared/proxy_token.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace zevo::core {
namespace {

bool is_lower_hex32(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

TEST(ProxyToken, ThreadsStartingTogetherGetTheSameToken) {
  constexpr int kThreads = 8;
  std::latch go(kThreads);
  std::vector<const std::string*> seen(kThreads);
  std::vector<std::thread> ts;
  for (int i = 0; i < kThreads; ++i)
    ts.emplace_back([&, i] {
      // The latch holds the threads until the eighth arrives, so their calls overlap as closely as
      // possible; each writes its own slot, which needs no lock.
      go.arrive_and_wait();
      seen[i] = &proxy_token();
    });
  for (auto& t : ts) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(*seen[i], *seen[0]);
  }
  EXPECT_TRUE(is_lower_hex32(*seen[0])) << *seen[0];
  EXPECT_EQ(proxy_token(), *seen[0]);
}

TEST(ProxyToken, FreshTokensDiffer) {
  std::string a = random_hex_token(), b = random_hex_token();
  EXPECT_TRUE(is_lower_hex32(a));
  EXPECT_TRUE(is_lower_hex32(b));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zevo::core
