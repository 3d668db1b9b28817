/*
 * Checks the parsing helpers behind the provider without a server: key search, text and duration
 * reading, track rows, visitor id extraction, JSON limits and video id syntax. Larger answers come
 * from saved fixtures through load(), edge cases are written inline. The track tests hand
 * parse_yt_item() a result vector and a `seen` set, and it adds to both, so row order and
 * carry-over between calls are part of what is checked.
 */
#include "core/components/provider-youtube/yt_json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/innertube.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::youtube {
namespace {

using nlohmann::json;

// A parse failure is recorded under the fixture's name and a null value is returned, so the
// calling test goes on to its own checks. EXPECT is needed here because ASSERT works only in
// functions returning void.
json load(const char* name) {
  auto text = zevo::test::read_file(zevo::test::fixture(std::string("youtube/") + name));
  auto parsed = parse_bounded_json(text);
  EXPECT_TRUE(parsed.has_value()) << name;
  return parsed ? *parsed : json();
}

TEST(FindJsonKey, OwnMemberFirstThenDepthFirstInKeyOrder) {
  // The parser stores object members sorted by name, so the written order b, a, z has no effect.
  // The root has no "k" of its own; the search enters "a", finds nothing in its first element and
  // stops at the second with 1.
  auto v = json::parse(R"({"b": {"k": 2}, "a": [{"x": 1}, {"k": 1}], "z": {"k": 3}})");
  const json* hit = find_json_key(v, "k");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(*hit, 1);  // "a" comes before "b", its array in order
  auto own = json::parse(R"({"a": {"k": 1}, "k": "own"})");
  // The object's own "k" wins over the one inside "a", although "a" sorts first.
  EXPECT_EQ(*find_json_key(own, "k"), "own");
  EXPECT_EQ(find_json_key(v, "missing"), nullptr);
  EXPECT_EQ(find_json_key(json(5), "k"), nullptr);
}

TEST(YtText, ReadsEachTextForm) {
  struct Case {
    const char* json_text;
    std::optional<std::string> want;
  };
  // "simpleText" wins over "runs", runs are joined without a separator, and a run without text
  // adds nothing. An empty run list gives an empty string, which is not the same as no text form
  // at all.
  const Case cases[] = {
      {R"({"simpleText": "Plain", "runs": [{"text": "ignored"}]})", "Plain"},
      {R"({"runs": [{"text": "Rick"}, {"text": " • "}, {"text": "Astley"}]})", "Rick • Astley"},
      {R"({"text": {"runs": [{"text": "Nested"}]}})", "Nested"},
      {R"({"musicResponsiveListItemFlexColumnRenderer": {"text": {"runs": [{"text": "Flex"}, {"bold": true}]}}})",
       "Flex"},
      {R"({"runs": []})", ""},
      {R"({"title": "no text form"})", std::nullopt},
      {R"("a bare string")", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(yt_text(json::parse(c.json_text)), c.want) << c.json_text;
}

TEST(ParseDurationText, MinutesAndHours) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // 1:03:48 is 3600 + 180 + 48 = 3828. Seconds need two digits below 60, and a number without a
  // colon is refused, so a year such as 1987 in a byline does not pass for a duration.
  const Case cases[] = {{"3:34", 214},   {"0:05", 5},         {"1:03:48", 3828}, {" 12:00 ", 720},
                        {"3:4", {}},     {"3:60", {}},        {"1987", {}},      {"", {}},
                        {"a:bc", {}},    {"1:2:3:4", {}},     {"-1:00", {}},     {"2.5B plays", {}}};
  for (const auto& c : cases) EXPECT_EQ(parse_duration_text(c.text), c.want) << c.text;
}

TEST(ParseYtItem, MusicSearchSongRows) {
  auto answer = load("music_search_songs.json");
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  parse_yt_item(answer, items, seen);
  ASSERT_EQ(items.size(), 3u);  // the artist row has no video; the repeated song is kept once

  EXPECT_EQ(items[0].provider_id, "youtube");
  EXPECT_EQ(items[0].external_id, "dQw4w9WgXcQ");
  EXPECT_EQ(items[0].title, "Never Gonna Give You Up");
  EXPECT_EQ(items[0].artist, "Rick Astley");  // the leading "Song" is the row type
  EXPECT_EQ(items[0].duration_sec, 214);
  EXPECT_EQ(items[0].artwork_url, "https://lh3.googleusercontent.com/dQw4w9WgXcQart=w544-h544-l90-rj");

  EXPECT_EQ(items[1].external_id, "fJ9rUzIMcZQ");
  EXPECT_EQ(items[1].artist, "Queen");  // no type word: the first part is the artist
  EXPECT_EQ(items[1].duration_sec, 355);

  EXPECT_EQ(items[2].external_id, "4fndeDfaWCg");
  EXPECT_EQ(items[2].artist, "a-ha");
  EXPECT_EQ(items[2].duration_sec, 3828);
  // The set ends with one entry for each kept row: the repeated song did not add a second.
  EXPECT_EQ(seen.size(), 3u);
}

TEST(ParseYtItem, RadioPanelRowsUseBylineAndLengthText) {
  auto answer = load("music_next_radio.json");
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  parse_yt_item(answer, items, seen);
  std::vector<std::string> ids;
  for (const auto& t : items) ids.push_back(t.external_id);
  // Rows keep the order of the answer, which is the play order of the radio.
  EXPECT_EQ(ids, (std::vector<std::string>{"dQw4w9WgXcQ", "yPYZpwSpKmA", "djV11Xbc914", "Zi_XLOBDo_Y"}));
  EXPECT_EQ(items[1].title, "Together Forever");
  EXPECT_EQ(items[1].artist, "Rick Astley");
  EXPECT_EQ(items[1].duration_sec, 205);  // the byline has a year, not a duration
  EXPECT_EQ(items[3].artwork_url, "https://i.ytimg.com/vi/Zi_XLOBDo_Y/maxresdefault.jpg");
}

TEST(ParseYtItem, SeenSetSpansCallsAndDefaultThumbnail) {
  auto row = json::parse(R"({"contents": [{"playlistPanelVideoRenderer": {
      "title": {"simpleText": "No art"}, "shortBylineText": {"runs": [{"text": "Someone"}]},
      "videoId": "abcdefghijk"}}]})");
  std::vector<ProviderTrack> items;
  // One of the fixture's three songs is marked as seen beforehand, so two are left. The inline row
  // is then parsed twice and added once, which makes three and shows that the calls append rather
  // than replace.
  std::unordered_set<std::string> seen{"dQw4w9WgXcQ"};
  parse_yt_item(load("music_search_songs.json"), items, seen);
  ASSERT_EQ(items.size(), 2u);
  parse_yt_item(row, items, seen);
  parse_yt_item(row, items, seen);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].title, "No art");
  EXPECT_EQ(items[2].artist, "Someone");
  EXPECT_FALSE(items[2].duration_sec.has_value());
  // The row names no thumbnail, so the address is built from the video id.
  EXPECT_EQ(items[2].artwork_url, "https://i.ytimg.com/vi/abcdefghijk/hqdefault.jpg");
}

// The numeric videoId is not converted to text; the row is dropped even though it has a readable
// title column.
TEST(ParseYtItem, RendererWithoutTextVideoIdIsSkipped) {
  auto v = json::parse(R"({"musicResponsiveListItemRenderer": {"videoId": 12,
      "flexColumns": [{"musicResponsiveListItemFlexColumnRenderer": {"text": {"runs": [{"text": "x"}]}}}]}})");
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  parse_yt_item(v, items, seen);
  EXPECT_TRUE(items.empty());
}

TEST(VisitorId, LongestQuotedMatchOfServiceWorkerData) {
  auto data = zevo::test::read_file(zevo::test::fixture("youtube/sw_js_data.txt"));
  EXPECT_EQ(extract_visitor_id(data), "CgtZWGZhS3RvMW9fUSiAgqS7BjIKCgJVUxIEGgAgOQ%3D%3D");
  // "Cgshort" loses on length. The other two are equally long at 12 characters, and the first of
  // them is kept.
  EXPECT_EQ(extract_visitor_id(R"(["Cgshort", "CgAAAAAAAAAA", "CgBBBBBBBBBB"])"), "CgAAAAAAAAAA");
  EXPECT_EQ(extract_visitor_id("no ids here, Cg1234567890 unquoted"), std::nullopt);
  // The literal is split because a hex escape takes in every hex digit after it: written as one
  // string, the digits of "1234567890" would become part of \xfe.
  EXPECT_EQ(extract_visitor_id(std::string("\"Cg\xff\xfe") + "1234567890\""), std::nullopt);
}

TEST(BoundedJson, DeepOrHugeAnswersAreErrors) {
  // 100000 open brackets have to come back as an error value instead of using up the stack in a
  // recursive parse.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  auto r = parse_bounded_json(deep);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "answer nested too deeply");

  // Brackets inside strings do not count.
  std::string quoted = R"({"a": ")" + std::string(5000, '[') + R"(\"["})";
  // The string also holds an escaped quote followed by another bracket, so a scan that took \" for
  // the end of the string would lose its place.
  EXPECT_TRUE(parse_bounded_json(quoted).has_value());

  // The content alone fills the limit; the two brackets and two quotes put the answer 4 bytes over
  // it.
  std::string huge = "[\"" + std::string(kMaxJsonBytes, 'x') + "\"]";
  auto h = parse_bounded_json(huge);
  ASSERT_FALSE(h.has_value());
  EXPECT_EQ(h.error(), "answer too large");

  auto bad = parse_bounded_json(R"({"a": )");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "malformed JSON");
}

TEST(VideoId, Charset) {
  EXPECT_TRUE(is_valid_video_id("dQw4w9WgXcQ"));
  EXPECT_TRUE(is_valid_video_id("-tJYN-eG1zk"));
  EXPECT_FALSE(is_valid_video_id("abc"));
  EXPECT_FALSE(is_valid_video_id("abc def ghij"));
  // watch_url() adds the id to a query string without escaping, so an id carrying "&x=1" has to be
  // refused here.
  EXPECT_FALSE(is_valid_video_id("abcdefghijk&x=1"));
  EXPECT_FALSE(is_valid_video_id("abcdefghijklmnopqrstu"));
}

}  // namespace
}  // namespace zevo::core::youtube
