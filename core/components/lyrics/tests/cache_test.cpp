/*
 * Follows the lyrics cache from the key's source text through hash and path to files read and
 * written on disk. The lifetime test stores entries through put, which keeps the fetched_at it is
 * given, and reads them at a fixed time, so the clock plays no part. The write test goes through
 * write_lyrics_cache, which stamps the entry itself. Tests that touch files work in a temporary
 * folder of their own.
 */
#include "core/components/lyrics/cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "core/components/lyrics/blake3.h"
#include "core/components/lyrics/tests/lyrics_test_data.h"
#include "tests/support/temp_dir.h"

using namespace zevo::core;
using namespace zevo::core::lyrics;

namespace {

const std::optional<std::string> kNone;
using zevo::lyrics_test::a;

// The bucket is the last field, so "v2|band|song|normal||37" gives "37".
std::string bucket_of(std::optional<double> d) {
  const std::string src = lyrics_cache_key_source("Song", a("Band"), d);
  return src.substr(src.rfind('|') + 1);
}

// Bypasses write_lyrics_cache so that a test can choose fetched_at freely.
void put(const std::filesystem::path& base, const std::string& key, const CacheEntry& e) {
  std::filesystem::create_directories(base / "lyrics");
  zevo::test::write_file(lyrics_cache_path(base, key), encode_cache_entry(e));
}

// Keeps just the permission bits. If stat fails, the zeroed struct gives 0, which matches none of
// the expected modes.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

}  // namespace

TEST(LyricsCacheKey, SourceText) {
  // The fields are version, artist, title, tempo, tags and duration bucket. Missing ones stay
  // empty, so the number of separators does not change.
  EXPECT_EQ(lyrics_cache_key_source("Song", a("Band"), std::nullopt), "v2|band|song|normal||0");
  // The sped-up mark leaves the title and becomes the tempo field, while remix and part stay in
  // the title and also appear as tags.
  EXPECT_EQ(lyrics_cache_key_source("Song (Remix) [Part II] (Sped Up)", a("Band"), 200.0),
            "v2|band|songremixpartii|spedup|part:2,remix|40");
  EXPECT_EQ(lyrics_cache_key_source("Ёлка, (!)", kNone, std::nullopt), "v2||елка|normal||0");
  EXPECT_EQ(lyrics_cache_key_source("Song", a("Band"), std::nullopt),
            lyrics_cache_key_source("  SONG!! ", a("band"), std::nullopt));
  // A title with no letters or digits gives an empty field, not a failure.
  EXPECT_EQ(lyrics_cache_key_source("-- !! --", kNone, std::nullopt), "v2|||normal||0");
}

TEST(LyricsCacheKey, DurationBuckets) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The results fit rounding to whole seconds, then dividing by 5 and dropping the rest: 189.5
  // becomes 190 and bucket 38, 4.99 becomes 5 and bucket 1. Infinity ends at the largest 64-bit
  // unsigned number divided by 5.
  struct Case {
    std::optional<double> d;
    const char* want;
  } cases[] = {{std::nullopt, "0"},
               {0.0, "0"},
               {-5.0, "0"},
               {nan, "0"},
               {2.4, "0"},
               {2.5, "0"},
               {4.99, "1"},
               {187.4, "37"},
               {187.5, "37"},
               {189.5, "38"},
               {inf, "3689348814741910323"}};
  for (const auto& c : cases) EXPECT_EQ(bucket_of(c.d), c.want) << (c.d ? *c.d : -1);
}

TEST(LyricsCacheKey, HashAndPathShape) {
  const std::string key = lyrics_cache_key("Song", a("Band"), 187.0);
  // 187 s falls into bucket 37, and only the first 24 digits of the hash are kept.
  EXPECT_EQ(key, "v2:" + blake3_hex("v2|band|song|normal||37").substr(0, 24));
  for (const char* title : {"", "x", "A very long title with many words (Official Video) [HD]"}) {
    const std::string k = lyrics_cache_key(title, kNone, std::nullopt);
    // "v2:" and 24 digits make 27 characters; ".json" brings the file name to 32, with the colon
    // turned into an underscore.
    EXPECT_EQ(k.size(), 27u);
    EXPECT_EQ(k.find_first_not_of("0123456789abcdef", 3), std::string::npos);
    EXPECT_EQ(lyrics_cache_path("/b", k).filename().string().size(), 32u);
  }
  EXPECT_EQ(lyrics_cache_path("/base", "v2:abc"),
            std::filesystem::path("/base/lyrics/v2_abc.json"));
}

TEST(LyricsCache, Lifetimes) {
  zevo::test::TempDir dir;
  const std::uint64_t now = 2000000000;
  const Lyrics plain{"words", {}, false};
  const Lyrics synced{"w", {{1.0, "w"}}, false};
  const Lyrics instrumental{"", {}, true};
  // Pairs sit at the limit and one second past it: 604800 s (7 days) when nothing was found,
  // 2592000 s (30 days) for plain words. Timed and instrumental entries hit even at 400000000 s. A
  // negative age puts fetched_at in the future.
  struct Case {
    std::optional<Lyrics> lyrics;
    std::int64_t age;
    bool hit;
  } cases[] = {
      {std::nullopt, 604800, true},   {std::nullopt, 604801, false},
      {plain, 2592000, true},         {plain, 2592001, false},
      {synced, 400000000, true},      {instrumental, 400000000, true},
      {std::nullopt, -3600, true},     // a little in the future: a hit
      {std::nullopt, -604801, false},  // far in the future: not fresh for ever
      {plain, -2592001, false},       {synced, -400000000, true},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string key = "v2:case" + std::to_string(i++);
    // The subtraction is done in signed numbers, so a negative age moves the stamp past now.
    put(dir.path(), key,
        CacheEntry{
            c.lyrics, {}, static_cast<std::uint64_t>(static_cast<std::int64_t>(now) - c.age)});
    EXPECT_EQ(read_lyrics_cache_at(dir.path(), key, now).has_value(), c.hit) << key;
  }
}

TEST(LyricsCache, UnreadableFilesAreMisses) {
  zevo::test::TempDir dir;
  EXPECT_FALSE(read_lyrics_cache(dir.path(), "v2:none"));
  std::filesystem::create_directories(dir / "lyrics");
  // Complete except for fetched_at, which an entry must have.
  zevo::test::write_file(lyrics_cache_path(dir.path(), "v2:a"),
                         R"({"lyrics":null,"alternates":[]})");
  EXPECT_FALSE(read_lyrics_cache(dir.path(), "v2:a"));
  zevo::test::write_file(lyrics_cache_path(dir.path(), "v2:b"), "not json");
  EXPECT_FALSE(read_lyrics_cache(dir.path(), "v2:b"));
  EXPECT_FALSE(read_lyrics_cache("", "v2:b"));
}

TEST(LyricsCache, WriteStoresFirstAndFourAlternates) {
  zevo::test::TempDir dir;
  const auto base = dir / "deep" / "er";  // missing ancestors are created
  // An empty list is stored as a lookup that found nothing, so that outcome is cached too.
  write_lyrics_cache(base, "v2:empty", {});
  const std::string empty = zevo::test::read_file(lyrics_cache_path(base, "v2:empty"));
  // The text is compared only up to the time, which changes with each run; this also pins the
  // order of the keys.
  EXPECT_TRUE(empty.starts_with(R"({"lyrics":null,"alternates":[],"fetched_at":)")) << empty;
  EXPECT_NE(empty.back(), '\n');

  // Six distinct texts show where the list is cut: v0 to v3 are kept as alternates, and v0 is also
  // the main entry.
  std::vector<Lyrics> six;
  for (int i = 0; i < 6; ++i)
    six.push_back(Lyrics{"v" + std::to_string(i), {{1.0 * i, "l"}}, false});
  write_lyrics_cache(base, "v2:six", six);
  auto e = read_lyrics_cache(base, "v2:six");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->lyrics, six[0]);
  EXPECT_EQ(e->alternates, std::vector<Lyrics>(six.begin(), six.begin() + 4));
  EXPECT_LE(e->fetched_at, unix_now_sec());
  // Allows five seconds between write and check. Adding on the left avoids an unsigned subtraction
  // that could wrap.
  EXPECT_GE(e->fetched_at + 5, unix_now_sec());

  // Private files, written whole: no temporary file stays behind.
  EXPECT_EQ(mode_of(base / "lyrics"), 0700u);
  EXPECT_EQ(mode_of(lyrics_cache_path(base, "v2:six")), 0600u);
  std::size_t files = 0;
  for (auto& f : std::filesystem::directory_iterator(base / "lyrics")) {
    EXPECT_EQ(f.path().extension(), ".json") << f.path();
    ++files;
  }
  // One file for each of the two keys written so far.
  EXPECT_EQ(files, 2u);

  // A second write replaces the first.
  write_lyrics_cache(base, "v2:six", {Lyrics{"new", {}, true}});
  EXPECT_EQ(read_lyrics_cache(base, "v2:six")->lyrics->plain, "new");
}

TEST(LyricsCache, RefusesAFolderThatIsNotItsOwn) {
  zevo::test::TempDir dir;
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "lyrics");
  write_lyrics_cache(dir.path(), "v2:x", {Lyrics{"p", {}, false}});
  // The write returns no result, so the proof is that nothing was created behind the symbolic
  // link.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}
