// The API v2 client against the loopback server: client-id discovery from
// the site's scripts, its private cache file, and the 401/403 refresh.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "core/components/provider-soundcloud/tests/sc_test_support.h"

namespace zevo::test {
namespace {

using core::ProviderError;
using core::soundcloud::ClientIdCache;

// Uses lstat, so a symbolic link reports itself and not its target. The mask drops the file type
// bits and keeps the permission bits. If lstat fails, the test is marked failed and the zeroed
// struct gives mode 0.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(ScClientId, ReadFromTheLastSiteScriptThatHoldsItOnlyFromAllowedHosts) {
  ScEnv env;
  auto id = env.client->client_id();
  ASSERT_TRUE(id) << id.error().display();
  EXPECT_EQ(*id, ScEnv::kClientId);

  // Copies the paths in the order the server received them, so the comparison below checks the
  // order of the fetches as well as the set.
  std::vector<std::string> fetched;
  for (auto& r : env.server.requests()) fetched.push_back(r.path);
  // The page, then the bundles from the end until one holds the id; the
  // script on a foreign host is never fetched.
  EXPECT_EQ(fetched, (std::vector<std::string>{"/site/", "/site/assets/50-lazy.js",
                                               "/site/assets/49-app.js"}));
  // The path is matched whole: the two script requests under "/site/assets/" do not count here,
  // which is why one entry is expected.
  auto page = env.requests_to("/site/");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_TRUE(page[0].header("User-Agent").value_or("").starts_with("Mozilla/5.0"));

  // Known now: no further site request.
  env.server.clear_log();
  // The log was emptied just before, so the zero below counts this second call alone.
  ASSERT_TRUE(env.client->client_id());
  EXPECT_EQ(env.server.request_count(), 0u);
}

TEST(ScClientId, CachedInAPrivateFileThatANewClientReuses) {
  ScEnv env;
  ASSERT_TRUE(env.client->client_id());
  // The folder is created by the client, not by the test, so both modes checked here come from
  // storing the id: owner-only for the folder and for the file.
  auto dir = env.dir / "sc-cache";
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "client_id"), 0600u);
  // The file holds the id and one newline. A reader has to drop that newline, or the id would no
  // longer match when it is sent in a query.
  EXPECT_EQ(read_file(dir / "client_id"), std::string(ScEnv::kClientId) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "client_id.tmp"));

  env.server.clear_log();
  // The second client shares only the cache folder with the first. With no request logged, the id
  // it returns can have come only from the file.
  core::soundcloud::SoundCloudClient::Options opts;
  opts.endpoints = core::soundcloud::SoundCloudEndpoints::all_at(env.server.base_url());
  opts.cache_dir = dir;
  core::soundcloud::SoundCloudClient second(opts);
  auto id = second.client_id();
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, ScEnv::kClientId);
  EXPECT_EQ(env.server.request_count(), 0u);
}

TEST(ScClientId, CacheFileOthersCouldWriteOrALinkedFolderIsIgnored) {
  TempDir t;
  auto dir = t / "cache";
  ClientIdCache cache(dir);
  cache.store("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
  ASSERT_EQ(cache.load().value_or(""), "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");

  // 0644 lets others read the file but not write it, and that alone is enough for load() to give
  // nothing. Setting 0600 again makes the same bytes load, so the mode was the sole reason.
  ASSERT_EQ(::chmod((dir / "client_id").c_str(), 0644), 0);
  EXPECT_FALSE(cache.load());
  ASSERT_EQ(::chmod((dir / "client_id").c_str(), 0600), 0);
  ASSERT_TRUE(cache.load());

  // A folder reached through a link is not ours to trust.
  auto link = t / "link";
  std::filesystem::create_directory_symlink(dir, link);
  // Both directions are covered: load() through the link finds nothing, and store() through it
  // must leave the real file as it was. The Y id showing up in the last check would mean the link
  // had been followed.
  EXPECT_FALSE(ClientIdCache(link).load());
  ClientIdCache(link).store("YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY");
  EXPECT_EQ(cache.load().value_or(""), "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");

  // Junk in the file is no id.
  write_file(dir / "client_id", "not an id; rm -rf /\n");
  // Sets the mode again so that the refusal below can be due only to the content, not to the
  // permissions.
  ASSERT_EQ(::chmod((dir / "client_id").c_str(), 0600), 0);
  EXPECT_FALSE(cache.load());
}

TEST(ScClientId, DefaultFolderIsPerUserInTheTemporaryDirectory) {
  TempDir t;
  // The folder name ends in the numeric user id, so two users who share one temporary directory
  // get separate folders.
  EnvGuard tmp("TMPDIR", t.path().string());
  auto dir = ClientIdCache::default_dir();
  EXPECT_EQ(dir, t.path() / ("zevo-sc-" + std::to_string(::getuid())));
}

TEST(ScClientId, SiteWithoutAnIdIsANetworkError) {
  ScEnv env;
  // Replaces the site page with one that names a single script without an id. The search then runs
  // out of scripts and must end in an error, not in an empty id.
  env.server.route(
      "GET", "/site/",
      Reply::text(200, "<html><script src=\"/site/assets/0-vendor.js\"></script></html>",
                  "text/html"));
  auto id = env.client->client_id();
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().kind, ProviderError::Kind::Network);
  EXPECT_EQ(id.error().text, "SoundCloud: no client_id in the site's scripts");
}

TEST(ScApiGet, SendsPathQueryAndClientIdWithJsonAccept) {
  ScEnv env;
  env.server.route("GET", "/search/tracks", Reply::json(R"({"collection":[]})"));
  auto answer = env.client->api_get("/search/tracks", {{"q", "a&b c"}, {"limit", "25"}});
  ASSERT_TRUE(answer) << answer.error().display();
  auto reqs = env.requests_to("/search/tracks");
  ASSERT_EQ(reqs.size(), 1u);
  // The caller's parameters keep their order and client_id comes last. The "&" inside the value
  // becomes %26, since a bare one would start a new parameter, and the space becomes %20.
  EXPECT_EQ(reqs[0].query, std::string("q=a%26b%20c&limit=25&client_id=") + ScEnv::kClientId);
  EXPECT_EQ(reqs[0].header("Accept").value_or(""), "application/json");
}

TEST(ScApiGet, UnauthorisedOnceRefreshesTheClientIdOnce) {
  for (int refused : {401, 403}) {
    // A new environment per status: the first round leaves the fresh id in its cache file, and a
    // second round reusing that folder would never be refused. The client already exists when the
    // stale id is stored, so it must read the file on first need.
    ScEnv env;
    // A stale id in the cache file: the first request is refused.
    ClientIdCache(env.dir / "sc-cache").store("staleSTALEstaleSTALEstaleSTALE12");
    std::atomic<int> calls{0};
    // Answers by the id that was sent, not by the number of calls, so a retry that repeats the
    // stale id would be refused again.
    env.server.route("GET", "/tracks/1001", [&](const RecordedRequest& r) {
      ++calls;
      if (r.query_param("client_id") != ScEnv::kClientId) return Reply::status_only(refused);
      return Reply::json(R"({"kind":"track","id":1001,"title":"ok"})");
    });
    auto answer = env.client->api_get("/tracks/1001", {});
    ASSERT_TRUE(answer) << refused << ": " << answer.error().display();
    EXPECT_EQ((*answer)["title"], "ok");
    // Stale id, refusal, one visit to the site, then the same path with the fresh id. A single
    // site visit also shows that the first try used the cached id without looking for one.
    auto api = env.requests_to("/tracks/1001");
    ASSERT_EQ(api.size(), 2u);
    EXPECT_EQ(api[0].query_param("client_id").value_or(""), "staleSTALEstaleSTALEstaleSTALE12");
    EXPECT_EQ(api[1].query_param("client_id").value_or(""), ScEnv::kClientId);
    EXPECT_EQ(env.requests_to("/site/").size(), 1u);
    // The refresh must overwrite the file too, or the next client would start with the stale id
    // again.
    EXPECT_EQ(read_file(env.dir / "sc-cache" / "client_id"), std::string(ScEnv::kClientId) + "\n");
  }
}

// Nothing is cached here, so the site is read once to find the first id and once for the refresh.
// That makes two site visits and two API requests, and the second 401 is final.
TEST(ScApiGet, RefusedAgainAfterTheRefreshFailsWithoutAThirdTry) {
  ScEnv env;
  env.server.route("GET", "/tracks/5", Reply::status_only(401));
  auto answer = env.client->api_get("/tracks/5", {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().display(), "network error: SoundCloud: HTTP 401");
  EXPECT_EQ(env.requests_to("/tracks/5").size(), 2u);
  EXPECT_EQ(env.requests_to("/site/").size(), 2u);
}

TEST(ScApiGet, StatusesAndBadAnswersBecomeProviderErrors) {
  ScEnv env;
  env.server.route("GET", "/gone", Reply::status_only(404));
  env.server.route("GET", "/broken", Reply::status_only(502));
  env.server.route("GET", "/garbage", Reply::json("{\"collection\": [1, 2"));
  // The brackets are never closed, so this text is malformed as well. The expected error shows
  // that the depth limit is reached before the end of the input.
  std::string deep(100000, '[');
  env.server.route("GET", "/deep", Reply::json(deep));
  struct Case {
    const char* path;
    ProviderError::Kind kind;
    const char* text;
  } cases[] = {
      {"/gone", ProviderError::Kind::NotFound, "SoundCloud: HTTP 404"},
      {"/broken", ProviderError::Kind::Network, "SoundCloud: HTTP 502"},
      {"/garbage", ProviderError::Kind::Network, "SoundCloud: malformed JSON"},
      {"/deep", ProviderError::Kind::Network, "SoundCloud: answer nested too deeply"},
  };
  // One client serves all four cases. Only 404 becomes NotFound; the server error and both
  // unreadable answers become Network.
  for (const auto& c : cases) {
    auto answer = env.client->api_get(c.path, {});
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error().kind, c.kind) << c.path;
    EXPECT_EQ(answer.error().text, c.text) << c.path;
  }
}

// The zero covers the site as well as the API: the foreign address is refused before a client id
// is even looked up.
TEST(ScApiGet, TranscodingUrlsOutsideTheApiNeverGetTheClientId) {
  ScEnv env;
  auto answer = env.client->api_get_url("https://evil.example/media/1/stream", {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(env.server.request_count(), 0u);
}

TEST(ScApiGet, DeadApiIsANetworkError) {
  ScEnv env;
  core::soundcloud::SoundCloudClient::Options opts;
  opts.endpoints = core::soundcloud::SoundCloudEndpoints::all_at(env.server.base_url());
  // Only the API base is moved to a dead port. The site still answers, so finding the id succeeds
  // and the error comes from the API request itself.
  opts.endpoints.api_base = "http://127.0.0.1:1";
  opts.cache_dir = env.dir / "sc-cache";
  core::soundcloud::SoundCloudClient client(opts);
  auto answer = client.api_get("/tracks/1", {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().kind, ProviderError::Kind::Network);
  EXPECT_TRUE(answer.error().text.starts_with("SoundCloud: ")) << answer.error().text;
}

}  // namespace
}  // namespace zevo::test
