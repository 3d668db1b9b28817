// Followed artists, search history, not-interested keys, downloads index,
// listen counts and the cached wave on a real player.db.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/library/tests/library_fixture.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

// Each test gets a fresh player.db from the fixture, so stored texts start absent and can be
// compared whole.
class Lists : public OpenLibrary {};

// Following an artist twice is a success that changes nothing, while unfollowing answers whether
// there was one to remove: true the first time, false the second.
TEST_F(Lists, FollowAndUnfollow) {
  EXPECT_TRUE(*follow_artist("youtube", "Band", "https://a"));
  EXPECT_TRUE(*follow_artist("soundcloud", "Other", std::nullopt));
  const auto text = stored("followed_artists_v1");
  // A record is source, name and avatar split by \x1f, with a newline after each record; a missing
  // avatar leaves its field empty. The literal is broken before "Band" because B and a are hex
  // digits and would be read as part of the \x1f escape.
  EXPECT_EQ(text, std::optional<std::string>("youtube\x1f" "Band\x1fhttps://a\nsoundcloud\x1fOther\x1f\n"));
  EXPECT_TRUE(*follow_artist("youtube", "Band", "https://new-avatar"));
  // The first avatar stays: following again does not refresh it.
  EXPECT_EQ(stored("followed_artists_v1"), text);
  EXPECT_TRUE(*unfollow_artist("youtube", "Band"));
  EXPECT_FALSE(*unfollow_artist("youtube", "Band"));
  EXPECT_EQ(*followed_artists(), (std::vector<FollowedArtist>{{"soundcloud", "Other", std::nullopt}}));
  // A raw newline in the name would end the record early and split it in two, so it is stored as a
  // space.
  EXPECT_TRUE(*follow_artist("youtube", "Line\nbreak", std::nullopt));
  EXPECT_EQ(followed_artists()->back().name, "Line break");
}

// "solo" has no separator and is dropped, as is the blank line. The \r before a newline is not
// part of the avatar, which then counts as absent. Only the first two separators split a line, so
// B keeps "x\x1fy" as its avatar, and C is accepted with no avatar field at all.
TEST_F(Lists, FollowedLinesReadLeniently) {
  store("followed_artists_v1", "solo\n\nyoutube\x1f" "A\x1f\r\nyoutube\x1f" "B\x1fx\x1fy\nsc\x1f" "C");
  EXPECT_EQ(*followed_artists(), (std::vector<FollowedArtist>{{"youtube", "A", std::nullopt},
                                                              {"youtube", "B", "x\x1fy"},
                                                              {"sc", "C", std::nullopt}}));
}

// Remembering and forgetting compare differently: a query remembered again replaces its older
// spelling whatever the case, but forgetting needs the exact spelling.
TEST_F(Lists, SearchHistory) {
  // The history is stored one query per line, so the inner newline has to become a space; the
  // outer spaces are trimmed.
  ASSERT_TRUE(remember_search_query("  Night\nOwl "));
  EXPECT_EQ(*search_history(), std::vector<std::string>{"Night Owl"});
  ASSERT_TRUE(remember_search_query("night owl"));
  EXPECT_EQ(*search_history(), std::vector<std::string>{"night owl"});
  // U+3000, the ideographic space, counts as blank too. A blank query is a success that leaves the
  // history as it was.
  ASSERT_TRUE(remember_search_query(" \t\u3000"));
  EXPECT_EQ(*search_history(), std::vector<std::string>{"night owl"});
  ASSERT_TRUE(forget_search_query("NIGHT OWL"));
  EXPECT_EQ(*search_history(), std::vector<std::string>{"night owl"});
  // With "night owl" already there, 16 more make 17. The list holds 15, newest first, so "night
  // owl" and q0 fall off the end and q1 is the oldest left.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(remember_search_query("q" + std::to_string(i)));
  auto h = *search_history();
  ASSERT_EQ(h.size(), 15u);
  EXPECT_EQ(h.front(), "q15");
  EXPECT_EQ(h.back(), "q1");
  ASSERT_TRUE(forget_search_query("q15"));
  EXPECT_EQ(search_history()->front(), "q14");
  EXPECT_EQ(stored("app_search_history_v1")->find('\n') != std::string::npos, true);
  // Newlines stand between queries only, unlike the followed artists, where each record ends with
  // one.
  EXPECT_FALSE(stored("app_search_history_v1")->ends_with("\n"));
}

TEST_F(Lists, NotInterestedAndCachedWave) {
  // The line break is dropped before the key is compared, so the next call finds "youtube:bad"
  // already there and adds no second line.
  ASSERT_TRUE(mark_not_interested("youtube", "bad\r\n"));
  ASSERT_TRUE(mark_not_interested("youtube", "bad"));
  ASSERT_TRUE(mark_not_interested("sc", "2"));
  EXPECT_EQ(stored("app_not_interested_v1"), std::optional<std::string>("youtube:bad\nsc:2"));
  // Of the four rows, "bad" is left out because it was marked above and "noid" because its source
  // is empty. The last row stays, with its negative duration read as 0.
  store("wave_cache_v1",
        R"([["youtube","bad","B","x",null,10.0],["youtube","ok","O","y","https://i.ytimg.com/a",180.0],)"
        R"(["","noid","N","z",null,1.0],["sc","1","S","w",null,-4]])");
  auto wave = *cached_wave_tracks();
  ASSERT_EQ(wave.size(), 2u);
  EXPECT_EQ(wave[0].key(), "youtube:ok");
  EXPECT_EQ(wave[0].artwork, std::optional<std::string>("https://i.ytimg.com/a"));
  EXPECT_EQ(wave[0].duration_sec, 180.0);
  EXPECT_EQ(wave[1].key(), "sc:1");
  EXPECT_EQ(wave[1].duration_sec, 0.0);
  EXPECT_EQ(wave[1].artwork, std::nullopt);
}

// A damaged cache answers as an empty wave, not as an error. The texts cover a row one field
// short, a null duration, a number in place of an id, an object at the top, no text, text that is
// not JSON and nested arrays.
TEST_F(Lists, CachedWaveRejectsMalformedText) {
  for (const char* bad : {R"([["a","b","c","d",null]])", R"([["a","b","c","d",null,null]])", R"([["a",1,"c","d",null,1]])",
                          "{}", "", "not json", R"([[[[[[[[["deep"]]]]]]]]])"}) {
    store("wave_cache_v1", bad);
    EXPECT_TRUE(cached_wave_tracks()->empty()) << bad;
  }
}

// JSON has no NaN or infinity, so one such duration written as it is would make the text
// unreadable. The round trip also cuts the 45 tracks to 40.
TEST(WaveCache, NonFiniteDurationWrittenAsZeroAndReadsBack) {
  std::vector<Track> tracks;
  for (int i = 0; i < 45; ++i) tracks.push_back(Track{"youtube", "id" + std::to_string(i), "t", "a", std::nullopt, 180, ""});
  tracks[1].duration_sec = std::numeric_limits<double>::quiet_NaN();
  tracks[2].duration_sec = std::numeric_limits<double>::infinity();
  tracks[3].artwork = "https://i.ytimg.com/x";
  const std::string text = lists::encode_wave_cache(tracks);
  EXPECT_TRUE(text.starts_with(R"([["youtube","id0","t","a",null,180.0],["youtube","id1","t","a",null,0.0],)")) << text;
  auto back = lists::decode_wave_cache(text, {});
  ASSERT_EQ(back.size(), 40u);
  EXPECT_EQ(back[2].duration_sec, 0.0);
  EXPECT_EQ(back[3].artwork, std::optional<std::string>("https://i.ytimg.com/x"));
}

// Remembering a download again replaces its line, so "First" gives way to "Second" and the index
// has one line per track here.
TEST_F(Lists, DownloadsIndex) {
  Track a{"youtube", "a", "First", "x", std::nullopt, 10, ""};
  ASSERT_TRUE(remember_download(a));
  ASSERT_TRUE(remember_download(Track{"youtube", "b", "B", "x", std::nullopt, 10, ""}));
  a.title = "Second";
  ASSERT_TRUE(remember_download(a));
  // A line that cannot be decoded must survive a rewrite of the index: forgetting b takes three
  // lines to two, this one among them.
  store("app_downloads_v1", *stored("app_downloads_v1") + "\nundecodable line");
  const std::string text = *stored("app_downloads_v1");
  auto lines = lists::split_lines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("youtube\x1f" "a\x1fSecond"));
  ASSERT_TRUE(forget_download("youtube", "b"));
  EXPECT_EQ(lists::split_lines(*stored("app_downloads_v1")).size(), 2u);  // the bad line stays
  // The predicate picks which downloads are listed. Only a passes, and the undecodable line does
  // not appear in the answer.
  const std::string index = lists::downloads_index([](const Track& t) { return t.id == "a"; });
  // The empty field between x and 10 is the absent artwork. The literal is split before 10 since
  // those digits would join the escape.
  EXPECT_EQ(index, "youtube\x1f" "a\x1fSecond\x1fx\x1f\x1f" "10");
}

// The stored text is the number of listens, the total seconds, then one "name, tab, count" line
// per artist.
TEST_F(Lists, RecordListenAndSummary) {
  ASSERT_TRUE(record_listen("Artist", 95.5));
  EXPECT_EQ(stored("app_listens_v1"), std::optional<std::string>("1\n95.5\nArtist\t1"));
  // A negative length still counts as a listen but takes nothing off the seconds.
  ASSERT_TRUE(record_listen("Artist", -3));
  EXPECT_EQ(stored("app_listens_v1"), std::optional<std::string>("2\n95.5\nArtist\t2"));
  // A blank artist adds to the listens and the seconds (95.5 + 10 = 105.5) without an artist line.
  // The NaN that follows adds no seconds, and the tab in its name becomes a space because a tab
  // parts name from count.
  ASSERT_TRUE(record_listen("   ", 10));
  ASSERT_TRUE(record_listen("New\tName", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(stored("app_listens_v1"), std::optional<std::string>("4\n105.5\nArtist\t2\nNew Name\t1"));
  // 7200 seconds are 2 hours. On equal counts the later artist is named, so b wins over a.
  store("app_listens_v1", "2\n7200\na\t5\nb\t5");
  EXPECT_EQ(*stats_summary(), (ListenTotals{2, 2.0, "b"}));
  store("app_listens_v1", "5");
  EXPECT_EQ(*stats_summary(), (ListenTotals{5, 0.0, std::nullopt}));
  // The count is an unsigned 32-bit number, so one more than 4294967295 wraps to 0. The empty name
  // adds no artist line.
  store("app_listens_v1", "4294967295\n1");
  ASSERT_TRUE(record_listen("", 0));
  EXPECT_EQ(stored("app_listens_v1"), std::optional<std::string>("0\n1"));
}

// Once the total became infinite no later listen could bring it back. Each of the five calls still
// counts as a listen, whatever becomes of its seconds.
TEST_F(Lists, RecordListenKeepsTheTotalFinite) {
  ASSERT_TRUE(record_listen("A", 60));
  ASSERT_TRUE(record_listen("A", std::numeric_limits<double>::infinity()));
  ASSERT_TRUE(record_listen("A", std::numeric_limits<double>::max()));
  ASSERT_TRUE(record_listen("A", std::numeric_limits<double>::max()));  // the sum would overflow
  ASSERT_TRUE(record_listen("A", 30));
  const auto summary = *stats_summary();
  EXPECT_EQ(summary.listens, 5);
  EXPECT_TRUE(std::isfinite(summary.hours));
  store("app_listens_v1", "1\n60");
  ASSERT_TRUE(record_listen("A", std::numeric_limits<double>::infinity()));
  EXPECT_EQ(stored("app_listens_v1"), std::optional<std::string>("2\n60\nA\t1"));
}

TEST_F(Lists, SummaryOnAbsentAndTopArtists) {
  EXPECT_EQ(*stats_summary(), (ListenTotals{0, 0.0, std::nullopt}));
  // x comes twice, with 3 and then 1, so it ranks below z; the line without a tab is skipped.
  store("app_listens_v1", "9\n1\nx\t3\ny\t9\nz\t3\nno tab line\nx\t1");
  // A repeated name counts once, with its last count, in its first place.
  EXPECT_EQ(*top_artists(2), (std::vector<ArtistCount>{{"y", 9}, {"z", 3}}));
  EXPECT_EQ(*top_artists(10), (std::vector<ArtistCount>{{"y", 9}, {"z", 3}, {"x", 1}}));
  EXPECT_EQ(stats_summary()->top_artist, std::optional<std::string>("y"));
  // The same merge is written back when a listen is recorded; order stays.
  ASSERT_TRUE(record_listen("z", 0));
  // Recording writes the whole text anew: x has one line left, the line without a tab is gone, and
  // z goes from 3 to 4.
  EXPECT_EQ(stored("app_listens_v1"), std::optional<std::string>("10\n1\nx\t1\ny\t9\nz\t4"));
}

// Counts are stored unsigned but answered as int32_t. 4000000000 is past 2147483647 and would turn
// negative if merely cast, so it is held at that maximum.
TEST_F(Lists, CountsPastTheSignedRangeStayPositive) {
  store("app_listens_v1", "4000000000\n1\nbig\t3000000000\nsmall\t2");
  EXPECT_EQ(stats_summary()->listens, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(*top_artists(2),
            (std::vector<ArtistCount>{{"big", std::numeric_limits<int32_t>::max()}, {"small", 2}}));
}

// Parsing never fails as a whole: a number that cannot be read becomes 0.
TEST(ListensText, ReadingTable) {
  EXPECT_EQ(lists::parse_listens_text(""), lists::Listens{});
  EXPECT_EQ(lists::parse_listens_text("5").listens, 5u);
  EXPECT_EQ(lists::parse_listens_text("x\n3").listens, 0u);
  // A leading plus, an exponent and CRLF line ends are all accepted: +2.5e1 is 25.
  EXPECT_EQ(lists::parse_listens_text("+5\r\n+2.5e1\r\n").seconds, 25.0);
  EXPECT_EQ(lists::parse_listens_text("-1\nabc").listens, 0u);
  EXPECT_EQ(lists::parse_listens_text("1\nabc").seconds, 0.0);
  EXPECT_EQ(lists::parse_listens_text("1\ninf").seconds, 0.0);
  // 1e999 is too large for a double and reads as 0, as "inf" does, so the total starts out finite.
  EXPECT_EQ(lists::parse_listens_text("1\n1e999").seconds, 0.0);
  // The last tab splits a line, so a name may hold tabs itself. A line with an empty name and an
  // unreadable count is still kept, with 0.
  auto l = lists::parse_listens_text("1\n2\na\tb\t7\n\tbad");
  EXPECT_EQ(l.artists, (std::vector<std::pair<std::string, uint32_t>>{{"a\tb", 7}, {"", 0}}));
}

}  // namespace
}  // namespace zevo::core::api
