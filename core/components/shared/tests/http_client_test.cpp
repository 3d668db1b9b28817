// The core HTTP client against the loopback test server.

#include "core/components/shared/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::TestServer;

HttpClient client_with(HttpLimits l) { return HttpClient("test client", std::move(l)); }

TEST(HttpClient, ProfilesKeepTheirLimits) {
  auto s = HttpLimits::standard();
  EXPECT_EQ(s.connect, 10s);
  EXPECT_EQ(s.read, 30s);
  EXPECT_EQ(s.total, 0ms);
  EXPECT_EQ(s.max_redirects, 10);
  auto i = HttpLimits::import();
  EXPECT_EQ(i.connect, 10s);
  EXPECT_EQ(i.read, 0ms);
  EXPECT_EQ(i.total, 15s);
  EXPECT_EQ(i.max_redirects, 10);
  auto n = HttpLimits::no_redirect();
  EXPECT_EQ(n.connect, 10s);
  EXPECT_EQ(n.total, 12s);
  EXPECT_EQ(n.max_redirects, 0);
  EXPECT_EQ(http_client().name(), "http client");
  EXPECT_EQ(import_http_client().name(), "import http client");
  EXPECT_EQ(no_redirect_http_client().name(), "no-redirect http client");
  EXPECT_EQ(&http_client(), &http_client());
}

TEST(HttpClient, SendsMethodHeadersAndBodyWithoutAgentOrProxy) {
  TestServer srv;
  srv.route("POST", "/api", Reply::json(R"({"ok":true})", 201).header("X-Reply", "yes"));
  // A proxy in the environment must not see loopback traffic.
  test::EnvGuard proxy("http_proxy", "http://127.0.0.1:9");
  test::EnvGuard proxy2("HTTP_PROXY", "http://127.0.0.1:9");
  test::EnvGuard no_proxy("no_proxy", "intranet.example");
  HttpRequest req;
  req.method = "POST";
  req.url = srv.url("/api?x=1");
  req.headers.add("Content-Type", "application/json");
  req.headers.add("X-Custom", "v");
  req.body = R"({"q":"a"})";
  auto r = http_client().send(req);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(r->reason, "Created");
  EXPECT_EQ(r->body, R"({"ok":true})");
  EXPECT_EQ(r->headers.get("x-reply"), "yes");
  EXPECT_EQ(r->headers.get("CONTENT-TYPE"), "application/json");

  auto log = srv.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, "/api?x=1");
  EXPECT_EQ(log[0].body, R"({"q":"a"})");
  EXPECT_EQ(log[0].header("X-Custom"), "v");
  EXPECT_FALSE(log[0].header("User-Agent"));
  EXPECT_FALSE(log[0].header("Expect"));
}

TEST(HttpClient, MethodsAndBodiesReachTheServer) {
  TestServer srv;
  srv.route("*", "/m", [](const test::RecordedRequest& r) { return Reply::text(200, r.method + ":" + r.body); });
  struct Case {
    std::string method, body, expect_body;
  } cases[] = {
      {"GET", "", "GET:"},          {"HEAD", "", ""},           {"POST", "", "POST:"},
      {"PUT", "p", "PUT:p"},        {"DELETE", "", "DELETE:"},  {"PATCH", "{}", "PATCH:{}"},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.method = c.method;
    req.url = srv.url("/m");
    req.body = c.body;
    auto r = http_client().send(req);
    ASSERT_TRUE(r) << c.method << ": " << r.error().text;
    EXPECT_EQ(r->status, 200) << c.method;
    EXPECT_EQ(r->body, c.expect_body) << c.method;
    if (c.method == "HEAD") {
      EXPECT_EQ(r->headers.get("Content-Length"), "5");
    }
  }
  auto log = srv.requests();
  ASSERT_EQ(log.size(), std::size(cases));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].method, cases[i].method);
    EXPECT_EQ(log[i].body, cases[i].body);
  }
}

TEST(HttpClient, EveryStatusIsAnAnswer) {
  TestServer srv;
  srv.route("GET", "/missing", Reply::text(404, "nope"));
  srv.route("GET", "/down", Reply::status_only(503));
  auto a = http_client().get(srv.url("/missing"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 404);
  EXPECT_EQ(a->body, "nope");
  auto b = http_client().get(srv.url("/down"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->status, 503);
}

TEST(HttpClient, StatusTexts) {
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(502), "502 Bad Gateway");
  EXPECT_EQ(http_status_text(503), "503 Service Unavailable");
  EXPECT_EQ(http_status_text(599), "599 <unknown status code>");
}

TEST(HttpClient, FollowsRedirectsUpToTheLimit) {
  TestServer srv;
  srv.route("GET", "/a", Reply::redirect(302, "/b"));
  srv.route("GET", "/b", Reply::redirect(301, "/c"));
  srv.route("GET", "/c", Reply::text(200, "landed"));
  srv.route("GET", "/loop", Reply::redirect(302, "/loop"));
  auto r = http_client().get(srv.url("/a"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "landed");
  EXPECT_EQ(r->url, srv.url("/c"));
  EXPECT_FALSE(r->headers.contains("Location"));  // the final answer's headers only

  srv.clear_log();
  auto loop = http_client().get(srv.url("/loop"));
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error().kind, HttpError::Kind::TooManyRedirects);
  EXPECT_EQ(srv.request_count(), 11u);  // the first request and 10 redirects
}

TEST(HttpClient, NoRedirectClientReturnsTheRedirect) {
  TestServer srv;
  srv.route("GET", "/short", Reply::redirect(301, "https://open.example/track/abc?si=1"));
  auto r = no_redirect_http_client().get(srv.url("/short"));
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->status, 301);
  EXPECT_EQ(r->headers.get("Location"), "https://open.example/track/abc?si=1");
  EXPECT_EQ(srv.request_count(), 1u);
}

TEST(HttpClient, RedirectToAnotherSchemeIsRefused) {
  TestServer srv;
  srv.route("GET", "/file", Reply::redirect(302, "file:///etc/passwd"));
  auto r = http_client().get(srv.url("/file"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().kind, HttpError::Kind::Other) << r.error().text;
  auto direct = http_client().get("file:///etc/passwd");
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().kind, HttpError::Kind::InvalidRequest);
}

TEST(HttpClient, ReadLimitIsBetweenPiecesNotWholeRequest) {
  TestServer srv;
  // 6 pieces 150 ms apart: ~750 ms in all, never 400 ms without data.
  srv.route("GET", "/trickle", Reply::bytes("abcdef").in_chunks(1, 150ms));
  srv.route("GET", "/stall", Reply::bytes("abcdef").in_chunks(3, 800ms));
  srv.route("GET", "/late", Reply::text(200, "x").with_delay(800ms));
  HttpLimits l = HttpLimits::standard();
  l.read = 400ms;
  auto c = client_with(l);

  auto ok = c.get(srv.url("/trickle"));
  ASSERT_TRUE(ok) << ok.error().text;
  EXPECT_EQ(ok->body, "abcdef");

  auto stall = c.get(srv.url("/stall"));
  ASSERT_FALSE(stall);
  EXPECT_EQ(stall.error().kind, HttpError::Kind::ReadTimeout);
  EXPECT_TRUE(stall.error().head_received);

  auto late = c.get(srv.url("/late"));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().kind, HttpError::Kind::ReadTimeout);
  EXPECT_FALSE(late.error().head_received);
}

TEST(HttpClient, WholeRequestLimitStopsEvenWhileDataArrives) {
  TestServer srv;
  srv.route("GET", "/trickle", Reply::bytes(std::string(20, 'z')).in_chunks(1, 50ms));
  HttpLimits l = HttpLimits::import();
  l.total = 400ms;
  auto c = client_with(l);
  auto t0 = std::chrono::steady_clock::now();
  auto r = c.get(srv.url("/trickle"));
  auto took = std::chrono::steady_clock::now() - t0;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::TotalTimeout);
  EXPECT_TRUE(r.error().is_timeout());
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 900ms);
  EXPECT_EQ(error_from_http(r.error()).report(),
            "error reading response body for url (" + srv.url("/trickle") + ")\n\nCaused by:\n    operation timed out");
}

TEST(HttpClient, HeadTimeoutOverride) {
  TestServer srv;
  srv.route("GET", "/slow", Reply::text(200, "x").with_delay(600ms));
  HttpRequest req;
  req.url = srv.url("/slow");
  req.head_timeout = 200ms;
  auto r = http_client().send(req);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::HeadTimeout);
}

TEST(HttpClient, StreamedBodyArrivesInPiecesAndCanAbort) {
  TestServer srv;
  std::string big(64 * 1024, 'q');
  srv.route("GET", "/audio", Reply::bytes(big, "audio/mpeg").in_chunks(4096, 1ms));

  std::string got;
  int heads = 0;
  HttpBodySink sink;
  sink.on_head = [&](const HttpResponseHead& h) {
    ++heads;
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.headers.get("Content-Type"), "audio/mpeg");
    return true;
  };
  sink.on_chunk = [&](std::string_view piece) {
    EXPECT_EQ(heads, 1);
    got.append(piece);
    return true;
  };
  HttpRequest req;
  req.url = srv.url("/audio");
  auto r = http_client().send(req, sink);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(heads, 1);
  EXPECT_EQ(got, big);
  EXPECT_TRUE(r->body.empty());

  size_t seen = 0;
  sink.on_chunk = [&](std::string_view piece) {
    seen += piece.size();
    return seen < 8192;  // stop after about two pieces
  };
  auto aborted = http_client().send(req, sink);
  ASSERT_FALSE(aborted);
  EXPECT_EQ(aborted.error().kind, HttpError::Kind::Aborted);
  EXPECT_LT(seen, big.size());
}

TEST(HttpClient, HeadCallbackSeesEmptyBodiesAndCanRefuse) {
  TestServer srv;
  srv.route("GET", "/empty", Reply::bytes(""));
  srv.route("GET", "/err", Reply::text(500, "boom"));
  int heads = 0, chunks = 0;
  HttpBodySink sink{[&](const HttpResponseHead&) { return ++heads, true; },
                    [&](std::string_view) { return ++chunks, true; }};
  HttpRequest req;
  req.url = srv.url("/empty");
  ASSERT_TRUE(http_client().send(req, sink));
  EXPECT_EQ(heads, 1);
  EXPECT_EQ(chunks, 0);

  sink.on_head = [](const HttpResponseHead& h) { return h.status < 400; };
  req.url = srv.url("/err");
  auto r = http_client().send(req, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::Aborted);
}

TEST(HttpClient, ConnectionFailuresAreErrors) {
  TestServer srv;
  srv.route("GET", "/drop", Reply::dropped());
  srv.route("GET", "/half", Reply::bytes(std::string(1000, 'h')).drop_mid_body(10));
  uint16_t dead_port;
  {
    TestServer gone;
    dead_port = gone.port();
  }
  struct Case {
    std::string url;
    HttpError::Kind kind;
  } cases[] = {
      {srv.url("/drop"), HttpError::Kind::Protocol},
      {srv.url("/half"), HttpError::Kind::Protocol},
      {"http://127.0.0.1:" + std::to_string(dead_port) + "/x", HttpError::Kind::Connect},
      {"not a url", HttpError::Kind::InvalidRequest},
  };
  for (const auto& c : cases) {
    auto r = http_client().get(c.url);
    ASSERT_FALSE(r) << c.url;
    EXPECT_EQ(r.error().kind, c.kind) << c.url << ": " << r.error().text;
    EXPECT_FALSE(r.error().causes.empty()) << c.url;
  }
}

TEST(HttpClient, ErrorTextsHideQueryAndUserInfo) {
  uint16_t dead_port;
  {
    TestServer gone;
    dead_port = gone.port();
  }
  auto r = http_client().get("http://user:secret@127.0.0.1:" + std::to_string(dead_port) + "/t/abc?token=deadbeef");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "error sending request for url (http://127.0.0.1:" + std::to_string(dead_port) + "/t/abc)");
  auto boxed = error_from_http(r.error());
  EXPECT_EQ(boxed.display(), r.error().text);
  EXPECT_EQ(boxed.causes(), r.error().causes);
}

TEST(HttpClient, HeaderInjectionIsRefused) {
  TestServer srv;
  srv.route("GET", "/x", Reply::text(200, "x"));
  HttpRequest req;
  req.url = srv.url("/x");
  req.headers.add("X-A", "v\r\nX-Injected: 1");
  auto r = http_client().send(req);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::InvalidRequest);
  EXPECT_EQ(srv.request_count(), 0u);
}

TEST(HttpClient, BufferedBodyLimit) {
  TestServer srv;
  srv.route("GET", "/big", Reply::bytes(std::string(10000, 'b')));
  HttpRequest req;
  req.url = srv.url("/big");
  req.max_body_bytes = 1000;
  auto r = http_client().send(req);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::BodyTooLarge);
}

TEST(HttpClient, CancelFlagStopsAWaitingRequest) {
  TestServer srv;
  srv.route("GET", "/hang", Reply::text(200, "x").with_delay(5s));
  std::atomic<bool> cancel{false};
  HttpRequest req;
  req.url = srv.url("/hang");
  req.cancel = &cancel;
  std::thread t([&] {
    std::this_thread::sleep_for(100ms);
    cancel = true;
  });
  auto t0 = std::chrono::steady_clock::now();
  auto r = http_client().send(req);
  t.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, HttpError::Kind::Aborted);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

TEST(HttpClient, ReusesConnectionsAndWorksFromManyThreads) {
  TestServer srv;
  srv.route_prefix("GET", "/n/", [](const test::RecordedRequest& r) { return Reply::text(200, r.path.substr(3)); });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(http_client().get(srv.url("/n/seq")));
  EXPECT_EQ(srv.connection_count(), 1u);

  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        std::string id = std::to_string(t) + "-" + std::to_string(i);
        auto r = http_client().get(srv.url("/n/" + id));
        if (r && r->body == id) ++good;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), 80);
}

TEST(HttpClient, TlsVerifiedAgainstTheTestCa) {
  TestServer srv(TestServer::Options{.tls = true});
  srv.route("GET", "/s", Reply::text(200, "secure"));
  {
    // Without the test CA the system's roots do not know this server.
    test::EnvGuard no_ca("ZEVO_TEST_CA_FILE", std::nullopt);
    auto r = client_with(HttpLimits::standard()).get(srv.url("/s"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, HttpError::Kind::Tls) << r.error().text;
  }
  {
    test::EnvGuard ca("ZEVO_TEST_CA_FILE", srv.ca_file().string());
    auto r = client_with(HttpLimits::standard()).get(srv.url("/s"));
    ASSERT_TRUE(r) << r.error().text << " " << (r.error().causes.empty() ? "" : r.error().causes[0]);
    EXPECT_EQ(r->body, "secure");
  }
  HttpLimits l = HttpLimits::standard();
  l.ca_file = srv.ca_file().string();
  auto r = client_with(l).get("https://localhost:" + std::to_string(srv.port()) + "/s");
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->body, "secure");
}

}  // namespace
}  // namespace zevo::core
