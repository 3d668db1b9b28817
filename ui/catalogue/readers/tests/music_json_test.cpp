// The tolerant YouTube Music readers: text nodes, key searches, thumbnails,
// header artists, browse ids, durations, and trees too deep to walk.
#include "ui/catalogue/readers/music_json.h"

#include <gtest/gtest.h>

#include "ui/catalogue/readers/tests/fixture_json.h"

namespace zevo::ui {
namespace {

Json j(const char* text) {
  return Json::parse(text);
}

TEST(MusicJson, MusicText) {
  // The run whose text is a number is skipped and the rest joined, giving "AB". Where no text
  // results, the answer is nullopt and never an empty string, so callers need one check only. A
  // bare JSON string is not a text node either.
  EXPECT_EQ(musicText(j(R"({"runs":[{"text":"A"},{"text":1},{"text":"B"}]})")), "AB");
  EXPECT_EQ(musicText(j(R"({"runs":[]})")), std::nullopt);
  EXPECT_EQ(musicText(j(R"({"simpleText":""})")), std::nullopt);
  EXPECT_EQ(musicText(j(R"({"text":{"simpleText":"x"}})")), "x");
  EXPECT_EQ(
      musicText(j(
          R"({"musicResponsiveListItemFixedColumnRenderer":{"text":{"runs":[{"text":"3:21"}]}}})")),
      "3:21");
  EXPECT_EQ(musicText(j(R"("plain")")), std::nullopt);
}

TEST(MusicJson, KeySearches) {
  // The search goes depth first: the "key" inside the list under "a" is met before the one
  // directly under "b", although it lies deeper.
  const Json tree = j(R"({"a":[{"x":1},{"key":"second"}],"b":{"key":{"key":"inner"}}})");
  ASSERT_NE(findJsonKey(tree, "key"), nullptr);
  EXPECT_EQ(*findJsonKey(tree, "key"), "second");
  const Json nested = j(R"({"contents":{"contents":[1]}})");
  std::vector<const Json*> out;
  // A found value is itself searched, so the inner "contents" is collected after the object that
  // holds it.
  collectJsonKey(nested, "contents", out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0]->is_object()) << "outer first";
  EXPECT_TRUE(out[1]->is_array());
  EXPECT_EQ(findTextWithPrefix(tree, "sec"), "second");
}

// An answer read with its own key order gives the first occurrence as
// written, where a key-sorted tree would give another.
TEST(MusicJson, AnAnswerIsWalkedInTheOrderItWasWritten) {
  // The keys are chosen so that sorting changes both results. Sorted, "flexColumns" comes before
  // "overlay", which makes written2nd the first video id, and "menu" comes before "thumbnail",
  // which would make the picture under "thumbnail" the later of the two equal widths.
  const char* text =
      R"({"overlay":{"videoId":"written1st"},"flexColumns":[{"videoId":"written2nd"}],
          "thumbnail":{"thumbnails":[{"url":"https://i.ytimg.com/vi/a/hqdefault.jpg","width":90}]},
          "menu":{"thumbnails":[{"url":"https://i.ytimg.com/vi/b/hqdefault.jpg","width":90}]}})";
  const OrderedJson row = OrderedJson::parse(text);
  ASSERT_NE(findJsonKey(row, "videoId"), nullptr);
  EXPECT_EQ(*findJsonKey(row, "videoId"), "written1st");
  EXPECT_EQ(findTextWithPrefix(row, "written"), "written1st");
  std::vector<const OrderedJson*> all;
  collectJsonKey(row, "videoId", all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(*all[1], "written2nd");
  EXPECT_EQ(bestThumbnailUrl(row), "https://i.ytimg.com/vi/b/hqdefault.jpg")
      << "of equal widths the later as written";
  const Json sorted = Json::parse(text);
  EXPECT_EQ(*findJsonKey(sorted, "videoId"), "written2nd") << "the key-sorted tree differs";
}

TEST(MusicJson, AnswersTooLargeTooDeepOrNotAnObjectAreNone) {
  // This text is 1201 bytes, well under the 4096 allowed below, so only its 200 levels can be the
  // reason it is refused.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += R"({"a":)";
  deep += "1";
  for (int i = 0; i < 200; ++i) deep += "}";
  // Besides depth, the refused bodies are a list at the top, a byte that is not valid UTF-8, a
  // text cut short and one longer than the limit. Each must give none without throwing.
  const std::pair<std::string, bool> cases[] = {
      {R"({"b":1,"a":2})", true}, {deep, false},
      {"[1,2]", false},           {"{\"a\":\"\xff\"}", false},
      {R"({"a":)", false},        {"{\"pad\":\"" + std::string(5000, 'x') + "\"}", false},
  };
  for (const auto& [body, read] : cases)
    EXPECT_EQ(parseMusicAnswer(body, 4096).has_value(), read) << body.substr(0, 40);
  auto kept = parseMusicAnswer(R"({"b":1,"a":2})", 4096);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->begin().key(), "b") << "the keys stay in the order written";
}

TEST(MusicJson, DeepTreesAreNotEntered) {
  // Plain Json::parse sets no depth limit, so the 400 levels do reach the walkers, which have to
  // stop by themselves. The key at the bottom is real, so finding nothing shows that the walk
  // ended early.
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += R"({"a":)";
  deep += R"({"key":"bottom"})";
  for (int i = 0; i < 400; ++i) deep += "}";
  const Json tree = Json::parse(deep);
  EXPECT_EQ(findJsonKey(tree, "key"), nullptr);
  std::vector<const Json*> out;
  collectJsonKey(tree, "key", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(bestThumbnailUrl(tree), std::nullopt);
}

TEST(MusicJson, BestThumbnailTakesTheWidestHttpsLaterOnTies) {
  // The widest entry, 900, is out because it is http. The two at 544 tie and the later one wins;
  // its spaces are trimmed and its size is raised to w800-h800 by the same rewriting the artwork
  // addresses get.
  const Json t =
      j(R"({"thumbnails":[{"url":"https://lh3.googleusercontent.com/a=w544-h544","width":544},
    {"url":"http://lh3.googleusercontent.com/b=w900-h900","width":900},
    {"url":" https://lh3.googleusercontent.com/c=w544-h544 ","width":544}]})");
  EXPECT_EQ(bestThumbnailUrl(t), "https://lh3.googleusercontent.com/c=w800-h800-l90-rj");
}

TEST(MusicJson, HeaderArtist) {
  // Three shapes of header are read: one run holding all parts between bullets, separate runs with
  // the artist linked to a channel, and a strapline that holds the name alone.
  EXPECT_EQ(headerArtist(j(R"({"subtitle":{"runs":[{"text":"Album • Artist Name • 2021"}]}})")),
            "Artist Name");
  EXPECT_EQ(headerArtist(j(R"({"subtitle":{"runs":[{"text":"Album"},{"text":" • "},
      {"text":"Linked","navigationEndpoint":{"browseEndpoint":{"browseId":"UCabc"}}},{"text":" • 2020"}]}})")),
            "Linked");
  EXPECT_EQ(headerArtist(j(R"({"straplineTextOne":{"runs":[{"text":" Strap "}]}})")), "Strap");
  // These parts stand beside the artist in a subtitle and must not be taken for one: a duration, a
  // year, a play count in Russian, a release kind.
  for (const char* meta : {"3:45", "2021", "1,2 млн просмотров", "Single", "Deep"})
    EXPECT_TRUE(isSubtitleMetaPart(meta)) << meta;
  EXPECT_FALSE(isSubtitleMetaPart("Nova Fields"));
}

TEST(MusicJson, IdsAndDurations) {
  EXPECT_FALSE(isAlbumBrowseId("MPREb_"));
  EXPECT_TRUE(isAlbumBrowseId("MPREb_abc-1_Z"));
  // The prefix is 6 characters, so 123 more make 129 and are refused, while 122 make 128, the
  // longest id accepted. The prefix alone is no id.
  EXPECT_FALSE(isAlbumBrowseId("MPREb_" + std::string(123, 'a')));
  EXPECT_TRUE(isAlbumBrowseId("MPREb_" + std::string(122, 'a')));
  EXPECT_TRUE(isYoutubeVideoId("dQw4w9WgXcQ"));
  // Spaces around a video id are trimmed, but spaces inside it make it invalid, even though "abc
  // def ghi" has the usual 11 characters.
  EXPECT_TRUE(isYoutubeVideoId(" dQw4w9WgXcQ "));
  EXPECT_FALSE(isYoutubeVideoId("abc12"));
  EXPECT_FALSE(isYoutubeVideoId("abc def ghi"));
  EXPECT_FALSE(isYoutubeVideoId(std::nullopt));
  // 3:45 is 3 × 60 + 45 = 225 and 1:02:03 is 3600 + 120 + 3 = 3723. Below, seconds of 60, an empty
  // part, a fourth part, a sign and a letter each refuse the whole text.
  EXPECT_EQ(parseClockDuration("3:45"), 225);
  EXPECT_EQ(parseClockDuration("1:02:03"), 3723);
  for (const char* bad : {"3:60", ":45", "1:2:3:4", "", "-1:20", "a:10"})
    EXPECT_EQ(parseClockDuration(std::string(bad)), std::nullopt) << bad;
}

TEST(MusicJson, AlbumBrowseIdsOfSavedRows) {
  const Json search = test::catalogueFixture("ytm_search_songs.json");
  std::vector<const Json*> rows;
  collectJsonKey(search, "musicResponsiveListItemRenderer", rows);
  // Fatal, since the three rows are indexed below. The wrong-typed last row must not throw, or one
  // bad row would cost the whole answer.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(albumBrowseIdOf(*rows[0]), "MPREb_atlas0001");
  EXPECT_EQ(albumBrowseIdOf(*rows[1]), std::nullopt);
  EXPECT_EQ(albumBrowseIdOf(*rows[2]), std::nullopt) << "a wrong-typed row is read as nothing";
}

}  // namespace
}  // namespace zevo::ui
