// The loopback test server, driven by plain libcurl and Beast clients.

#include <utility>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/support/route_owner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certs.h"
#include "tests/support/test_server.h"

namespace zevo::test {
namespace {

using namespace std::chrono_literals;

// What one fetch saw. status stays 0 when no answer came at all, so code has to be looked at as
// well.
struct CurlResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;  // raw head lines of the last answer
};

// libcurl may hand over a body in several pieces, so they are appended. Returning anything but the
// full size would make it abort the transfer. What arrived before a broken connection stays in the
// string, which the dropped connection test reads.
size_t append(char* d, size_t s, size_t n, void* out) {
  static_cast<std::string*>(out)->append(d, s * n);
  return s * n;
}

// libcurl calls this once per head line, status line and closing blank line included. A new status
// line starts a new answer, for instance after a 100 Continue, so the earlier head is dropped. The
// data isn't null-terminated, hence the view with a length.
size_t append_header(char* d, size_t s, size_t n, void* out) {
  auto* h = static_cast<std::string*>(out);
  std::string_view line(d, s * n);
  if (line.starts_with("HTTP/")) h->clear();
  h->append(line);
  return s * n;
}

// Empty fields leave libcurl's defaults, so a plain fetch is a GET. The default limit of 5 seconds
// turns a server that never answers into a failed check instead of a hang.
struct CurlOpts {
  std::vector<std::string> headers;
  std::string method;
  std::string body;
  std::string ca_file;
  long timeout_ms = 5000;
};

// Performs one blocking request on a fresh handle, so nothing, not even a connection, is shared
// between two calls. Redirects aren't followed.
CurlResult fetch(const std::string& url, const CurlOpts& o = {}) {
  CurlResult r;
  CURL* c = curl_easy_init();
  curl_slist* hl = nullptr;
  for (const auto& h : o.headers) hl = curl_slist_append(hl, h.c_str());
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps loopback requests away from any proxy set in the environment.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, hl);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, o.timeout_ms);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &append_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
  // This changes only the method word. The body still comes from POSTFIELDS, which is how a PUT
  // with a body is sent.
  if (!o.method.empty()) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, o.method.c_str());
  // Without this libcurl would wait for the body that the Content-Length of a HEAD answer
  // announces.
  if (o.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  // libcurl keeps the pointer without copying, so o.body must outlive the perform call. No size is
  // given, so a body ends at its first zero byte.
  if (!o.body.empty()) curl_easy_setopt(c, CURLOPT_POSTFIELDS, o.body.c_str());
  if (!o.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, o.ca_file.c_str());
  r.code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  // The list is used during the transfer and can be freed only after it; a null list is fine here.
  curl_slist_free_all(hl);
  curl_easy_cleanup(c);
  return r;
}

// Tying the match to the line end keeps "X-One: 1" from matching "X-One: 10". The name is compared
// with its case.
bool has_line(const std::string& head, std::string_view line) {
  return head.find(std::string(line) + "\r\n") != std::string::npos;
}

TEST(TestServer, ExactPrefixAndHandlerRoutes) {
  TestServer s;
  // All three could serve a path under /a: an exact route wins over a prefix, and the longer
  // prefix wins over the shorter one, though the shorter was registered first.
  s.route("GET", "/a", Reply::text(200, "exact"));
  s.route_prefix("GET", "/a", Reply::text(200, "short prefix"));
  s.route_prefix("GET", "/a/b/", Reply::text(200, "long prefix"));
  s.route("POST", "/echo", [](const RecordedRequest& r) {
    return Reply::text(201, r.method + " " + r.body + " " + r.query_param("q").value_or("-"));
  });

  // In the echo row both %20 and + decode to a space, so q=a%20b+c reads back as "a b c". An empty
  // expect leaves the body unchecked.
  struct Case {
    std::string target, method, body;
    long status;
    std::string expect;
  } cases[] = {
      {"/a", "", "", 200, "exact"},
      {"/a/x", "", "", 200, "short prefix"},
      {"/a/b/c", "", "", 200, "long prefix"},
      {"/echo?q=a%20b+c", "POST", "hi", 201, "POST hi a b c"},
      {"/nothing", "", "", 404, ""},
      {"/echo", "", "", 404, ""},  // the route is POST only
  };
  for (const auto& c : cases) {
    auto r = fetch(s.url(c.target), {.method = c.method, .body = c.body});
    ASSERT_EQ(r.code, CURLE_OK) << c.target;
    EXPECT_EQ(r.status, c.status) << c.target;
    if (!c.expect.empty()) {
      EXPECT_EQ(r.body, c.expect) << c.target;
    }
  }
}

TEST(TestServer, LaterRouteReplacesEarlier) {
  TestServer s;
  s.route("GET", "/x", Reply::text(200, "old"));
  s.route("GET", "/x", Reply::text(200, "new"));
  EXPECT_EQ(fetch(s.url("/x")).body, "new");
}

TEST(TestServer, LogsMethodTargetHeadersAndBody) {
  TestServer s;
  // The "*" stands for any method, here matched by a PUT.
  s.route("*", "/log", Reply::status_only(204));
  auto r = fetch(s.url("/log?a=1&b=two"), {.headers = {"X-Test: yes"}, .method = "PUT", .body = "payload"});
  ASSERT_EQ(r.code, CURLE_OK);
  EXPECT_EQ(r.status, 204);
  ASSERT_TRUE(s.wait_for_requests(1, 1s));
  auto log = s.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "PUT");
  EXPECT_EQ(log[0].target, "/log?a=1&b=two");
  EXPECT_EQ(log[0].path, "/log");
  EXPECT_EQ(log[0].query, "a=1&b=two");
  EXPECT_EQ(log[0].query_param("b"), "two");
  // Sent as X-Test and found as x-test: the lookup ignores case.
  EXPECT_EQ(log[0].header("x-test"), "yes");
  EXPECT_EQ(log[0].body, "payload");
  s.clear_log();
  EXPECT_EQ(s.request_count(), 0u);
}

TEST(TestServer, WaitForRequestsSeesOtherThreadsAndTimesOut) {
  TestServer s;
  s.route("GET", "/n", Reply::text(200, "ok"));
  // Nothing has been requested yet, so this has to run into its limit and return false.
  EXPECT_FALSE(s.wait_for_requests(1, 50ms));
  // The requests come from another thread, so the wait below can be blocked while they arrive. The
  // thread uses s and must be joined before s goes.
  std::thread t([&] {
    for (int i = 0; i < 3; ++i) fetch(s.url("/n"));
  });
  EXPECT_TRUE(s.wait_for_requests(3, 5s));
  t.join();
}

TEST(TestServer, HeadersStatusAndReason) {
  TestServer s;
  Reply r = Reply::text(418, "short and stout");
  r.reason = "I'm a teapot";
  r.header("X-One", "1");
  s.route("GET", "/tea", r);
  s.route("GET", "/moved", Reply::redirect(302, "/tea"));
  auto a = fetch(s.url("/tea"));
  EXPECT_EQ(a.status, 418);
  EXPECT_TRUE(a.headers.starts_with("HTTP/1.1 418 I'm a teapot\r\n")) << a.headers;
  EXPECT_TRUE(has_line(a.headers, "X-One: 1"));
  // "short and stout" is 15 bytes long.
  EXPECT_TRUE(has_line(a.headers, "Content-Length: 15"));
  auto b = fetch(s.url("/moved"));
  // fetch doesn't follow redirects, so the 302 itself is seen and not the answer of /tea.
  EXPECT_EQ(b.status, 302);
  EXPECT_TRUE(has_line(b.headers, "Location: /tea"));
}

TEST(TestServer, DelayHoldsTheAnswer) {
  TestServer s;
  s.route("GET", "/slow", Reply::text(200, "late").with_delay(300ms));
  auto t0 = std::chrono::steady_clock::now();
  auto r = fetch(s.url("/slow"));
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(r.body, "late");
  EXPECT_GE(took, 300ms);
  // A client that gives up sooner times out.
  auto late = fetch(s.url("/slow"), {.timeout_ms = 100});
  // 100 ms run out well before the 300 ms delay does.
  EXPECT_EQ(late.code, CURLE_OPERATION_TIMEDOUT);
}

TEST(TestServer, DroppedConnections) {
  TestServer s;
  s.route("GET", "/gone", Reply::dropped());
  s.route("GET", "/half", Reply::bytes(std::string(1000, 'x')).drop_mid_body(100));
  s.route("GET", "/half-chunked", Reply::bytes(std::string(1000, 'y')).with_chunked_encoding().drop_mid_body(10));
  // libcurl gives this code when the connection closes before a single byte of an answer.
  EXPECT_EQ(fetch(s.url("/gone")).code, CURLE_GOT_NOTHING);
  auto half = fetch(s.url("/half"));
  // The head promises 1000 bytes and 100 arrive, which libcurl reports as a partial file while
  // keeping what it got.
  EXPECT_EQ(half.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(half.body, std::string(100, 'x'));
  auto hc = fetch(s.url("/half-chunked"));
  // A chunked answer states no length; here it is the missing end of the chunks that gives the
  // break away.
  EXPECT_NE(hc.code, CURLE_OK);
  EXPECT_EQ(hc.body, std::string(10, 'y'));
  // The server still answers after dropped connections.
  s.route("GET", "/ok", Reply::text(200, "fine"));
  EXPECT_EQ(fetch(s.url("/ok")).body, "fine");
}

TEST(TestServer, ChunkedBodyInPieces) {
  TestServer s;
  s.route("GET", "/c", Reply::bytes("abcdefghij").with_chunked_encoding().in_chunks(3, 20ms));
  auto r = fetch(s.url("/c"));
  ASSERT_EQ(r.code, CURLE_OK);
  EXPECT_EQ(r.body, "abcdefghij");
  EXPECT_TRUE(has_line(r.headers, "Transfer-Encoding: chunked"));
  // HTTP doesn't allow a length beside chunked encoding.
  EXPECT_EQ(r.headers.find("Content-Length"), std::string::npos);
}

TEST(TestServer, RangeRequestsOnStaticBody) {
  TestServer s;
  s.route("GET", "/r", Reply::bytes("0123456789").with_ranges());
  // Ends are inclusive, so 2-4 is three bytes. A suffix of 3 means the last three, 7-9, and an end
  // past the body is cut to 9. A start at 10 lies behind the last byte and gives 416, while an
  // unknown unit is ignored and the whole body comes with 200.
  struct Case {
    const char* range;
    long status;
    const char* body;
    const char* content_range;
  } cases[] = {
      {"bytes=0-", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=2-4", 206, "234", "bytes 2-4/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"items=1-2", 200, "0123456789", nullptr},
  };
  for (const auto& c : cases) {
    auto r = fetch(s.url("/r"), {.headers = {std::string("Range: ") + c.range}});
    EXPECT_EQ(r.status, c.status) << c.range;
    EXPECT_EQ(r.body, c.body) << c.range;
    if (c.content_range) {
      EXPECT_TRUE(has_line(r.headers, std::string("Content-Range: ") + c.content_range)) << r.headers;
    }
  }
  auto plain = fetch(s.url("/r"));
  EXPECT_EQ(plain.status, 200);
  EXPECT_TRUE(has_line(plain.headers, "Accept-Ranges: bytes"));
}

TEST(TestServer, ServesFixturesAndRefusesClimbingOut) {
  TestServer s;
  s.serve_fixtures("/fx/");
  auto r = fetch(s.url("/fx/support/alphabet.txt"), {.headers = {"Range: bytes=10-15"}});
  EXPECT_EQ(r.status, 206);
  // The fixture has ten characters before its letters, so offsets 10 to 15 are a to f.
  EXPECT_EQ(r.body, "abcdef");
  EXPECT_TRUE(has_line(r.headers, "Content-Type: text/plain; charset=utf-8"));
  EXPECT_EQ(fetch(s.url("/fx/support/none.txt")).status, 404);
  // libcurl resolves plain ../ segments before sending, so this goes out as
  // /support/test_server.h, which no route here covers.
  EXPECT_EQ(fetch(s.url("/fx/../support/test_server.h")).status, 404);
  EXPECT_EQ(fetch(s.url("/fx/%2e%2e/support/test_server.h")).status, 404);
  auto head = fetch(s.url("/fx/support/alphabet.txt"), {.method = "HEAD"});
  EXPECT_EQ(head.status, 200);
  // A HEAD answer carries the length of the whole file, 36 bytes, without the body.
  EXPECT_TRUE(has_line(head.headers, "Content-Length: 36"));
}

TEST(TestServer, KeepAliveReusesTheConnection) {
  TestServer s;
  s.route("GET", "/k", Reply::text(200, "k"));
  // One handle for all three requests, because libcurl keeps open connections in the handle. fetch
  // would make a new one, and so a new connection, each time.
  CURL* c = curl_easy_init();
  std::string sink;
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  for (int i = 0; i < 3; ++i) {
    curl_easy_setopt(c, CURLOPT_URL, s.url("/k").c_str());
    ASSERT_EQ(curl_easy_perform(c), CURLE_OK);
  }
  curl_easy_cleanup(c);
  EXPECT_EQ(sink, "kkk");
  EXPECT_EQ(s.connection_count(), 1u);
}

TEST(TestServer, TlsWithItsOwnCa) {
  TestServer s(TestServer::Options{.tls = true});
  s.route("GET", "/secure", Reply::text(200, "over tls"));
  ASSERT_TRUE(std::filesystem::exists(s.ca_file()));
  EXPECT_TRUE(s.base_url().starts_with("https://127.0.0.1:"));
  auto ok = fetch(s.url("/secure"), {.ca_file = s.ca_file().string()});
  ASSERT_EQ(ok.code, CURLE_OK) << curl_easy_strerror(ok.code);
  EXPECT_EQ(ok.body, "over tls");
  // The same certificate has to be valid for the name localhost as well as for the address.
  auto by_name = fetch("https://localhost:" + std::to_string(s.port()) + "/secure", {.ca_file = s.ca_file().string()});
  EXPECT_EQ(by_name.code, CURLE_OK) << curl_easy_strerror(by_name.code);
  // Without trusting the test CA the certificate check fails.
  TempDir empty;
  auto other_ca = empty / "other.pem";
  // A well-formed CA, but not the one that signed this server's certificate, so the failure is
  // about trust and not about a broken file.
  write_file(other_ca, make_test_certificates().ca_pem);
  auto refused = fetch(s.url("/secure"), {.ca_file = other_ca.string()});
  EXPECT_EQ(refused.code, CURLE_PEER_FAILED_VERIFICATION);
}

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;

// A blocking client for one connection. io is declared before ws because the stream is built on it
// and must go first. Its calls throw on an error, so an unexpected close ends the test as a
// failure.
struct WsClient {
  asio::io_context io;
  websocket::stream<asio::ip::tcp::socket> ws{io};

  explicit WsClient(const TestServer& s, const std::string& path) {
    asio::ip::tcp::resolver res(io);
    asio::connect(ws.next_layer(), res.resolve("127.0.0.1", std::to_string(s.port())));
    ws.handshake("127.0.0.1", path);
  }
  std::string read() {
    beast::flat_buffer b;
    ws.read(b);
    return beast::buffers_to_string(b.data());
  }
};

TEST(TestServer, WebSocketScriptEchoAndLog) {
  TestServer s;
  WsScript script;
  script.on_connect.send = {{"hello"}};
  script.echo = true;
  // Runs for each message from the client, after the echo has been sent: "ping" comes back as
  // "ping" and then "got ping". "bye" closes with 4001, a code from the range left to
  // applications.
  script.on_message = [](const WsMessage& m) {
    WsStep step;
    if (m.data == "bye") step.close_code = 4001;
    else step.send = {{"got " + m.data}};
    return step;
  };
  s.websocket("/ws", script);

  WsClient c(s, "/ws");
  EXPECT_EQ(c.read(), "hello");
  c.ws.write(asio::buffer(std::string("ping")));
  EXPECT_EQ(c.read(), "ping");
  EXPECT_EQ(c.read(), "got ping");
  ASSERT_TRUE(s.wait_for_ws_connections("/ws", 1, 2s));

  s.ws_send("/ws", {"pushed"});
  EXPECT_EQ(c.read(), "pushed");

  c.ws.write(asio::buffer(std::string("bye")));
  EXPECT_EQ(c.read(), "bye");  // the echo comes before the close
  // A close from the other side ends a read with an error, so the overload that doesn't throw is
  // used. Afterwards reason() holds the code the server sent.
  beast::error_code ec;
  beast::flat_buffer b;
  c.ws.read(b, ec);
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(c.ws.reason().code, 4001);

  ASSERT_TRUE(s.wait_for_ws_messages(2, 2s));
  auto got = s.ws_received();
  // Only what the client sent counts: ping and bye, not the greeting, the echoes or the pushed
  // message.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].path, "/ws");
  EXPECT_EQ(got[0].message.data, "ping");
  EXPECT_EQ(got[1].message.data, "bye");
  auto log = s.requests();
  // The opening handshake is logged as one request, and the messages after it add none.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].websocket);
}

TEST(TestServer, WebSocketCloseFromTestAndClientCloseCode) {
  TestServer s;
  // An empty script sends nothing and never closes by itself, so the closes below come from the
  // test or the client.
  s.websocket("/a", {});
  {
    WsClient c(s, "/a");
    ASSERT_TRUE(s.wait_for_ws_connections("/a", 1, 2s));
    s.ws_close("/a", 1001, "going away");
    beast::error_code ec;
    beast::flat_buffer b;
    c.ws.read(b, ec);
    EXPECT_EQ(ec, websocket::error::closed);
    EXPECT_EQ(c.ws.reason().code, 1001);
    EXPECT_EQ(c.ws.reason().reason, "going away");
  }
  {
    WsClient c(s, "/a");
    c.ws.close(websocket::close_reason(websocket::close_code::normal));
  }
  // The server takes note of the close on its own side, so the code is polled for, up to 2
  // seconds.
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (s.ws_client_close_codes().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  // Just the close the client began is listed; the client's reply to the server's 1001 is not.
  EXPECT_EQ(s.ws_client_close_codes(), std::vector<uint16_t>{1000});
}

TEST(TestServer, WebSocketOverTls) {
  TestServer s(TestServer::Options{.tls = true});
  WsScript script;
  script.echo = true;
  s.websocket("/secure-ws", script);
  EXPECT_TRUE(s.ws_url("/secure-ws").starts_with("wss://127.0.0.1:"));

  asio::io_context io;
  asio::ssl::context ctx(asio::ssl::context::tls_client);
  ctx.load_verify_file(s.ca_file().string());
  // Without this the client would accept any certificate, and the test would say nothing about the
  // CA file.
  ctx.set_verify_mode(asio::ssl::verify_peer);
  // Three layers: WebSocket over TLS over TCP. They are brought up from the bottom: connect, then
  // the TLS handshake, then the WebSocket one.
  websocket::stream<asio::ssl::stream<asio::ip::tcp::socket>> ws(io, ctx);
  asio::ip::tcp::resolver res(io);
  asio::connect(beast::get_lowest_layer(ws), res.resolve("127.0.0.1", std::to_string(s.port())));
  // Set before the handshake, which is when it is called. A chain to the right CA isn't enough;
  // the certificate must also name this address.
  ws.next_layer().set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
  ws.next_layer().handshake(asio::ssl::stream_base::client);
  ws.handshake("127.0.0.1", "/secure-ws");
  ws.write(asio::buffer(std::string("over tls")));
  beast::flat_buffer b;
  ws.read(b);
  EXPECT_EQ(beast::buffers_to_string(b.data()), "over tls");
  ws.close(websocket::close_code::normal);
}

TEST(TestServer, UnknownWebSocketPathIsPlainHttp) {
  TestServer s;
  asio::io_context io;
  websocket::stream<asio::ip::tcp::socket> ws{io};
  asio::ip::tcp::resolver res(io);
  asio::connect(ws.next_layer(), res.resolve("127.0.0.1", std::to_string(s.port())));
  beast::error_code ec;
  // The server answers with something other than a switch of protocols, which the client reports
  // as an error; the overload without ec would throw.
  ws.handshake("127.0.0.1", "/nope", ec);
  EXPECT_TRUE(ec);
}

TEST(TestServer, HandlerExceptionIs500) {
  TestServer s;
  // The return type is spelled out because a body that only throws would be deduced as returning
  // void.
  s.route("GET", "/boom", [](const RecordedRequest&) -> Reply { throw std::runtime_error("bad script"); });
  auto r = fetch(s.url("/boom"));
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("bad script"), std::string::npos);
}

// An object that registered handlers goes before the server does: its
// destruction waits for the handler running in it, and later requests find
// the route gone instead of calling into the dead object.
TEST(RouteOwner, DestructionWaitsForTheRunningHandlerAndLaterRequestsFindNoRoute) {
  TestServer s;
  std::atomic<bool> entered{false}, release{false}, destroyed{false};
  struct Marker {
    std::atomic<bool>& destroyed;
    ~Marker() { destroyed = true; }
  };
  // Members go in reverse order of declaration, so routes goes first and waits there for the
  // handler while state is still whole. marker goes last, so destroyed turns true only once the
  // rest is gone. Moving routes up would let the handler read a dead string.
  struct Owner {
    Owner(TestServer& s, std::atomic<bool>& destroyed) : marker{destroyed}, routes(s) {}
    Marker marker;
    std::string state = "alive";
    RouteOwner routes;
  };
  auto owner = std::make_unique<Owner>(s, destroyed);
  // The raw pointer is taken now because owner.reset() empties the unique_ptr before it deletes
  // the object, so a handler going through owner would find null.
  owner->routes.route("GET", "/state", [&, o = owner.get()](const RecordedRequest&) {
    entered = true;
    // Waits at most 500 x 10 ms, about 5 seconds, so a test that fails early can't leave the
    // handler stuck for good.
    for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(10ms);
    return Reply::text(200, o->state);
  });

  CurlResult during;
  std::thread client([&] { during = fetch(s.url("/state")); });
  for (int i = 0; i < 500 && !entered; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(entered);
  std::thread killer([&] { owner.reset(); });
  // Time for the other thread to get into the destructor. If that didn't wait for the handler,
  // destroyed would be true by now.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(destroyed) << "the owner went while its handler ran";
  // Lets the handler finish, which answers the client first and then allows the destructor to go
  // on; both threads are joined before their results are read.
  release = true;
  client.join();
  killer.join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(during.status, 200);
  EXPECT_EQ(during.body, "alive");
  EXPECT_EQ(fetch(s.url("/state")).status, 404);
}

}  // namespace
}  // namespace zevo::test
