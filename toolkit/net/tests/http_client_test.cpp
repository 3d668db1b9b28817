// Against the loopback test server, in real (short) time.
#include "toolkit/net/http_client.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/main_loop.h"
#include "tests/support/test_server.h"
#include "toolkit/net/proxy_routes.h"

namespace zevo::kit::net {
namespace {

using zevo::test::Reply;
using zevo::test::TestServer;
using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
 protected:
  // The finder is process-wide, so a rule set by one test would otherwise still route the
  // connections of the next.
  ~HttpClientTest() override { set_proxy_finder(nullptr); }
  // Runs the request to its end and returns how it failed. A request that succeeds marks the test
  // as failed; the `network` returned then only satisfies the signature.
  HttpError::Kind failure_of(HttpRequest r) {
    try {
      block_on(client_.send(std::move(r)));
    } catch (const HttpError& e) {
      return e.kind();
    }
    ADD_FAILURE() << "no failure";
    return HttpError::Kind::network;
  }
  TestServer server_;
  HttpClient client_;
};

TEST_F(HttpClientTest, SendsHeadersAndBodyAndReadsTheAnswer) {
  server_.route("POST", "/api/sync", Reply::json(R"({"ok":true})").header("ETag", "\"v1\""));
  HttpRequest req{.method = "POST", .url = server_.url("/api/sync?x=1"),
                  .headers = {{"X-Zevo-Client", "desktop"}, {"Authorization", "Bearer t"}},
                  .body = R"({"docs":[]})", .content_type = "application/json"};
  auto resp = block_on(client_.send(req));
  EXPECT_EQ(resp.status, 200);
  EXPECT_EQ(resp.body, R"({"ok":true})");
  // Sent as "ETag" and asked for as "etag": header lookup must ignore case.
  EXPECT_EQ(resp.header("etag"), "\"v1\"");
  auto log = server_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].header("x-zevo-client"), "desktop");
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(log[0].body, R"({"docs":[]})");
  // The route was registered without the query, which the server reports apart from the path.
  EXPECT_EQ(log[0].query, "x=1");
}

TEST_F(HttpClientTest, RedirectsFollowedOrHandedBack) {
  server_.route("GET", "/old", Reply::redirect(302, "/new"));
  server_.route("GET", "/new", Reply::text(200, "moved here"));
  auto followed = block_on(client_.send({.url = server_.url("/old")}));
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "moved here");
  // The response names the address that finally answered, not the one requested.
  EXPECT_EQ(followed.url, server_.url("/new"));

  auto kept = block_on(client_.send({.url = server_.url("/old"), .follow_redirects = false}));
  EXPECT_EQ(kept.status, 302);
  // With redirects off, Location comes back as the server wrote it, still relative.
  EXPECT_EQ(kept.header("Location"), "/new");
}

TEST_F(HttpClientTest, TimeLimitsFailAsTimeouts) {
  // Both server delays are longer than the 2500 ms bound at the end. Three limits of 200 ms take
  // about 600 ms together, so a request that waited for the server instead of its limit would
  // break the bound.
  server_.route("GET", "/slow", Reply::text(200, "late").with_delay(3000ms));
  server_.route("GET", "/stall", Reply::text(200, std::string(64, 'x')).in_chunks(8, 3000ms));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_of({.url = server_.url("/slow"), .timeout = 200ms}), HttpError::Kind::timeout);
  EXPECT_EQ(failure_of({.url = server_.url("/slow"), .head_timeout = 200ms}), HttpError::Kind::timeout);
  // Here the head arrives in time and the body stalls between pieces, so it is the read limit that
  // has to fire.
  EXPECT_EQ(failure_of({.url = server_.url("/stall"), .read_timeout = 200ms}), HttpError::Kind::timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST_F(HttpClientTest, UnreachableServerIsAConnectFailure) {
  TestServer gone;
  auto url = gone.url("/x");
  // Nothing listens on 127.0.0.1:1.
  EXPECT_EQ(failure_of({.url = "http://127.0.0.1:1/x"}), HttpError::Kind::connect);
  EXPECT_EQ(failure_of({.url = "ftp://127.0.0.1/x"}), HttpError::Kind::invalid_request);
  // A line break inside a value would end the header and start a second one, so the request must
  // be refused as invalid.
  EXPECT_EQ(failure_of({.url = server_.url("/x"), .headers = {{"X-Bad", "a\r\nInjected: 1"}}}),
            HttpError::Kind::invalid_request);
}

// A listener whose accept queue is full: the kernel drops further SYNs, so a
// connect attempt hangs until the client's own limit ends it.
class FullListener {
 public:
  FullListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 0);
    // The address was bound with port 0, so the kernel picked a free port; getsockname writes it
    // into `a`, which the fillers below then connect to.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Four attempts are more than a backlog of 0 holds. The sockets are non-blocking because the
    // attempts that find no room would otherwise hang this constructor.
    for (int i = 0; i < 4; ++i) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_.push_back(c);
    }
    // Gives the kernel time to finish the loopback handshakes, so the queue is full before a test
    // connects.
    std::this_thread::sleep_for(50ms);
  }
  ~FullListener() {
    for (int c : fillers_) ::close(c);
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  // Kept open until destruction, so the connections keep their places in the queue while the test
  // runs.
  std::vector<int> fillers_;
};

TEST(HttpClientConnectTest, ConnectTimeLimitEndsAHangingConnect) {
  FullListener full;
  HttpClient client({.connect_timeout = 300ms});
  auto start = std::chrono::steady_clock::now();
  try {
    block_on(client.send({.url = "http://127.0.0.1:" + std::to_string(full.port()) + "/x"}));
    ADD_FAILURE() << "connected to a full listener";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::connect) << e.what();
    // A refused connection has the same kind, so the text is what shows that the time limit ended
    // this attempt.
    EXPECT_STREQ(e.what(), "connect timed out");
  }
  // Well below the default limit of 10 s, so passing also shows that the 300 ms option was
  // applied.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST_F(HttpClientTest, ProxyRouteIsAppliedAndFallsBackToDirect) {
  // Through the "proxy": the test server gets the absolute URL of a host
  // that does not exist.
  server_.route("GET", "http://music.invalid/hello", Reply::text(200, "via proxy"));
  std::string proxy = "PROXY 127.0.0.1:" + std::to_string(server_.port()) + "; DIRECT";
  // The string is captured by value because the finder is stored process-wide and may be called
  // after this scope's locals are gone.
  set_proxy_finder([proxy](const std::string&) { return proxy; });
  auto resp = block_on(client_.send({.url = "http://music.invalid/hello"}));
  EXPECT_EQ(resp.body, "via proxy");
  auto log = server_.requests();
  ASSERT_FALSE(log.empty());
  // A request sent through an HTTP proxy carries the absolute URL, whereas a direct one would
  // carry only "/hello"; this proves which route was taken.
  EXPECT_EQ(log.back().target, "http://music.invalid/hello");

  // A proxy that refuses connections costs one attempt, then direct.
  TestServer direct;
  direct.route("GET", "/d", Reply::text(200, "direct"));
  set_proxy_finder([](const std::string&) { return std::string("PROXY 127.0.0.1:1; DIRECT"); });
  EXPECT_EQ(block_on(client_.send({.url = direct.url("/d")})).body, "direct");
}

TEST_F(HttpClientTest, RangesStreamsAndBodyLimits) {
  server_.route("GET", "/pkg", Reply::bytes("0123456789abcdef").with_ranges());
  // Both ends are inclusive: 4 to 7 is four bytes, "4567", out of 16.
  auto part = block_on(client_.send({.url = server_.url("/pkg"), .range = ByteRange{4, 7}}));
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "4567");
  EXPECT_EQ(part.header("Content-Range"), "bytes 4-7/16");

  server_.route("GET", "/chunks", Reply::text(200, std::string(40, 'y')).in_chunks(10, 5ms).with_chunked_encoding());
  std::string seen;
  int pieces = 0;
  auto head = block_on(client_.send_streamed({.url = server_.url("/chunks")}, [&](std::string_view p) {
    seen += p;
    ++pieces;
    return true;
  }));
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(seen, std::string(40, 'y'));
  // The server sends 40 bytes in tens, but neighbouring pieces may arrive merged, so the test asks
  // for at least two rather than exactly four.
  EXPECT_GE(pieces, 2);

  try {
    block_on(client_.send_streamed({.url = server_.url("/chunks")}, [](std::string_view) { return false; }));
    ADD_FAILURE() << "the sink stopped it";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
  }

  // Declared too long, and too long only once read (chunked, no length).
  EXPECT_EQ(failure_of({.url = server_.url("/pkg"), .max_body_bytes = 10}), HttpError::Kind::too_large);
  // The running total has to be checked while reading: after 10 and 20 bytes the body still fits,
  // and at 30 it exceeds 25.
  EXPECT_EQ(failure_of({.url = server_.url("/chunks"), .max_body_bytes = 25}), HttpError::Kind::too_large);
  // A body exactly as long as the limit is accepted; only more than that fails.
  EXPECT_EQ(block_on(client_.send({.url = server_.url("/pkg"), .max_body_bytes = 16})).body.size(), 16u);
}

TEST_F(HttpClientTest, AbortAllClosesExchangesInProgress) {
  server_.route("GET", "/hang", Reply::text(200, "never").with_delay(5000ms));
  Future<HttpResponse> pending = start(client_.send({.url = server_.url("/hang")}));
  // Waits until the server has the request, so that abort_all meets an exchange in progress rather
  // than one not yet sent.
  ASSERT_TRUE(zevo::test::pump_until([&] { return server_.request_count() > 0; }));
  client_.abort_all();
  // Turns the outcome into a number that block_on can return, with -1 for an exchange that did not
  // fail. The future is a parameter, so it lives in the coroutine's own frame, and nothing is
  // captured.
  auto wait = [](Future<HttpResponse> f) -> Task<int> {
    try {
      co_await std::move(f);
    } catch (const HttpError& e) {
      co_return static_cast<int>(e.kind());
    }
    co_return -1;
  };
  EXPECT_EQ(block_on(wait(std::move(pending))), static_cast<int>(HttpError::Kind::aborted));
}

TEST(ProxyRoutesTest, RouteListsBecomeProxyUris) {
  struct Case {
    const char* routes;
    std::vector<std::string> uris;
  };
  // Bad entries vanish instead of failing the list: ports 0 and 99999 are out of range, and
  // "a/b@c" has characters a host may not contain. SOCKS is skipped as unknown, while lower-case
  // "direct" still counts.
  const Case cases[] = {
      {"DIRECT", {"direct://"}},
      {"PROXY 127.0.0.1:8080; DIRECT", {"http://127.0.0.1:8080", "direct://"}},
      {"DIRECT; PROXY proxy.lan:3128", {"direct://", "http://proxy.lan:3128"}},
      {"PROXY nohost", {}},
      {"PROXY a.b:0; PROXY a.b:99999; PROXY a/b@c:80", {}},
      {"SOCKS 1.2.3.4:1080; direct", {"direct://"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(route_list_to_proxy_uris(c.routes), c.uris) << c.routes;
  set_proxy_finder([](const std::string&) -> std::string { throw std::runtime_error("broken rule"); });
  EXPECT_EQ(find_proxy("https://x"), "DIRECT");
  // Checks the case without a finder and also clears the throwing rule, since this test has no
  // fixture to do it.
  set_proxy_finder(nullptr);
  EXPECT_EQ(find_proxy("https://x"), "DIRECT");
}

}  // namespace
}  // namespace zevo::kit::net
