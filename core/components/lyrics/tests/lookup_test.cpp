// The lookup: cache first, LRCLIB second, every completed search written back.
#include "core/components/lyrics/lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/components/lyrics/cache.h"
#include "core/components/lyrics/tests/lyrics_test_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

using namespace zevo::core;
using namespace zevo::core::lyrics;
using zevo::test::Reply;
using zevo::test::TestServer;

namespace {

using zevo::lyrics_test::a;
using zevo::lyrics_test::fixture_text;

// GoogleTest builds a new fixture object for each test, so every test starts with its own cache
// folder and its own server, and request counts never carry over from another test.
class LookupTest : public ::testing::Test {
 protected:
  // The default routes describe a service that answers but knows no lyrics: 404 for the exact
  // match and an empty list for a search. A test that needs something else registers the same
  // method and path again. The ASSERT keeps a failed client from being dereferenced in the next
  // line.
  void SetUp() override {
    auto http = make_lyrics_http();
    ASSERT_TRUE(http);
    endpoint_ = {server_.url("/api"), *http};
    server_.route("GET", "/api/get", Reply::status_only(404));
    server_.route("GET", "/api/search", Reply::json("[]"));
  }

  // The result has two layers. The outer one fails when the lookup itself failed; the inner
  // optional is empty when the lookup worked and found nothing. Tests therefore check the outer
  // layer before they dereference it.
  Result<std::optional<Lyrics>> find(std::string_view title, std::optional<std::string> artist,
                                     std::optional<double> duration, unsigned variant = 0,
                                     bool refresh = false) {
    return find_lyrics_variant(endpoint_, dir_.path(), title, artist, duration, variant, refresh);
  }

  // Only the existence of the file is tested, so a stored "nothing found" counts as cached just
  // like stored lyrics.
  bool cached(std::string_view title, std::optional<std::string> artist, std::optional<double> d) {
    return std::filesystem::exists(
        lyrics_cache_path(dir_.path(), lyrics_cache_key(title, artist, d)));
  }

  zevo::test::TempDir dir_;
  TestServer server_;
  LrclibEndpoint endpoint_;
};

}  // namespace

TEST_F(LookupTest, SecondLookupIsACacheHit) {
  server_.route("GET", "/api/get", Reply::json(fixture_text("get_song.json")));
  auto first = find("Song", a("Band"), 187.5);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->synced.size(), 5u);
  // The count is taken after the first lookup, so the later comparisons hold however many requests
  // that lookup needed.
  const size_t sent = server_.request_count();
  auto second = find("Song", a("Band"), 187.5);
  ASSERT_TRUE(second && *second);
  EXPECT_EQ(**second, **first);
  EXPECT_EQ(server_.request_count(), sent);
  // The same bucket and normalised names share the entry.
  auto similar = find("SONG!", a("band"), 186.0);
  ASSERT_TRUE(similar && *similar);
  EXPECT_EQ(server_.request_count(), sent);
}

TEST_F(LookupTest, NothingFoundIsRememberedAndAnsweredWithoutARequest) {
  auto first = find("Song", a("Band"), 187.5);
  ASSERT_TRUE(first);
  // An empty inner value with a successful outer one means "searched, nothing there", which is the
  // state that gets written to the cache.
  EXPECT_FALSE(*first);
  EXPECT_TRUE(cached("Song", a("Band"), 187.5));
  // Without clearing the log, the requests of the first lookup would be counted in the zero
  // expected below.
  server_.clear_log();
  auto second = find("Song", a("Band"), 187.5);
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second);
  EXPECT_EQ(server_.request_count(), 0u);
  // refresh skips the cache read.
  ASSERT_TRUE(find("Song", a("Band"), 187.5, 0, true));
  EXPECT_GT(server_.request_count(), 0u);
}

TEST_F(LookupTest, AFailedSearchStoresNothing) {
  server_.route("GET", "/api/get", Reply::status_only(500));
  server_.route("GET", "/api/search", Reply::status_only(500));
  auto got = find("Song", a("Band"), 187.5);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().report(), "LRCLIB: HTTP 500 Internal Server Error");
  EXPECT_FALSE(cached("Song", a("Band"), 187.5));
  // Not even the folder may appear: a failed lookup must leave the base directory as it was, not
  // just skip the entry file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "lyrics"));
}

TEST_F(LookupTest, PartlyFailedSearchIsNotRememberedAsNoLyrics) {
  server_.route("GET", "/api/search", Reply::status_only(503));  // /get still answers 404
  auto got = find("Song", a("Band"), 187.5);
  ASSERT_TRUE(got);
  // The 404 from /get is a valid "no match", so the lookup as a whole succeeds with an empty
  // value. The 503 from the searches only keeps that value out of the cache, since lyrics might
  // still exist.
  EXPECT_FALSE(*got);
  EXPECT_FALSE(cached("Song", a("Band"), 187.5));
  // Once LRCLIB answers again the next lookup asks it.
  server_.route("GET", "/api/search", Reply::json(fixture_text("search_song.json")));
  server_.clear_log();
  auto again = find("Song", a("Band"), 187.5);
  ASSERT_TRUE(again && *again);
  EXPECT_GT(server_.request_count(), 0u);
  EXPECT_TRUE(cached("Song", a("Band"), 187.5));
}

TEST_F(LookupTest, EmptyPrimaryTitleStoresANegativeEntryWithoutRequests) {
  // The title consists of separators only, so nothing is left to search for. The negative entry is
  // stored under the key of the raw title all the same.
  auto got = find("| - /", std::nullopt, std::nullopt);
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_TRUE(cached("| - /", std::nullopt, std::nullopt));
}

TEST_F(LookupTest, VariantsPickFromTheAlternates) {
  const std::string key = lyrics_cache_key("Song", a("Band"), 200.0);
  // Writing the entry directly fixes the order of the list, so each variant number can be traced
  // to one text and the server is never needed.
  write_lyrics_cache(dir_.path(), key,
                     {Lyrics{"one", {}, true}, Lyrics{"two", {}, true}, Lyrics{"three", {}, true}});
  EXPECT_EQ((*find("Song", a("Band"), 200.0, 2))->plain, "three");
  // Variant 5 is past the end of the three items and falls back to the last one, index 2, instead
  // of failing or wrapping round.
  EXPECT_EQ((*find("Song", a("Band"), 200.0, 5))->plain, "three");
  EXPECT_EQ((*find("Song", a("Band"), 200.0, 0))->plain, "one");
  // Without alternates a variant answers the entry's lyrics.
  std::filesystem::create_directories(dir_ / "lyrics");
  // The entry is encoded by hand because it must hold lyrics together with an empty alternates
  // list. It goes to the path of the same key and so replaces the three-item entry written above.
  zevo::test::write_file(lyrics_cache_path(dir_.path(), key),
                         encode_cache_entry({Lyrics{"only", {}, true}, {}, unix_now_sec()}));
  EXPECT_EQ((*find("Song", a("Band"), 200.0, 2))->plain, "only");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(LookupTest, SearchVariantAnswersFromTheFullList) {
  server_.route("GET", "/api/get", Reply::json(fixture_text("get_song.json")));
  server_.route("GET", "/api/search", Reply::json(fixture_text("search_plain_only.json")));
  // Variant 1 asks for the second item. The exact match with timed lines ranks first, so the plain
  // text from the search is what comes back.
  auto second = find("Song", a("Band"), 187.5, 1);
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->plain, "Only words here\nNo timing at all");
}

// The first two arguments are already normalised, the last two are raw. Case, punctuation, a "-
// Topic" suffix and ё against е make no difference. An empty wanted artist matches any artist, and
// a missing raw artist may be taken from a title such as "Band - Song".
TEST(SameTrack, Table) {
  EXPECT_TRUE(same_track("song", "band", "SONG!", a("Band - Topic")));
  EXPECT_TRUE(same_track("елка", "", "Ёлка", a("Anyone")));
  EXPECT_FALSE(same_track("song", "band", "Song", a("Other")));
  EXPECT_FALSE(same_track("song", "band", "Other", a("Band")));
  EXPECT_TRUE(same_track("song", "band", "Band - Song", std::nullopt));
}

TEST(PrivateLyricsBase, NeverASharedTemporaryFolder) {
  zevo::test::TempDir home;
  {
    zevo::test::EnvGuard cache("XDG_CACHE_HOME", (home / "cache").string());
    EXPECT_EQ(private_lyrics_base(), home / "cache" / "zevo_music");
    struct stat st {};
    // Nothing else in the test creates this folder, so a successful stat shows that
    // private_lyrics_base made it.
    ASSERT_EQ(::stat((home / "cache" / "zevo_music").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode. Mode 0700 leaves the folder open to its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  {
    // With XDG_CACHE_HOME absent, the path is built from HOME plus ".cache".
    zevo::test::EnvGuard cache("XDG_CACHE_HOME", std::nullopt);
    zevo::test::EnvGuard h("HOME", (home / "h").string());
    EXPECT_EQ(private_lyrics_base(), home / "h" / ".cache" / "zevo_music");
  }
  {
    // A relative value is ignored like an absent one.
    zevo::test::EnvGuard cache("XDG_CACHE_HOME", "relative/dir");
    zevo::test::EnvGuard h("HOME", (home / "h2").string());
    EXPECT_EQ(private_lyrics_base(), home / "h2" / ".cache" / "zevo_music");
  }
}
