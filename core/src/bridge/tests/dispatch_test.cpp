// The dispatchers and wire functions, driven through the exported C entry
// points with only the weak stand-in bodies linked.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "core/src/api/bodies.h"
#include "core/src/bridge/tests/bridge_harness.h"
#include "core/src/bridge/tests/golden_wire.h"
#include "toolkit/bridge/bridge_abi.h"
#include "toolkit/bridge/bridge_handler.h"

namespace zevo::core::bridge {
namespace {

using test::argument_buffer;
using test::Bytes;
using test::free_count;
using test::ReplyCollector;

// Every call gets a port of its own, because the collector keeps replies for the whole process and
// never clears them.
std::atomic<int64_t> g_next_port{1000};

class Dispatch : public ::testing::Test {
 protected:
  // Undoes what an earlier test may have left behind: a refusing collector or a post function that
  // is no longer in use.
  void SetUp() override {
    ReplyCollector::instance().install();
    ReplyCollector::instance().refuse(false);
  }
  int64_t port() { return g_next_port++; }

  // Dispatches `args` to `id` and returns its one reply.
  Bytes call(int32_t id, const Bytes& args, int32_t capacity = -1) {
    int64_t p = port();
    uint8_t* buf = argument_buffer(args, capacity);
    // Has to match the size argument_buffer allocated: the content size unless a capacity is
    // given.
    const int32_t cap = capacity < 0 ? static_cast<int32_t>(args.size()) : capacity;
    core_ffi_dispatch(id, p, buf, cap, static_cast<int32_t>(args.size()));
    auto replies = ReplyCollector::instance().wait(p);
    EXPECT_EQ(replies.size(), 1u);
    if (buf) {
      // Checked as soon as the reply is in, so the core has to free the arguments before it posts.
      EXPECT_EQ(free_count(buf), 1) << "argument buffer of id " << id;
    }
    return replies.empty() ? Bytes{} : replies[0];
  }
};

// A text on the wire is a 32-bit length, lowest byte first, then the bytes: "k" becomes 1 0 0 0
// 'k'. The length counts bytes, not characters.
Bytes text(std::string_view s) {
  const auto n = static_cast<uint32_t>(s.size());
  Bytes b = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)};
  for (char c : s) b.push_back(static_cast<uint8_t>(c));
  return b;
}

Bytes reply_text(uint8_t code, std::string_view s) {
  Bytes b = {code};
  Bytes t = text(s);
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

TEST_F(Dispatch, UnbuiltBodyAnswersNotImplementedAsAnError) {
  EXPECT_EQ(call(21, text("ui_lang")), reply_text(1, "не реализовано"));
}

TEST_F(Dispatch, NoArgumentCallWithoutStorageIsQueued) {
  int64_t p = port();
  core_ffi_dispatch(82, p, nullptr, 0, 0);
  auto replies = ReplyCollector::instance().wait(p);
  ASSERT_EQ(replies.size(), 1u);
  // The idle player status: three false flags, two zero times, no error.
  Bytes expected = {0, 0, 0, 0};
  // Action code, three flags, two 8-byte times and the marker for the absent error make 21 bytes,
  // all zero.
  expected.resize(1 + 3 + 16 + 1, 0);
  EXPECT_EQ(replies[0], expected);
}

TEST_F(Dispatch, SurplusByteOfANoArgumentCallIsAFault) {
  // The call reads nothing, so one byte written against zero consumed is reported as left 1, right
  // 0.
  EXPECT_EQ(call(82, {9}), reply_text(3, "assertion `left == right` failed\n  left: 1\n right: 0"));
}

TEST_F(Dispatch, SpareCapacityIsAccepted) {
  Bytes args = text("k");
  // Five bytes are written into a buffer of 21. The data length decides what is decoded; the 16
  // spare bytes are ignored.
  Bytes reply = call(21, args, static_cast<int32_t>(args.size()) + 16);
  EXPECT_EQ(reply[0], 1);
}

TEST_F(Dispatch, TextLongerThanTheBufferIsAFaultAndTheBufferIsFreedOnce) {
  // The prefix announces ten bytes but only two follow.
  Bytes args = {10, 0, 0, 0, 'a', 'b'};
  EXPECT_EQ(call(21, args), reply_text(3, "failed to fill whole buffer"));
}

TEST_F(Dispatch, InvalidUtf8IsAFault) {
  // 0xC3 opens a two-byte UTF-8 sequence, and the text ends before its second byte.
  Bytes reply = call(20, {1, 0, 0, 0, 0xC3});
  EXPECT_EQ(reply[0], 3);
}

TEST_F(Dispatch, LengthBeyondCapacityIsAFaultNotARead) {
  int64_t p = port();
  uint8_t* buf = argument_buffer({1, 0, 0, 0}, 4);
  // The claimed length of 4000 exceeds the capacity of 4, so the call must be refused before
  // anything is decoded.
  core_ffi_dispatch(21, p, buf, 4, 4000);
  auto replies = ReplyCollector::instance().wait(p);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][0], 3);
  EXPECT_EQ(free_count(buf), 1);
}

TEST_F(Dispatch, FixedSizeArgumentsMustFillTheirBytesExactly) {
  // win_audio_set_eq: one i32 and three f64.
  Bytes eq(28, 0);
  // 4 + 3 * 8 = 28 bytes. Code 1 means that decoding succeeded and the body ran; 27 bytes fall
  // short and 29 leave one over, both faults.
  EXPECT_EQ(call(78, eq)[0], 1);
  EXPECT_EQ(call(78, Bytes(27, 0))[0], 3);
  EXPECT_EQ(call(78, Bytes(29, 0))[0], 3);
  EXPECT_EQ(call(53, Bytes(8, 0))[0], 1);  // set_cache_limit_mb: u64
  EXPECT_EQ(call(57, Bytes(4, 0))[0], 1);  // set_stream_kbps: u32
  EXPECT_EQ(call(52, Bytes(1, 1))[0], 1);  // set_cache_enabled: bool
}

TEST_F(Dispatch, ImportStartAcceptsEntriesWithoutMatches) {
  Bytes args = zevo::test::golden::import_preview_bytes();
  Bytes name = text("P");
  args.insert(args.end(), name.begin(), name.end());
  args.push_back(1);
  // The preview is followed by a text and a single byte. An error from the body, not a fault,
  // proves that the whole list was decoded to its last byte.
  EXPECT_EQ(call(29, args), reply_text(1, "не реализовано"));
}

TEST_F(Dispatch, RefusedPostFreesTheReplyOnce) {
  ReplyCollector::instance().refuse(true);
  // A refused post is not stored under its port, so the total is the only sign that it happened.
  // It is read before the dispatch so that a fast worker is not missed.
  const size_t before = ReplyCollector::instance().total_posts();
  int64_t p = port();
  core_ffi_dispatch(82, p, nullptr, 0, 0);
  for (int i = 0; i < 1000 && ReplyCollector::instance().total_posts() == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  uint8_t* reply = ReplyCollector::instance().last_data();
  ASSERT_NE(reply, nullptr);
  // The core frees right after the refused post returns.
  for (int i = 0; i < 200 && free_count(reply) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Leaves time for a wrong second free to show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(free_count(reply), 1);
  EXPECT_EQ(ReplyCollector::instance().posts(p), 0u);
}

TEST_F(Dispatch, GreetAnswersSeventeenBytes) {
  Bytes args = text("abcd");
  uint8_t* buf = argument_buffer(args);
  ZevoSyncResult r = core_ffi_dispatch_sync(22, buf, static_cast<int32_t>(args.size()),
                                            static_cast<int32_t>(args.size()));
  // One action code, four length bytes and the twelve bytes of "Hello, abcd!".
  ASSERT_EQ(r.len, 17);
  EXPECT_EQ(Bytes(r.data, r.data + r.len), reply_text(0, "Hello, abcd!"));
  EXPECT_EQ(free_count(buf), 1);
  // The reply belongs to the caller and goes back through the bridge together with its length.
  zevo_bridge_free_sync_result(r.data, r.len);
}

TEST_F(Dispatch, GreetWithAMalformedNameAnswersAFaultReport) {
  Bytes args = {5, 0, 0, 0, 'a'};
  uint8_t* buf = argument_buffer(args);
  ZevoSyncResult r = core_ffi_dispatch_sync(22, buf, 5, 5);
  ASSERT_GT(r.len, 0);
  // The sync path answers a fault in the same form as the async one, as a returned buffer instead
  // of a post.
  EXPECT_EQ(Bytes(r.data, r.data + r.len), reply_text(3, "failed to fill whole buffer"));
  EXPECT_EQ(free_count(buf), 1);
  zevo_bridge_free_sync_result(r.data, r.len);
}

// The same digits are spelled out in ZEVO_CORE_STAMP, so both have to change together.
TEST_F(Dispatch, ContentHashIsConstant) { EXPECT_EQ(core_content_hash(), -658656941); }

TEST_F(Dispatch, AsyncRowsRunOnTheExecutor) {
  // search_provider (async): two texts; the stand-in answers an error.
  Bytes args = text("youtube");
  Bytes q = text("query");
  args.insert(args.end(), q.begin(), q.end());
  EXPECT_EQ(call(51, args), reply_text(1, "не реализовано"));
  EXPECT_EQ(call(51, text("youtube"))[0], 3);  // the second text is missing
}

TEST_F(Dispatch, CallbackOutputReachesItsWaiterOnce) {
  Bytes got;
  int calls = 0;
  // The waiter receives ownership of the buffer and has to free it. The counter is read without a
  // lock below, so delivery has to run on the calling thread.
  zevo::kit::bridge::BridgeHandler::get().await_callback(5, [&](uint8_t* data, int32_t len) {
    ++calls;
    got.assign(data, data + len);
    std::free(data);
  });
  // The capacity is 8 but only 3 bytes are written, and the waiter must be told 3.
  core_deliver_callback_output(5, argument_buffer({7, 8, 9}, 8), 8, 3);
  // The first delivery used up the registration, so this one must not reach the lambda.
  core_deliver_callback_output(5, argument_buffer({1}), 1, 1);  // nobody waits any more
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, (Bytes{7, 8, 9}));
}

TEST_F(Dispatch, CallbackOutputWithoutAWaiterIsFreed) {
  uint8_t* buf = argument_buffer({1, 2, 3});
  core_deliver_callback_output(77, buf, 3, 3);
  // With no waiter to take the buffer, the bridge frees it itself, before the call returns.
  EXPECT_EQ(free_count(buf), 1);
}

TEST_F(Dispatch, ConcurrentCallsAreEachAnsweredOnce) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 1250;
  // Reserves 10000 ports in one step. Thread t uses base + t * 1250 + i, so thread 2 at i = 3 has
  // base + 2503 and no two calls share a port.
  const int64_t base = g_next_port.fetch_add(kThreads * kPerThread);
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([=] {
      for (int i = 0; i < kPerThread; ++i) {
        int64_t p = base + t * kPerThread + i;
        // Odd rounds send no arguments and even rounds a text, mixing both kinds of call on the
        // workers.
        if (i % 2) {
          core_ffi_dispatch(82, p, nullptr, 0, 0);
        } else {
          Bytes args = text("key");
          core_ffi_dispatch(21, p, argument_buffer(args), static_cast<int32_t>(args.size()),
                            static_cast<int32_t>(args.size()));
        }
      }
    });
  }
  for (auto& c : callers) c.join();
  auto& rc = ReplyCollector::instance();
  for (int64_t p = base; p < base + kThreads * kPerThread; ++p) {
    auto replies = rc.wait(p);
    ASSERT_EQ(replies.size(), 1u) << "port " << p;
  }
  // The wait above returns at the first reply, so a duplicate gets time to arrive before the ports
  // are counted again.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int64_t p = base; p < base + kThreads * kPerThread; ++p) ASSERT_EQ(rc.posts(p), 1u);
}

TEST_F(Dispatch, AfterTheLastShutdownCallbackRepliesVanishSilently) {
  // Each call hands out one more shutdown callback; posting goes on until the last one has been
  // run.
  auto first = zevo_bridge_shutdown_callback();
  auto second = zevo_bridge_shutdown_callback();
  first();
  int64_t p1 = port();
  core_ffi_dispatch(82, p1, nullptr, 0, 0);
  EXPECT_EQ(ReplyCollector::instance().wait(p1).size(), 1u) << "one callback is still out";
  second();
  const size_t before = ReplyCollector::instance().total_posts();
  testing::internal::CaptureStderr();
  int64_t p2 = port();
  core_ffi_dispatch(82, p2, nullptr, 0, 0);
  // There is no reply to wait for, so the test pauses and then checks that nothing was posted or
  // printed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReplyCollector::instance().total_posts(), before);
  ReplyCollector::instance().install();  // posting again for later tests
}

// The bridge's worker threads are running: the child re-executes the test
// binary instead of forking a threaded process.
class DispatchDeath : public Dispatch {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Dispatch::SetUp();
  }
};

TEST_F(DispatchDeath, IdsOutsideTheTableAbort) {
  // 0 and -1 wrap to huge indexes, 83 is just past the last row, and 22 is inside the table but
  // served by the sync dispatcher only.
  for (int32_t id : {0, 83, -1, 22}) {
    EXPECT_DEATH(core_ffi_dispatch(id, 1, nullptr, 0, 0),
                 "internal error: entered unreachable code")
        << id;
  }
}

TEST_F(DispatchDeath, SyncDispatcherServesOnlyGreet) {
  EXPECT_DEATH(core_ffi_dispatch_sync(59, nullptr, 0, 0),
               "internal error: entered unreachable code");
}

}  // namespace
}  // namespace zevo::core::bridge

// A strong body in this binary, overriding the weak stand-in: it faults in
// the ways a body can.
namespace zevo::core::api {
// Offers an exception with a text, an allocation failure and a thrown value that is no
// std::exception. Any other id succeeds without a payload.
Status delete_playlist(Text id) {
  if (id == "boom") throw std::runtime_error("index out of range: 5");
  if (id == "oom") throw std::bad_alloc();
  if (id == "bare") throw 42;
  return {};
}
}  // namespace zevo::core::api

namespace zevo::core::bridge {
namespace {

TEST_F(Dispatch, FaultsInsideABodyBecomeFaultReportsAndTheWorkerGoesOn) {
  EXPECT_EQ(call(11, text("boom")), reply_text(3, "index out of range: 5"));
  EXPECT_EQ(call(11, text("oom")), reply_text(3, "std::bad_alloc"));
  // An int carries no message, so the report falls back to a fixed text.
  EXPECT_EQ(call(11, text("bare")), reply_text(3, "a fault without a message"));
  // A success without a value is the action code alone, and it shows that calls still work after
  // three faults.
  EXPECT_EQ(call(11, text("fine")), Bytes{0});
}

}  // namespace
}  // namespace zevo::core::bridge
