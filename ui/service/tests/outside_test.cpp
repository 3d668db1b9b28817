// Outside sites: base addresses from the environment (bad values ignored
// and logged once) and the outside HTTP client's limits: the browser
// User-Agent, redirects (at most 3, never off https or loopback), the body
// limit and the time limit, against a loopback server.
#include <gtest/gtest.h>

#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "ui/service/outside_hosts.h"
#include "ui/service/outside_http.h"
#include "ui/service/service_log.h"

namespace zevo::ui {
namespace {

using kit::net::HttpError;
using zevo::test::EnvGuard;
using zevo::test::Reply;

TEST(OutsideHosts, BasesFromTheEnvironment) {
  std::vector<std::string> lines;
  auto previous = setServiceLogSink([&](const std::string& l) { lines.push_back(l); });
  {
    EnvGuard none("ZEVO_ITUNES_URL", std::nullopt);
    EXPECT_EQ(outsideBase(OutsideSite::itunes), "https://itunes.apple.com");
  }
  {
    EnvGuard loop("ZEVO_DEEZER_URL", "http://127.0.0.1:5555/");
    EXPECT_EQ(outsideBase(OutsideSite::deezer), "http://127.0.0.1:5555");
  }
  {
    EnvGuard tls("ZEVO_GENIUS_URL", "https://genius.test.example/");
    EXPECT_EQ(outsideBase(OutsideSite::genius), "https://genius.test.example");
  }
  for (const char* bad : {"http://music.example.com", "ftp://127.0.0.1/", "not a url",
                          "http://me:secret@other.example.com"}) {
    EnvGuard g("ZEVO_YT_MUSIC_URL", bad);
    EXPECT_EQ(outsideBase(OutsideSite::youtubeMusic), "https://music.youtube.com") << bad;
    EXPECT_EQ(outsideBase(OutsideSite::youtubeMusic), "https://music.youtube.com") << bad;
  }
  setServiceLogSink(previous);
  ASSERT_EQ(lines.size(), 4u) << "each bad value logged once";
  EXPECT_NE(lines[0].find("ZEVO_YT_MUSIC_URL (http://music.example.com)"), std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[3].find("secret"), std::string::npos) << lines[3];
  EXPECT_EQ(outsideSites().size(), 9u);
}

TEST(OutsideHosts, ImageHosts) {
  EnvGuard service("ZEVO_SERVICE_URL", "https://svc.example.org");
  EXPECT_EQ(imageHostOf("i.ytimg.com"), ImageHost::youtubeThumbnails);
  EXPECT_EQ(imageHostOf("is1-ssl.mzstatic.com"), ImageHost::itunesArtwork);
  EXPECT_EQ(imageHostOf("xmzstatic.com"), std::nullopt);
  EXPECT_TRUE(imageHostAllowed("cdn.svc.example.org"));
  EXPECT_TRUE(imageHostAllowed("i.scdn.co"));
  EXPECT_FALSE(imageHostAllowed("example.org"));
  EXPECT_FALSE(imageHostAllowed(""));
}

TEST(OutsideHosts, RedirectRule) {
  EXPECT_TRUE(redirectAllowed("https://a.example/x", "https://b.example/y"));
  EXPECT_FALSE(redirectAllowed("https://a.example/x", "http://b.example/y"));
  EXPECT_FALSE(redirectAllowed("https://a.example/x", "http://127.0.0.1:80/y"))
      << "never from outside to loopback";
  EXPECT_TRUE(redirectAllowed("http://127.0.0.1:1/x", "http://127.0.0.1:2/y"));
  EXPECT_FALSE(redirectAllowed("http://127.0.0.1:1/x", "file:///etc/passwd"));
}

class OutsideHttpTest : public ::testing::Test {
 protected:
  template <class T>
  T run(kit::Task<T> t) {
    return kit::block_on(std::move(t));
  }
  OutsideResponse get(const std::string& path, size_t maxBody = 1 << 20) {
    OutsideRequest r;
    r.url = server_.url(path);
    r.maxBodyBytes = maxBody;
    return run(http_.send(std::move(r)));
  }
  HttpError::Kind failure(const std::string& path, size_t maxBody = 1 << 20) {
    try {
      get(path, maxBody);
    } catch (const HttpError& e) {
      return e.kind();
    }
    ADD_FAILURE() << path << " did not fail";
    return HttpError::Kind::invalid_request;
  }
  zevo::test::TestServer server_;
  OutsideHttp http_;
};

TEST_F(OutsideHttpTest, BrowserAgentAndRedirectsOnLoopback) {
  server_.route("GET", "/a", Reply::redirect(302, "/b"));
  server_.route("GET", "/b", Reply::redirect(301, server_.url("/c")));
  server_.route("GET", "/c", Reply::json(R"({"ok":true})"));
  auto answer = get("/a");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"ok":true})");
  EXPECT_EQ(answer.url, server_.url("/c"));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("User-Agent"), std::string(kBrowserUserAgent));
}

TEST_F(OutsideHttpTest, RefusedRedirectsAndLimits) {
  for (int i = 0; i < 4; ++i)
    server_.route("GET", "/hop" + std::to_string(i),
                  Reply::redirect(302, "/hop" + std::to_string(i + 1)));
  server_.route("GET", "/hop4", Reply::json("{}"));
  EXPECT_EQ(failure("/hop0"), HttpError::Kind::network) << "a fourth redirect is refused";
  EXPECT_EQ(get("/hop1").status, 200) << "three are followed";
  server_.route("GET", "/away", Reply::redirect(302, "http://example.com/x"));
  EXPECT_EQ(failure("/away"), HttpError::Kind::network) << "plain http off loopback";
  server_.route("GET", "/big", Reply::json(std::string(2048, ' ') + "{}"));
  EXPECT_EQ(failure("/big", 1024), HttpError::Kind::too_large);
  EXPECT_EQ(server_.request_count(), 4u + 4u + 1u + 1u) << "nothing is fetched past a refused hop";
}

TEST_F(OutsideHttpTest, TimeLimit) {
  server_.route("GET", "/slow", Reply::json("{}").with_delay(std::chrono::milliseconds(1500)));
  OutsideRequest r;
  r.url = server_.url("/slow");
  r.timeout = std::chrono::milliseconds(200);
  try {
    run(http_.send(std::move(r)));
    ADD_FAILURE() << "answered";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::timeout);
  }
}

}  // namespace
}  // namespace zevo::ui
