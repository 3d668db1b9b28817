// The request pipeline against the fake service: headers, the ETag and 304
// paths, the retry rules, 401, stale answers and error classes.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/main_loop.h"
#include "toolkit/async/combinators.h"
#include "ui/service/client_id.h"
#include "ui/service/service_log.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

using zevo::test::FakeService;
using zevo::test::Reply;
using namespace std::chrono_literals;

// Scripts answers on a local fake HTTP service, sends requests through the real client and
// compares what the caller got with what the service logged. The fixture's members are shared
// within a test: fake_ plays the server, client_ is under test, and monitor_, proxy_ and secrets_
// show side effects on offline status, proxy detection and stored credentials. Tests that need an
// empty memory cache or an unreachable server replace client_ through makeClient(). Where a check
// depends on work that may outlast the answer, settle() comes first.
class ApiClientTest : public ServiceTest {
 protected:
  // Sets the session and then settles, so that work started by the sign-in does not mix with the
  // requests a test counts afterwards.
  void signIn(const std::string& token, Json user) {
    run(client_->setSession(token, std::move(user)));
    settle();
  }
};

TEST_F(ApiClientTest, SendsClientHeadersInOrder) {
  fake_.resource("/api/things?page=2", R"({"items":[1]})");
  signIn("tok-1", Json{{"id", 7}});
  // Empties the log, so the single entry expected below can only come from the request under test.
  fake_.clear_log();
  Json j = run(client_->request("GET", "/api/things?page=2", {.noCache = true}));
  EXPECT_EQ(j["items"][0], 1);
  auto log = fake_.requests_to("GET", "/api/things?page=2");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(log[0].header("X-Zevo-Client"), clientId());
  EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(log[0].header("Cache-Control"), "no-cache");
  EXPECT_FALSE(log[0].header("If-None-Match"));
  EXPECT_EQ(client_->authHeaders(), (kit::net::Headers{{"Authorization", "Bearer tok-1"}}));
}

// The request asks for no cache option, yet no-cache is expected: a POST gets it by its method.
// The body is parsed before comparing, so the test does not depend on how non-ASCII text is
// escaped.
TEST_F(ApiClientTest, PostSendsItsBodyWithoutCache) {
  fake_.answer("POST", "/api/feedback", Reply::json(R"({"ok":true})"));
  EXPECT_EQ(run(client_->post("/api/feedback", Json{{"text", "привет"}}))["ok"], true);
  auto log = fake_.requests_to("POST", "/api/feedback");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(Json::parse(log[0].body)["text"], "привет");
  EXPECT_EQ(log[0].header("Cache-Control"), "no-cache");
  EXPECT_FALSE(log[0].header("Authorization"));  // signed out
}

// The first request has nothing stored and so carries no tag; the second must send the stored one.
// The W/ prefix and the quotes belong to the tag, and trimming either would stop the server from
// matching it.
TEST_F(ApiClientTest, RevalidatesWithTheStoredEtagAndAnswersFromCacheOn304) {
  fake_.resource("/api/friends", R"({"friends":["a"]})", "W/\"v1\"");
  EXPECT_EQ(run(client_->request("GET", "/api/friends"))["friends"][0], "a");
  EXPECT_FALSE(fake_.requests_to("GET", "/api/friends")[0].header("If-None-Match"));
  // A fresh client reads the stored body and ETag back from disk.
  makeClient(fake_.base_url());
  EXPECT_EQ(run(client_->request("GET", "/api/friends"))["friends"][0], "a");
  auto log = fake_.requests_to("GET", "/api/friends");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].header("If-None-Match"), "W/\"v1\"");  // exactly as received
}

// A stored body alone must not make a request conditional: without a tag there is nothing to
// compare, so the server sends version 2 in full and it takes the place of version 1 in the cache.
TEST_F(ApiClientTest, CachedBodyWithoutEtagFileIsSentUnconditionally) {
  fake_.resource("/api/list", R"({"v":1})");  // no ETag
  run(client_->request("GET", "/api/list"));
  makeClient(fake_.base_url());
  fake_.resource("/api/list", R"({"v":2})");
  EXPECT_EQ(run(client_->request("GET", "/api/list"))["v"], 2);
  auto log = fake_.requests_to("GET", "/api/list");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_FALSE(log[1].header("If-None-Match"));
  EXPECT_EQ(run(client_->etagCache().readBody("/api/list")).value()["v"], 2);  // replaced
}

// The queued 304 is served once, then the standing answer takes over. A 304 has no body, so with
// nothing cached the client has nothing to return and must ask again with no-cache and without a
// tag.
TEST_F(ApiClientTest, A304WithoutCachedBodyRepeatsOnceWithoutCache) {
  fake_.queue("GET", "/api/odd", {FakeService::not_modified()});
  fake_.answer("GET", "/api/odd", Reply::json(R"({"fresh":true})"));
  EXPECT_EQ(run(client_->request("GET", "/api/odd"))["fresh"], true);
  auto log = fake_.requests_to("GET", "/api/odd");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_FALSE(log[0].header("Cache-Control"));
  EXPECT_EQ(log[1].header("Cache-Control"), "no-cache");
  EXPECT_FALSE(log[1].header("If-None-Match"));
}

// Here the standing answer is itself a 304, so the repeat gets one too. Two requests and a
// "network" failure show that the repeat is not repeated.
TEST_F(ApiClientTest, A304LoopIsBoundedToOneRepeat) {
  fake_.answer("GET", "/api/loop", FakeService::not_modified());
  EXPECT_EQ(failureCode(client_->request("GET", "/api/loop")), "network");
  EXPECT_EQ(fake_.requests_to("GET", "/api/loop").size(), 2u);
}

// A 200 without a body counts as {} and not as malformed JSON, and that {} is stored like any
// other answer.
TEST_F(ApiClientTest, EmptyBodyIsAnEmptyObjectAndCached) {
  fake_.answer("GET", "/api/empty", Reply::text(200, "", "application/json"));
  EXPECT_EQ(run(client_->request("GET", "/api/empty")), Json::object());
  settle();
  EXPECT_EQ(run(client_->etagCache().readBody("/api/empty")), Json::object());
}

// Valid JSON whose top level is not an object is treated as a failed request. With nothing cached
// it fails as "network"; once a body is stored, the same answer yields the stored one, unless
// allowStale is off.
TEST_F(ApiClientTest, NonObjectBodiesFailOrAnswerStale) {
  fake_.answer("GET", "/api/arr", FakeService::non_object());
  EXPECT_EQ(failureCode(client_->request("GET", "/api/arr", {.noCache = true})), "network");
  run(client_->etagCache().store("/api/arr", Json{{"old", true}}, std::nullopt));
  EXPECT_EQ(run(client_->request("GET", "/api/arr"))["old"], true);
  std::optional<Json> body;
  EXPECT_EQ(failureCode(client_->request("GET", "/api/arr", {.allowStale = false}), &body),
            "network");
  // A malformed answer leaves the error without a body, unlike an empty 404, whose error carries
  // an empty object.
  EXPECT_FALSE(body);
  fake_.answer("GET", "/api/text", Reply::text(200, "<html>oops</html>", "text/html"));
  EXPECT_EQ(failureCode(client_->request("GET", "/api/text", {.noCache = true})), "network");
}

TEST_F(ApiClientTest, AnAnswerNestedTooDeeplyIsMalformedNotACrash) {
  // 100 000 nested arrays would overflow a recursive reader's stack.
  const std::string deep = R"({"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  fake_.answer("GET", "/api/deep", Reply::json(deep));
  EXPECT_EQ(failureCode(client_->request("GET", "/api/deep", {.noCache = true})), "network");
  // Three levels of nesting still parse, so the depth limit does not reject ordinary answers.
  fake_.answer("GET", "/api/shallow", Reply::json(R"({"a":[[[1]]]})"));
  EXPECT_EQ(run(client_->request("GET", "/api/shallow", {.noCache = true}))["a"][0][0][0], 1);
}

// The "error" field of the body wins over the status: a 409 with room_full fails as "room_full",
// while a bare 404 falls back to "http_404".
TEST_F(ApiClientTest, ErrorCodesComeFromTheBodyOrTheStatus) {
  fake_.answer("GET", "/api/missing", Reply::status_only(404));
  fake_.answer("POST", "/api/rooms/join", FakeService::error(409, "room_full"));
  std::optional<Json> body;
  EXPECT_EQ(failureCode(client_->request("GET", "/api/missing", {.noCache = true}), &body),
            "http_404");
  EXPECT_EQ(body, Json::object());
  EXPECT_EQ(failureCode(client_->post("/api/rooms/join", Json::object()), &body), "room_full");
  EXPECT_EQ((*body)["error"], "room_full");
  // A cached body never hides a 4xx.
  run(client_->etagCache().store("/api/missing", Json{{"x", 1}}, std::nullopt));
  // Stale answers are allowed by default here, so it is the 4xx itself that keeps the stored body
  // from being used.
  EXPECT_EQ(failureCode(client_->request("GET", "/api/missing")), "http_404");
}

// A rejected token ends the session before the caller sees the failure: token, user and stored
// secrets are gone by then. The generation is 2 after the sign-in and this sign-out, and the
// second 401 must not raise it again.
TEST_F(ApiClientTest, Unauthorized401SignsOutFirst) {
  signIn("tok-1", Json{{"id", 5}});
  fake_.answer("GET", "/api/me", FakeService::error(401, "bad_token"));
  EXPECT_EQ(failureCode(client_->fetchMe(true)), "bad_token");
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());
  EXPECT_EQ(client_->generation(), 2);
  EXPECT_TRUE(secrets_->values.empty());
  // Signed out now: a second 401 signs out nothing more.
  EXPECT_EQ(failureCode(client_->fetchMe(true)), "bad_token");
  EXPECT_EQ(client_->generation(), 2);
}

// Both requests are started but not awaited, and the 150 ms delay makes their answers arrive after
// the logout. The callers still get their results, but the old session's body must not enter the
// cache and its 401 must not end the session that followed.
TEST_F(ApiClientTest, AnswerCrossingASignOutIsNotCachedAndItsUnauthorizedIsIgnored) {
  signIn("tok-1", Json{{"id", 5}});
  fake_.answer("GET", "/api/slow", Reply::json(R"({"v":1})").with_delay(150ms));
  fake_.answer("GET", "/api/slow401", FakeService::error(401, "bad_token").with_delay(150ms));
  auto slow = kit::start(client_->request("GET", "/api/slow"));
  auto slow401 = kit::start(client_->request("GET", "/api/slow401"));
  run(client_->logout());
  // Taken after the logout, so any later change could only come from the late 401.
  const int after_logout = client_->generation();
  // run() and failureCode() are given tasks, so this coroutine wraps the future of a started
  // request. The future is a parameter and therefore lives in the coroutine's own frame.
  auto wait = [](kit::Future<Json> f) -> kit::Task<Json> { co_return co_await std::move(f); };
  EXPECT_EQ(run(wait(std::move(slow)))["v"], 1);
  EXPECT_EQ(failureCode(wait(std::move(slow401))), "bad_token");
  settle();
  EXPECT_EQ(client_->generation(), after_logout);
  EXPECT_FALSE(run(client_->etagCache().readBody("/api/slow")));
}

// A 500 means that the service answered and does not mark it offline, while 503 and 522 do so at
// the first occurrence. One successful request clears the mark.
TEST_F(ApiClientTest, ServerErrorsReachTheStatusMonitor) {
  fake_.answer("GET", "/api/a", FakeService::status(500));
  fake_.answer("GET", "/api/b", FakeService::status(503));
  fake_.answer("GET", "/api/c", FakeService::status(522, R"({"error":"origin_down"})"));
  EXPECT_EQ(failureCode(client_->get("/api/a")), "http_500");
  EXPECT_FALSE(monitor_.status().offline);
  EXPECT_EQ(failureCode(client_->get("/api/b")), "http_503");
  EXPECT_TRUE(monitor_.status().offline);
  fake_.resource("/api/ok", "{}");
  run(client_->get("/api/ok"));
  EXPECT_FALSE(monitor_.status().offline);
  // The caller sees the code from the body, but the monitor still goes by the 522 status.
  EXPECT_EQ(failureCode(client_->get("/api/c")), "origin_down");
  EXPECT_TRUE(monitor_.status().offline);
}

TEST_F(ApiClientTest, ResetGetIsRetriedAndAnswers) {
  fake_.queue("GET", "/api/flaky", {FakeService::reset()});
  fake_.answer("GET", "/api/flaky", Reply::json(R"({"ok":1})"));
  EXPECT_EQ(run(client_->get("/api/flaky"))["ok"], 1);
  EXPECT_EQ(fake_.requests_to("GET", "/api/flaky").size(), 2u);
  EXPECT_EQ(proxy_.detections(), 1);  // a forced re-detection between attempts
  // The retry succeeded, so the dropped first attempt is not counted as a failure of the service.
  EXPECT_EQ(monitor_.failures(), 0);
}

// After a reset or a time-out the server may already have acted on the request, so repeating a
// POST could carry it out twice. The standing answer would let a second attempt succeed, which
// makes an unwanted retry visible in the count.
TEST_F(ApiClientTest, PostIsNeverSentTwiceAfterResetOrTimeout) {
  fake_.queue("POST", "/api/pay", {FakeService::reset()});
  fake_.answer("POST", "/api/pay", Reply::json("{}"));
  std::optional<Json> body;
  EXPECT_EQ(failureCode(client_->post("/api/pay", Json::object()), &body), "network");
  EXPECT_EQ((*body)["detail"], "reset");
  EXPECT_EQ(fake_.requests_to("POST", "/api/pay").size(), 1u);

  // The answer comes long after the time-out, and the time-out leaves the
  // request ample time to arrive on a loaded machine: it was sent, and a
  // second attempt would have had as long to arrive before the failure.
  fake_.answer("POST", "/api/slow", Reply::json("{}").with_delay(60s));
  EXPECT_EQ(
      failureCode(client_->request("POST", "/api/slow", {.body = Json::object(), .timeout = 2s}),
                  &body),
      "network");
  EXPECT_EQ((*body)["detail"], "timeout");
  // The service may log the request later than the client gives up on it, so the test waits for
  // the entry before counting.
  EXPECT_TRUE(zevo::test::pump_until(
      [&] { return !fake_.requests_to("POST", "/api/slow").empty(); }, 10000));
  EXPECT_EQ(fake_.requests_to("POST", "/api/slow").size(), 1u);
}

TEST_F(ApiClientTest, AfterAResetOnlyRepeatableMethodsAreSentAgain) {
  const std::pair<const char*, std::size_t> cases[] = {{"GET", 2},    {"HEAD", 2}, {"PUT", 2},
                                                       {"DELETE", 2}, {"POST", 1}, {"PATCH", 1}};
  for (auto [method, sends] : cases) {
    // One path per method keeps the queued reset and the log of each case apart.
    const std::string path = std::string("/api/m/") + method;
    fake_.queue(method, path, {FakeService::reset()});
    fake_.answer(method, path, Reply::json("{}"));
    ApiRequestOptions o;
    o.noCache = true;
    const std::string m = method;
    // GET and HEAD go out without a body; the other four carry one, so a resend that drops it
    // shows up in the comparison below.
    const bool withBody = m != "GET" && m != "HEAD";
    if (withBody) o.body = Json{{"n", 1}};
    (void)failureCode(client_->request(method, path, std::move(o)));
    const auto sent = fake_.requests_to(method, path);
    EXPECT_EQ(sent.size(), sends) << method;
    // A request sent again carries its body again (libsoup's own resend
    // after a dropped connection lost it: PUT went out empty, DELETE hung).
    for (const auto& r : sent) EXPECT_EQ(r.body, withBody ? R"({"n":1})" : "") << method;
  }
}

// A refused connection means nothing was sent, so even a POST may be tried again, unlike after a
// reset. Both attempts together produce one log line and one counted failure, and one such failure
// is not enough for offline.
TEST_F(ApiClientTest, RefusedRequestsAreRetriedThenFailAsNetwork) {
  makeClient(FakeService::refusing_base_url());
  std::vector<std::string> lines;
  auto old = setServiceLogSink([&](const std::string& l) { lines.push_back(l); });
  std::optional<Json> body;
  EXPECT_EQ(failureCode(client_->post("/api/pay?token=s3cret", Json::object()), &body), "network");
  // The sink refers to the local list of lines, so it is put back before the first ASSERT, which
  // could leave the test early.
  setServiceLogSink(old);
  EXPECT_EQ((*body)["detail"], "refused");
  EXPECT_EQ(proxy_.detections(), 1);  // the second attempt was made
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(
      lines[0].starts_with("[Api] POST /api/pay?token=<redacted> failed: refused (direct): "))
      << lines[0];
  EXPECT_EQ(lines[0].find("s3cret"), std::string::npos);
  EXPECT_EQ(monitor_.failures(), 1);
  EXPECT_FALSE(monitor_.status().offline);
}

TEST_F(ApiClientTest, RequestsFailingTogetherShareOneProxyDetection) {
  // A slow "gsettings" keeps the first detection in flight while the second
  // request fails.
  const auto script = dir_ / "gsettings";
  zevo::test::write_file(script, "#!/bin/sh\nsleep 0.3\necho none\n");
  // The script has to be executable, or it could not run as the settings program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // The empty environment settings make the detection go on to the script. The proxy is declared
  // before the client that holds a pointer to it, so it is destroyed after it.
  SystemProxy slow(SystemProxy::Options{.gsettings = script.string(),
                                        .environment = [] { return ProxySettings{}; }});
  ApiClient::Options o;
  o.config = ServiceConfig::parse(FakeService::refusing_base_url());
  o.etagDirectory = dir_ / "c3";
  o.proxy = &slow;
  ApiClient c(std::move(o));
  auto a = kit::start(c.get("/api/a"));
  auto b = kit::start(c.get("/api/b"));
  auto wait = [](kit::Future<Json> f) -> kit::Task<Json> { co_return co_await std::move(f); };
  EXPECT_EQ(failureCode(wait(std::move(a))), "network");
  EXPECT_EQ(failureCode(wait(std::move(b))), "network");
  EXPECT_EQ(slow.detections(), 1);
}

// The stale answer hides the failure from the caller but not from the monitor: the first refusal
// counts although a body was returned, and the second one turns the status offline.
TEST_F(ApiClientTest, FailedGetAnswersStaleOnlyWhenAllowed) {
  run(client_->etagCache().store("/api/feed", Json{{"stale", true}}, std::string("\"e\"")));
  makeClient(FakeService::refusing_base_url());
  // Same user, same path: the body is on disk under the same key.
  EXPECT_EQ(run(client_->request("GET", "/api/feed"))["stale"], true);
  EXPECT_EQ(failureCode(client_->request("GET", "/api/feed", {.allowStale = false})), "network");
  EXPECT_TRUE(monitor_.status().offline);  // the second failure in a row
}

// The 100 ms delay keeps the first request in flight, so the second joins it and one request goes
// out. The logout between the last two prevents such sharing, because an answer for the old
// session must not reach the new one: 1 + 1 + 1 gives 3.
TEST_F(ApiClientTest, WaveStateIsSharedWithinOneSession) {
  fake_.answer("GET", kWaveStatePath, Reply::json(R"({"tracks":[1]})").with_delay(100ms));
  auto a = kit::start(client_->get(kWaveStatePath));
  auto b = kit::start(client_->get(kWaveStatePath));
  auto wait = [](kit::Future<Json> f) -> kit::Task<Json> { co_return co_await std::move(f); };
  EXPECT_EQ(run(wait(std::move(a))), run(wait(std::move(b))));
  EXPECT_EQ(fake_.requests_to("GET", kWaveStatePath).size(), 1u);
  auto c = kit::start(client_->get(kWaveStatePath));
  run(client_->logout());
  auto d = kit::start(client_->get(kWaveStatePath));
  run(wait(std::move(c)));
  run(wait(std::move(d)));
  EXPECT_EQ(fake_.requests_to("GET", kWaveStatePath).size(), 3u);
}

// Without a configured address the request fails before any network work, and the monitor must not
// count that as an outage.
TEST_F(ApiClientTest, NotConfiguredFailsAtOnceWithoutTraffic) {
  ApiClient::Options o;
  o.config = ServiceConfig::parse(std::nullopt);
  o.etagDirectory = dir_ / "c2";
  o.status = &monitor_;
  ApiClient bare(std::move(o));
  EXPECT_FALSE(bare.isConfigured());
  EXPECT_EQ(failureCode(bare.get("/api/me")), kNotConfigured);
  EXPECT_EQ(monitor_.failures(), 0);
  // The status check answers "not usable" at once, sends nothing, and
  // leaves the status as it was (no offline banner, no faster polling).
  ServiceStatusMonitor quiet(ServiceStatusMonitor::Options{.under_test_harness = true});
  // The callback refers to the client, which is declared earlier and so outlives the monitor.
  quiet.setFetch([&bare] { return bare.fetchAppStatus(); });
  fake_.clear_log();
  EXPECT_FALSE(run(quiet.check()));
  EXPECT_FALSE(quiet.status().offline);
  EXPECT_TRUE(fake_.requests().empty());
}

// The fake offers ETags for both paths, so a tag on any request would mean that an answer had been
// cached. The path /api/me is asked twice because only a repeat could carry the tag of the first
// answer.
TEST_F(ApiClientTest, SignInStateAndTicketsBypassTheCache) {
  signIn("tok", Json{{"id", 9}});
  fake_.resource("/api/me", R"({"user":{"id":9}})", "\"m1\"");
  fake_.resource("/api/ws/ticket", R"({"ticket":"once"})", "\"t1\"");
  for (const char* path : {"/api/me", "/api/ws/ticket", "/api/me"})
    run(client_->request("GET", path));
  settle();
  for (auto& r : fake_.requests()) {
    EXPECT_EQ(r.header("Cache-Control"), "no-cache") << r.target;
    EXPECT_FALSE(r.header("If-None-Match")) << r.target;
  }
  EXPECT_FALSE(run(client_->etagCache().readBody("/api/me")));
  EXPECT_FALSE(run(client_->etagCache().readBody("/api/ws/ticket")));
}

TEST_F(ApiClientTest, BodiesAreDecodedByTheirCharset) {
  // The single byte E9 is é in ISO-8859-1 but not valid UTF-8 on its own, so the body must be
  // converted by its declared charset before it is parsed as JSON.
  fake_.answer("GET", "/api/latin",
               Reply::text(200, "{\"name\":\"Caf\xe9\"}", "application/json; charset=ISO-8859-1"));
  EXPECT_EQ(run(client_->get("/api/latin"))["name"], "Café");
}

// The answer wraps the user in a "user" field; the inner object replaces the one given at sign-in,
// so the name changes from old to new.
TEST_F(ApiClientTest, FetchMePublishesTheUser) {
  signIn("tok", Json{{"id", 9}, {"name", "old"}});
  fake_.resource("/api/me", R"({"user":{"id":9,"name":"new"}})");
  run(client_->fetchMe(true));
  ASSERT_TRUE(client_->currentUser().value());
  EXPECT_EQ(client_->currentUser().value()->object["name"], "new");
}

}  // namespace
}  // namespace zevo::ui::testing
