/*
 * Drives real WebSocket connections against a scripted local server, in both modes: frames handled
 * on the main context, and frames read on the socket's own thread. Callbacks, closes and the
 * server's log arrive asynchronously, so a test pumps the main loop until a condition holds and
 * then checks what was recorded. Together the tests cover the handshake and its failures, frame
 * order, close codes from either end, and destruction while open.
 */
#include "toolkit/net/websocket.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/test_server.h"

namespace zevo::kit::net {
namespace {

using zevo::test::Reply;
using zevo::test::TestServer;
using zevo::test::WsMessage;
using zevo::test::WsScript;
using zevo::test::WsStep;
using namespace std::chrono_literals;

using zevo::test::pump_until;

// googletest builds a new fixture for each test, so routes, request logs and recorded close codes
// do not carry over from one test to the next.
class WebSocketTest : public ::testing::Test {
 protected:
  TestServer server_;
};

TEST_F(WebSocketTest, HandshakeHeadersMessagesAndServerCloseCode) {
  WsScript script;
  // Sent as soon as the server accepts, perhaps before the test has set its message handler. The
  // socket has to keep such a frame until there is one.
  script.on_connect.send = {WsMessage{R"({"type":"hello"})"}};
  script.on_message = [](const WsMessage& m) {
    WsStep step;
    if (m.data == R"({"type":"ping"})") step.send = {WsMessage{R"({"type":"pong"})"}};
    return step;
  };
  server_.websocket("/api/ws", script);

  auto ws = block_on(WebSocket::connect(server_.ws_url("/api/ws"),
                                        {.headers = {{"Authorization", "Bearer tok-1"}}}));
  std::vector<std::string> got;
  int closed_code = 0;
  std::string closed_reason;
  ws->set_on_message([&](const WsFrame& f) { got.push_back(f.data); });
  ws->set_on_closed([&](int code, const std::string& reason) {
    closed_code = code;
    closed_reason = reason;
  });
  ASSERT_TRUE(pump_until([&] { return got.size() == 1; }));
  EXPECT_TRUE(ws->send_text(R"({"type":"ping"})"));
  ASSERT_TRUE(pump_until([&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<std::string>{R"({"type":"hello"})", R"({"type":"pong"})"}));

  // The handshake is an ordinary GET with an upgrade, so it is the first entry of the request log
  // and carries the caller's extra header.
  auto log = server_.requests();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log[0].websocket);
  EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-1");

  server_.ws_close("/api/ws", 4001, "replaced");
  ASSERT_TRUE(pump_until([&] { return closed_code != 0; }));
  EXPECT_EQ(closed_code, 4001);
  EXPECT_EQ(closed_reason, "replaced");
  // Once the close has been told, sending must report false and do nothing.
  EXPECT_FALSE(ws->send_text("late"));
}

TEST_F(WebSocketTest, ClientCloseSendsItsCodeAndWaits) {
  server_.websocket("/api/ws", WsScript{});
  auto ws = block_on(WebSocket::connect(server_.ws_url("/api/ws")));
  EXPECT_TRUE(block_on(ws->close_and_wait(1000, "bye", 2s)));
  EXPECT_TRUE(ws->closed());
  // The server logs the code on its own thread, a moment after our handshake.
  EXPECT_TRUE(pump_until([&] { return !server_.ws_client_close_codes().empty(); }));
  // Exactly one code is expected: the client's own 1000, sent once.
  EXPECT_EQ(server_.ws_client_close_codes(), (std::vector<uint16_t>{1000}));
}

TEST_F(WebSocketTest, HandshakeLimitAndRefusal) {
  // The delay is far above the 200 ms limit used below, so an answer cannot arrive before the
  // limit does.
  server_.route("GET", "/slow", Reply::text(200, "no").with_delay(3000ms));
  server_.route("GET", "/refuse", Reply::status_only(401));
  auto kind_of = [&](std::string url, WsOptions o) {
    try {
      block_on(WebSocket::connect(url, o));
    } catch (const HttpError& e) {
      return std::pair<HttpError::Kind, std::string>(e.kind(), e.what());
    }
    return std::pair<HttpError::Kind, std::string>(HttpError::Kind::invalid_request, "connected");
  };
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kind_of(server_.ws_url("/slow"), {.handshake_timeout = 200ms}).first,
            HttpError::Kind::timeout);
  // Shows that the limit ended the wait: a connect that sat out the server's 3000 ms delay would
  // exceed 2500 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
  auto refused = kind_of(server_.ws_url("/refuse"), {});
  EXPECT_EQ(refused.first, HttpError::Kind::network);
  // The refusal's text has to carry the HTTP status, since its kind is the general network one.
  EXPECT_NE(refused.second.find("401"), std::string::npos) << refused.second;
  EXPECT_EQ(kind_of("ftp://127.0.0.1/x", {}).first, HttpError::Kind::invalid_request);
}

// Read on a thread of its own: every frame reaches the frames function
// there, in order; the close follows on the main context after the frames
// before it; sends and the client's close still work; a socket destroyed
// while open ends its thread.
TEST_F(WebSocketTest, FramesOffTheMainThreadKeepTheirOrderAndTheCloseComesAfter) {
  WsScript script;
  // Numbered payloads, "0" to "499", let the order be checked frame by frame at the end.
  for (int i = 0; i < 500; ++i) script.on_connect.send.push_back(WsMessage{std::to_string(i)});
  script.on_message = [](const WsMessage& m) {
    WsStep step;
    step.send = {WsMessage{"echo " + m.data}};
    // The same step holds an echo and a close, so the server sends the echo first and the close
    // directly behind it.
    if (m.data == "bye") step.close_code = 4002;
    return step;
  };
  server_.websocket("/api/ws", script);

  std::mutex mutex;
  std::vector<std::string> got;  // guarded by mutex
  // Starts true and is combined with each frame's result, so a single frame handled on the main
  // thread turns it false for good.
  bool offMain = true;           // guarded by mutex
  const auto mainThread = std::this_thread::get_id();
  auto frames = [&](WsFrame f) {
    std::lock_guard lock(mutex);
    offMain = offMain && std::this_thread::get_id() != mainThread;
    got.push_back(std::move(f.data));
  };
  auto count = [&] {
    std::lock_guard lock(mutex);
    return got.size();
  };
  auto ws = block_on(WebSocket::connect(server_.ws_url("/api/ws"), {.frames_off_main = frames}));
  bool toldOnMain = false;
  size_t framesAtClose = 0;
  int code = 0;
  // With a frames function set, frames must go there and not to this handler as well.
  ws->set_on_message([](const WsFrame&) { ADD_FAILURE() << "a frame reached on_message"; });
  ws->set_on_closed([&](int c, const std::string&) {
    toldOnMain = std::this_thread::get_id() == mainThread;
    // Counted inside the close callback, to see which frames had been handled by then: 500
    // numbered ones and the echo make 501.
    framesAtClose = count();
    code = c;
  });
  ASSERT_TRUE(pump_until([&] { return count() == 500; }));
  EXPECT_TRUE(ws->send_text("bye"));
  ASSERT_TRUE(pump_until([&] { return code != 0; }));
  EXPECT_EQ(code, 4002);
  EXPECT_TRUE(toldOnMain);
  EXPECT_EQ(framesAtClose, 501u) << "the echo came before the close";
  // Taken after the last pump, because count() locks the same mutex. Declared after ws, the lock
  // is released before the socket's destructor joins the reader thread, which may want the mutex.
  std::lock_guard lock(mutex);
  EXPECT_TRUE(offMain);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(got[i], std::to_string(i));
  EXPECT_EQ(got[500], "echo bye");
  EXPECT_FALSE(ws->is_open());
  EXPECT_FALSE(ws->send_text("late"));
}

TEST_F(WebSocketTest, AClientCloseAndADestroyedSocketOffTheMainThread) {
  server_.websocket("/api/ws", WsScript{});
  auto frames = [](WsFrame) {};
  auto ws = block_on(WebSocket::connect(server_.ws_url("/api/ws"), {.frames_off_main = frames}));
  EXPECT_TRUE(ws->is_open());
  EXPECT_TRUE(block_on(ws->close_and_wait(1000, "bye", 2s)));
  EXPECT_TRUE(ws->closed());
  EXPECT_TRUE(pump_until([&] { return !server_.ws_client_close_codes().empty(); }));
  EXPECT_EQ(server_.ws_client_close_codes(), (std::vector<uint16_t>{1000}));
  // Destroyed while open: its thread ends and nothing is told afterwards.
  auto open = block_on(WebSocket::connect(server_.ws_url("/api/ws"), {.frames_off_main = frames}));
  bool told = false;
  open->set_on_closed([&](int, const std::string&) { told = true; });
  open.reset();
  // The condition stays false, so the loop is pumped for the whole wait and a close posted by the
  // ended thread would get its chance to run.
  pump_until([] { return false; }, 100);
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace zevo::kit::net
