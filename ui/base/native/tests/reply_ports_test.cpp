// The reply ports on their own, with posts from threads of the test playing
// the core's: which posts are refused, that a post wakes a loop asleep in
// poll(), that each of many concurrent replies reaches its awaiter once, and
// that a loop run inside a resumed task or on another main context still
// gets its replies.
#include "ui/base/native/reply_ports.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"

namespace zevo::ui::native {
namespace {

std::atomic<int> g_released{0};
void count_release(uint8_t* data, int32_t) {
  std::free(data);
  g_released.fetch_add(1);
}

// A one-byte reply holding `b`, as the core would post it.
bool post_byte(int64_t port, uint8_t b) {
  auto* data = static_cast<uint8_t*>(std::malloc(1));
  *data = b;
  ZevoMessage m{data, 1, &count_release};
  if (ReplyPorts::post(port, &m)) return true;
  std::free(data);  // refused: still the poster's
  return false;
}

kit::Task<void> await_byte(std::shared_ptr<PendingReply> pending, std::optional<uint8_t>& got) {
  ReplyMessage m = co_await ReplyAwaiter(std::move(pending));
  got = m.size() == 1 ? std::optional<uint8_t>(m.data()[0]) : std::nullopt;
}

// Iterates `context` (blocking in poll() when nothing is ready) until `done`
// holds; false when a 10 s timer had to end a run whose wake-up never came.
template <class F>
bool iterate_until(GMainContext* context, F done) {
  bool expired = false;
  GSource* timer = g_timeout_source_new(10000);
  g_source_set_callback(
      timer,
      [](gpointer p) -> gboolean {
        *static_cast<bool*>(p) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(timer, context);
  while (!done() && !expired) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  return !expired && done();
}

TEST(ReplyPorts, RefusesPostsToPortsNotWaiting) {
  auto& ports = ReplyPorts::instance();
  auto [answered, p1] = ports.open();
  ASSERT_TRUE(post_byte(answered, 1));
  auto [closed, p2] = ports.open();
  ports.close(closed);
  auto [open, p3] = ports.open();
  const int64_t kNeverOpened = (int64_t{1} << 40) | ((int64_t{1} << 20) - 1);
  const int64_t kOldSerialOfOpenSlot = open - (int64_t{1} << 20);
  struct Case {
    const char* what;
    int64_t port;
  };
  const Case cases[] = {
      {"zero", 0},
      {"negative", -7},
      {"never opened", kNeverOpened},
      {"closed before dispatch", closed},
      {"answered already", answered},
      {"an earlier port of a reused slot", kOldSerialOfOpenSlot},
  };
  const int released = g_released.load();
  for (const Case& c : cases) EXPECT_FALSE(post_byte(c.port, 9)) << c.what;
  EXPECT_EQ(g_released.load(), released) << "a refused buffer stays the poster's";

  EXPECT_TRUE(post_byte(open, 2));
  std::optional<uint8_t> a, b;
  auto fa = kit::start(await_byte(p1, a));
  auto fb = kit::start(await_byte(p3, b));
  ASSERT_TRUE(iterate_until(kit::main_context(), [&] { return fa.ready() && fb.ready(); }));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(g_released.load(), released + 2);
  EXPECT_EQ(ports.open_count(), 0u);
}

TEST(ReplyPorts, APostFromAnotherThreadWakesTheLoopAsleepInPoll) {
  auto& ports = ReplyPorts::instance();
  auto [port, pending] = ports.open();
  std::optional<uint8_t> got;
  auto f = kit::start(await_byte(pending, got));
  std::thread core([port = port] {
    // Long enough for the loop to be blocked in poll() by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    post_byte(port, 42);
  });
  const bool answered = iterate_until(kit::main_context(), [&] { return f.ready(); });
  core.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(got, 42);
}

TEST(ReplyPorts, EachOfManyConcurrentRepliesReachesItsAwaiterOnce) {
  auto& ports = ReplyPorts::instance();
  constexpr int kThreads = 8, kEach = 500;
  std::vector<int64_t> port(kThreads * kEach);
  std::vector<std::optional<uint8_t>> got(port.size());
  std::vector<kit::Future<void>> done;
  for (size_t i = 0; i < port.size(); ++i) {
    auto [p, pending] = ports.open();
    port[i] = p;
    done.push_back(kit::start(await_byte(pending, got[i])));
  }
  const int released = g_released.load();
  std::vector<std::thread> core;
  std::atomic<int> refused{0};
  for (int t = 0; t < kThreads; ++t)
    core.emplace_back([&, t] {
      for (int k = 0; k < kEach; ++k) {
        const size_t i = size_t(k) * kThreads + size_t(t);
        if (!post_byte(port[i], uint8_t(i % 251))) refused.fetch_add(1);
        if (post_byte(port[i], 0)) refused.fetch_add(1000);  // a second answer is refused
      }
    });
  const bool all = iterate_until(kit::main_context(), [&] {
    for (auto& f : done)
      if (!f.ready()) return false;
    return true;
  });
  for (auto& t : core) t.join();
  ASSERT_TRUE(all);
  EXPECT_EQ(refused.load(), 0);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], uint8_t(i % 251)) << i;
  EXPECT_EQ(g_released.load(), released + int(port.size()));
  EXPECT_EQ(ports.open_count(), 0u);
}

// A task resumed by a reply runs a loop of its own until a second reply
// comes: the reply source must serve that inner loop as well.
kit::Task<void> wait_inside(std::shared_ptr<PendingReply> first,
                            std::shared_ptr<PendingReply> second, int64_t second_port,
                            std::optional<uint8_t>& inner, bool& in_time) {
  ReplyMessage m = co_await ReplyAwaiter(std::move(first));
  std::optional<uint8_t> got;
  auto f = kit::start(await_byte(std::move(second), got));
  std::thread core([second_port] { post_byte(second_port, 7); });
  in_time = iterate_until(kit::main_context(), [&] { return f.ready(); });
  core.join();
  inner = got;
}

TEST(ReplyPorts, ALoopRunInsideAResumedTaskGetsItsReplies) {
  auto& ports = ReplyPorts::instance();
  auto [p1, first] = ports.open();
  auto [p2, second] = ports.open();
  std::optional<uint8_t> inner;
  bool in_time = false;
  auto f = kit::start(wait_inside(first, second, p2, inner, in_time));
  ASSERT_TRUE(post_byte(p1, 1));
  ASSERT_TRUE(iterate_until(kit::main_context(), [&] { return f.ready(); }));
  EXPECT_TRUE(in_time) << "the inner loop was never woken";
  EXPECT_EQ(inner, 7);
}

TEST(ReplyPorts, RepliesFollowTheMainContextInUse) {
  GMainContext* other = g_main_context_new();
  kit::set_main_context(other);
  auto& ports = ReplyPorts::instance();
  auto [port, pending] = ports.open();
  std::optional<uint8_t> got;
  auto f = kit::start(await_byte(pending, got));
  std::thread core([port = port] { post_byte(port, 5); });
  const bool answered = iterate_until(other, [&] { return f.ready(); });
  core.join();
  kit::set_main_context(nullptr);
  g_main_context_unref(other);
  ASSERT_TRUE(answered);
  EXPECT_EQ(got, 5);
  // Back on the default context, replies arrive there again.
  auto [port2, pending2] = ports.open();
  std::optional<uint8_t> again;
  auto f2 = kit::start(await_byte(pending2, again));
  ASSERT_TRUE(post_byte(port2, 6));
  ASSERT_TRUE(iterate_until(kit::main_context(), [&] { return f2.ready(); }));
  EXPECT_EQ(again, 6);
}

}  // namespace
}  // namespace zevo::ui::native
