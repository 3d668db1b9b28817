// The fetch entry over a scripted core on the virtual clock: one shared
// fetch, the 20 s miss and 30 min hit, the 128-track bound, revisions,
// local .lrc files only beside imported tracks, variants, and the
// per-track offset and tempo surviving a restart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/common/helpers/track_match_key.h"
#include "ui/lyrics/lyrics_ops.h"
#include "ui/lyrics/tests/lyrics_fixture.h"

namespace zevo::ui::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST_F(LyricsTest, TwoCallersShareOneFetchAndTheHitIsCachedForHalfAnHour) {
  core_.engine["Song"] = syncedLyrics({{1, "one"}, {2, "two"}});
  // The scripted lookup waits 5 virtual seconds, so the second fetch starts while the first is
  // still pending. Without the wait, a cached answer could also explain the single lookup.
  core_.lookupHangs = true;
  const auto t = song("Song");
  kit::Future<OptLyrics> a = fetchLyrics(t);
  kit::Future<OptLyrics> b = fetchLyrics(t);
  OptLyrics got =
      await([](kit::Future<OptLyrics> x, kit::Future<OptLyrics> y) -> kit::Task<OptLyrics> {
        OptLyrics first = co_await std::move(x);
        OptLyrics second = co_await std::move(y);
        EXPECT_EQ(first, second);
        co_return first;
      }(std::move(a), std::move(b)));
  ASSERT_TRUE(got);
  EXPECT_EQ(core_.lookups, 1);
  EXPECT_EQ(got->label, "LRCLIB");
  EXPECT_EQ(got->result.source, "lrclib");
  EXPECT_EQ(lyricsRevision().value() > 0, true);

  clock_.advance(std::chrono::minutes(29));
  EXPECT_TRUE(fetch(t));
  EXPECT_EQ(core_.lookups, 1) << "a hit within 30 min";
  // 31 minutes exceeds the limit by itself, so this check holds whether or not the read at 29
  // minutes renewed the entry's age.
  clock_.advance(std::chrono::minutes(31));
  EXPECT_FALSE(cachedLyrics(t)) << "stale after 30 min";
}

TEST_F(LyricsTest, NothingFoundIsKeptFor20SecondsWithoutARevision) {
  const auto t = song("Unknown");
  const auto rev = lyricsRevision().value();
  EXPECT_FALSE(fetch(t));
  EXPECT_EQ(lyricsRevision().value(), rev);
  // Later counts are compared with this one, because the test does not fix how many lookups a
  // single miss makes.
  const int asked = core_.lookups;
  clock_.advance(seconds(19));
  EXPECT_FALSE(fetch(t));
  EXPECT_EQ(core_.lookups, asked) << "the miss answers from the cache";
  // The miss is now 19 + 2 = 21 s old. The read at 19 s must not renew its age, or it would be
  // only 2 s old here and no new lookup would follow.
  clock_.advance(seconds(2));
  EXPECT_FALSE(fetch(t));
  EXPECT_GT(core_.lookups, asked) << "after 21 s it asks again";
}

TEST_F(LyricsTest, ARefreshThatFindsNothingKeepsTheEarlierAnswer) {
  core_.engine["Song"] = syncedLyrics({{1, "one"}});
  const auto t = song("Song");
  ASSERT_TRUE(fetch(t));
  const auto rev = lyricsRevision().value();
  core_.engine.clear();
  // The third argument forces a new lookup although a hit is cached. The caller gets the empty
  // result, but the stored hit and the revision stay as they were.
  EXPECT_FALSE(fetch(t, 0, true));
  EXPECT_TRUE(cachedLyrics(t));
  EXPECT_EQ(lyricsRevision().value(), rev);
  core_.engine["Song"] = syncedLyrics({{1, "one"}});
  EXPECT_TRUE(fetch(t, 0, true));
  EXPECT_EQ(lyricsRevision().value(), rev) << "the same answer again is no change";
}

TEST_F(LyricsTest, TheOldestOf128TracksGoesAndAHitIsNewestAgain) {
  for (int i = 0; i < 128; ++i)
    rememberLyrics("s:k" + std::to_string(i), LyricsAnswer{LyricsResult{"x"}, std::string("L")}, 0);
  // The cache key is the source, a colon and the id, so this track finds the entry stored as s:k0.
  core::Track first{"s", "k0", "", "", std::nullopt, 0, ""};
  // The engine has no answers in this test, so a result can only come from the cache. The hit
  // makes k0 the newest entry and leaves k1 as the oldest.
  ASSERT_TRUE(fetch(first)) << "k0 answered from the cache";
  // This is the 129th key, so one entry has to go. An empty answer takes up a place just as a hit
  // does.
  rememberLyrics("s:k128", std::nullopt, 0);
  EXPECT_TRUE(lyricsMemoryEntry("s:k0"));
  EXPECT_FALSE(lyricsMemoryEntry("s:k1"));
  EXPECT_TRUE(lyricsMemoryEntry("s:k2"));
}

TEST_F(LyricsTest, LocalLrcOnlyBesideImportedTracksAndAPlainFileLetsTheEngineTry) {
  core::Track local{"local", "/music/song.mp3", "Song", "Artist", std::nullopt,
                    200,     "/music/song.mp3"};
  // The lyrics path is the track's path with its extension replaced: /music/song.mp3 gives
  // /music/song.lrc.
  core_.files["/music/song.lrc"] = "[00:01.00]from file\n[00:02.00]second";
  // Not imported: the file is never read.
  EXPECT_FALSE(await(readLocalLrc(local)));
  EXPECT_TRUE(core_.reads.empty());
  // A non-local track whose id looks like a path is not read either.
  core::Track pathy{"youtube", "../../etc/passwd", "T", "A", std::nullopt, 1, ""};
  core_.imported = {local};
  EXPECT_FALSE(await(readLocalLrc(pathy)));
  EXPECT_TRUE(core_.reads.empty());

  OptLyrics got = fetch(local);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->result.source, "local");
  EXPECT_EQ(got->result.synced.size(), 2u);
  // Timed lines in the file settle the fetch on their own, so the engine is not asked at all.
  EXPECT_EQ(core_.lookups, 0);

  // A plain file is only the fallback: synced lines of the engine win.
  resetLyricsCaches();
  // The caches are emptied before each new script. Otherwise the answer of the previous fetch
  // would come back and the changed file and engine would not matter.
  core_.files["/music/song.lrc"] = "just words";
  core_.engine["Song"] = syncedLyrics({{1, "engine"}});
  got = fetch(local);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->label, "LRCLIB");
  // The engine with plain text only leaves the file's text.
  resetLyricsCaches();
  // This answer has words but no timed lines, so it does not outrank the text of the file.
  core_.engine["Song"] = core::Lyrics{"engine words", {}, false};
  got = fetch(local);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->result.plain, "just words");
}

TEST_F(LyricsTest, FilesOverOneMebibyteAreNotRead) {
  core::Track local{"local", "/m/big.mp3", "Big", "A", std::nullopt, 200, "/m/big.mp3"};
  core_.imported = {local};
  // This is 1,048,577 bytes, one over the limit. The scripted readFile refuses a file only when it
  // is larger than the maximum it is given, so the test checks the limit that readLocalLrc passes
  // on.
  core_.files["/m/big.lrc"] = std::string((1u << 20) + 1, 'a');
  EXPECT_FALSE(await(readLocalLrc(local)));
}

TEST_F(LyricsTest, VariantsCycleOneTwoZeroWithoutACompleteList) {
  const auto t = song("Song");
  core_.engine["Song"] = syncedLyrics({{1, "one"}});
  ASSERT_TRUE(fetch(t));
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    await(nextLyricsVariant(t, std::nullopt));
    seen.push_back(cachedLyricsVariant(t));
  }
  // Variants above 0 find nothing here (no outside sources), so the
  // variant stays; with answers they cycle.
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0}));

  int asked = -1;
  LyricsCore c = core_.core();
  // The scripted core leaves providers unset, which is why the steps above found nothing. This one
  // answers each variant with its own text, such as v1 for variant 1, and notes the last number
  // asked for.
  c.providers = [&](core::Track, int v, OptLyrics, bool) -> kit::Task<OptLyrics> {
    asked = v;
    co_return LyricsAnswer{LyricsResult{"", {{1, "v" + std::to_string(v)}}, false},
                           std::string("LRCLIB")};
  };
  configureLyrics(c);
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    await(nextLyricsVariant(t, std::nullopt));
    seen.push_back(cachedLyricsVariant(t));
  }
  // The number of candidates is unknown here, so the cycle runs over three variants: from 0 to 1,
  // 2, back to 0, and then 1.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(asked, 1);
}

TEST_F(LyricsTest, ACompleteListWrapsAndASingleCandidateAsksNothing) {
  const auto t = song("Song");
  const std::string key = trackMatchKey(t);
  int calls = 0;
  LyricsCore c = core_.core();
  c.providers = [&](core::Track, int v, OptLyrics, bool) -> kit::Task<OptLyrics> {
    ++calls;
    co_return LyricsAnswer{LyricsResult{"", {{1, "v" + std::to_string(v)}}, false},
                           std::string("LRCLIB")};
  };
  configureLyrics(c);
  std::vector<LyricsCandidate> two(2, LyricsCandidate{"lrclib", LyricsResult{"x"}, 1});
  // The last argument marks the list as complete, so its length sets the cycle. From variant 1 the
  // next is 0, where an incomplete list would lead to 2.
  rememberLyricsCandidates(key, two, true);
  rememberLyrics(key, LyricsAnswer{LyricsResult{"", {{1, "v1"}}, false}, std::string("LRCLIB")}, 1);
  await(nextLyricsVariant(t, std::nullopt));
  EXPECT_EQ(cachedLyricsVariant(t), 0) << "(1 + 1) mod 2";

  // With one candidate the next variant is the current one again, (0 + 1) mod 1 = 0, so an answer
  // comes back without a call to providers.
  rememberLyricsCandidates(key, {LyricsCandidate{"lrclib", LyricsResult{"x"}, 1}}, true);
  // The step before may have called providers, so counting starts afresh.
  calls = 0;
  OptLyrics same = await(nextLyricsVariant(t, std::nullopt));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(same);
  clock_.advance(std::chrono::minutes(11));
  EXPECT_FALSE(hasLyricsCandidates(t)) << "a list is reused for 10 minutes";
}

TEST_F(LyricsTest, AChangedTextResetsOffsetAndTempoTheSameTextKeepsThem) {
  const auto t = song("Song");
  const std::string key = trackMatchKey(t);
  // Offset and tempo belong to the track's key, not to a text. A shift tuned to one set of lines
  // would be wrong for another, so a changed text has to clear both.
  await(setLyricsOffset(key, 1.5));
  await(setLyricsTempo(key, 1.1));
  LyricsAnswer shown{LyricsResult{"", {{1, "same"}}, false}, std::string("LRCLIB")};
  rememberLyrics(key, shown, 0);
  LyricsCore c = core_.core();
  // Each variant returns the text already remembered, so the step sees no change and keeps the
  // timing.
  c.providers = [&](core::Track, int, OptLyrics, bool) -> kit::Task<OptLyrics> { co_return shown; };
  configureLyrics(c);
  await(nextLyricsVariant(t, std::nullopt));
  EXPECT_DOUBLE_EQ(lyricsOffsetFor(key), 1.5);
  EXPECT_DOUBLE_EQ(lyricsTempoFor(key), 1.1);
  c.providers = [&](core::Track, int, OptLyrics, bool) -> kit::Task<OptLyrics> {
    co_return LyricsAnswer{LyricsResult{"", {{1, "other"}}, false}, std::string("LRCLIB")};
  };
  configureLyrics(c);
  await(nextLyricsVariant(t, std::nullopt));
  EXPECT_DOUBLE_EQ(lyricsOffsetFor(key), 0);
  EXPECT_DOUBLE_EQ(lyricsTempoFor(key), 1.0);
}

TEST_F(LyricsTest, OffsetAndTempoSurviveARestartNormalisedAndBounded) {
  // Tempos round to steps of 0.05 and stop at 1.8: 1.02 becomes 1.0, 1.03 becomes 1.05 and 2.5
  // becomes 1.8. The entry that is not a number and the one with an empty key are dropped.
  core_.settings["lyrics_tempo_v1"] = R"({"a":1.02,"b":1.03,"c":2.5,"d":"x","":1.5})";
  // Offsets round to steps of 0.5 and stop at -10: -12.3 becomes -10, 0.2 becomes 0 and 0.3
  // becomes 0.5.
  core_.settings["lyrics_offsets_v1"] = R"({"a":-12.3,"b":0.2,"c":0.3})";
  EXPECT_DOUBLE_EQ(lyricsTempoFor("b"), 1.0) << "nothing loaded before the first async use";
  EXPECT_DOUBLE_EQ(await(readLyricsTempo("a")), 1.0);
  EXPECT_DOUBLE_EQ(await(readLyricsTempo("b")), 1.05);
  EXPECT_DOUBLE_EQ(await(readLyricsTempo("c")), 1.8);
  EXPECT_DOUBLE_EQ(await(readLyricsOffset("a")), -10);
  EXPECT_DOUBLE_EQ(await(readLyricsOffset("b")), 0);
  EXPECT_DOUBLE_EQ(await(readLyricsOffset("c")), 0.5);

  const auto rev = lyricsRevision().value();
  await(setLyricsTempo("b", 1.0));
  EXPECT_EQ(lyricsRevision().value(), rev + 1);
  // Neutral values are not stored. Here a was rounded to 1.0 on loading and b has just been set to
  // 1.0, so only c is left.
  EXPECT_EQ(core_.settings["lyrics_tempo_v1"], R"({"c":1.8})");
  await(setLyricsOffset("z", 2.2));
  // 2.2 rounds to 2.0, and b is missing because it rounded to 0.
  EXPECT_EQ(core_.settings["lyrics_offsets_v1"], R"({"a":-10.0,"c":0.5,"z":2.0})");

  // A restart reads what was written.
  resetLyricsTimingForTest();
  // The reset forgot the values in memory, so these are loaded from the settings written above.
  // Values already rounded come back unchanged.
  EXPECT_DOUBLE_EQ(await(readLyricsOffset("z")), 2.0);
  EXPECT_DOUBLE_EQ(await(readLyricsTempo("c")), 1.8);
}

TEST_F(LyricsTest, FourHundredOffsetsDropTheOldestAndWritesLandInOrder) {
  nlohmann::json many = nlohmann::json::object();
  // The JSON object sorts its keys as text. Starting at 1000 gives every key four digits, so text
  // order equals number order and k1000 is loaded first, as the oldest.
  for (int i = 0; i < 400; ++i) many["k" + std::to_string(1000 + i)] = 1.0;
  core_.settings["lyrics_offsets_v1"] = many.dump();
  await(ensureLyricsOffsetsLoaded());
  await(setLyricsOffset("k1005", 2));  // existing: only moves to the end
  EXPECT_DOUBLE_EQ(lyricsOffsetFor("k1000"), 1.0);
  // This is the 401st key, so the oldest one is dropped.
  await(setLyricsOffset("new", 3));
  EXPECT_DOUBLE_EQ(lyricsOffsetFor("k1000"), 0) << "the oldest made room";
  EXPECT_DOUBLE_EQ(lyricsOffsetFor("new"), 3);

  core_.settingWrites.clear();
  // Both changes start before either is awaited, so their writes are pending together and their
  // order is really tested.
  kit::Future<void> a = kit::start(setLyricsOffset("x", 1));
  kit::Future<void> b = kit::start(setLyricsOffset("x", 2));
  clock_.settle();
  for (int i = 0; i < 10; ++i) clock_.advance(milliseconds(10));
  // Each change makes its own write. The test stops here on a wrong count, since back() needs a
  // non-empty list.
  ASSERT_EQ(core_.settingWrites.size(), 2u);
  EXPECT_NE(core_.settingWrites.back().find("\"x\":2.0"), std::string::npos)
      << "the later change lands last";
}

}  // namespace
}  // namespace zevo::ui::testing
