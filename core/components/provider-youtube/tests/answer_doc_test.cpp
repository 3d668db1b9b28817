#include "core/components/provider-youtube/answer_doc.h"

#include <gtest/gtest.h>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/tests/youtube_test_server.h"
#include "core/components/provider-youtube/yt_json.h"

namespace zevo::core::youtube {
namespace {

std::unique_ptr<AnswerDoc> must_parse(const std::string& text) {
  auto doc = AnswerDoc::parse(text);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error());
  return doc ? std::move(*doc) : nullptr;
}

TEST(AnswerDoc, ReadsTheSameAsTheGeneralTree) {
  size_t rows = 0;
  for (const char* name : {"music_search_songs.json", "music_next_radio.json",
                           "music_browse_artist.json", "music_browse_playlist_page1.json",
                           "music_browse_playlist_page2.json", "music_search_artists.json"}) {
    std::string text = testing::fixture_text(name);
    auto general = parse_bounded_json(text);
    ASSERT_TRUE(general.has_value()) << name;
    auto doc = must_parse(text);
    ASSERT_TRUE(doc);
    std::vector<ProviderTrack> a, b;
    std::unordered_set<std::string> seen_a, seen_b;
    parse_yt_item(*general, a, seen_a);
    parse_yt_item(doc->root(), b, seen_b);
    rows += b.size();
    EXPECT_EQ(a, b) << name;
    EXPECT_EQ(seen_a, seen_b) << name;
    for (const char* key : {"continuationCommand", "musicShelfRenderer", "header", "title"}) {
      const nlohmann::json* want = find_json_key(*general, key);
      AnswerValue got = find_json_key(doc->root(), key);
      ASSERT_EQ(want != nullptr, static_cast<bool>(got)) << name << " " << key;
      if (!want) continue;
      EXPECT_EQ(yt_text(*want), yt_text(got)) << name << " " << key;
      EXPECT_EQ(last_thumbnail_url(*want), last_thumbnail_url(got)) << name << " " << key;
    }
  }
  EXPECT_GT(rows, 10u);
}

TEST(AnswerDoc, StringsNumbersAndLiterals) {
  auto doc = must_parse(R"( {"s": "x\"y\\\u00e9\ud83c\udfb5\n", "n": -1.5e3, "i": 7, "t": true,
                            "f": false, "z": null, "arr": [1, "two", [], {}]} )");
  ASSERT_TRUE(doc);
  auto root = doc->root();
  EXPECT_EQ(root.find("s").text(), "x\"y\\\u00e9\U0001F3B5\n");
  EXPECT_FALSE(root.find("n").text());
  EXPECT_FALSE(root.find("t").is_structured());
  EXPECT_TRUE(root.find("z"));  // present, though null
  auto arr = root.find("arr");
  ASSERT_EQ(arr.size(), 4u);
  EXPECT_EQ(arr.element(1).text(), "two");
  EXPECT_TRUE(arr.element(2).is_array());
  EXPECT_TRUE(arr.element(3).is_object());
  EXPECT_FALSE(arr.element(4));
  EXPECT_FALSE(root.find("missing"));
  EXPECT_FALSE(arr.find("s"));  // not an object
  EXPECT_EQ(root.size(), 0u);   // size counts array elements only
  EXPECT_FALSE(AnswerValue().is_object());
}

TEST(AnswerDoc, MembersInKeyOrderAndTheLastOfRepeatedKeys) {
  // A small object, and one past the insertion sort's size; both repeat keys.
  std::string wide = "{";
  for (int i = 29; i >= 0; --i)
    wide += "\"k" + std::to_string(i % 26 + 10) + "\": \"v" + std::to_string(i) + "\", ";
  wide += R"("k10": "last"})";
  const std::string texts[] = {R"({"b": "1", "a": "2", "b": "3", "aa": "4", "\u0061b": "5"})",
                               wide};
  for (const auto& text : texts) {
    auto doc = must_parse(text);
    ASSERT_TRUE(doc);
    auto general = nlohmann::json::parse(text);
    std::vector<std::pair<std::string, std::string>> want, got;
    for (const auto& [key, value] : general.items())
      want.emplace_back(key, value.get<std::string>());
    doc->root().each_member([&](std::string_view key, AnswerValue v) {
      got.emplace_back(key, v.text().value_or("(not text)"));
      EXPECT_EQ(doc->root().find(key).text(), v.text()) << key;
      return false;
    });
    EXPECT_EQ(got, want) << text;
  }
}

TEST(AnswerDoc, KeyOrderHoldsAcrossNestedWalks) {
  // Walking a member's value while its parent's list is open must not
  // disturb the parent's list.
  auto doc = must_parse(R"({"z": {"y": 1, "x": {"w": 1, "v": 2}}, "a": {"c": 1, "b": 2}})");
  ASSERT_TRUE(doc);
  std::vector<std::string_view> order;
  auto walk = [&](auto&& self, AnswerValue v) -> void {
    v.each_member([&](std::string_view key, AnswerValue member) {
      order.push_back(key);
      self(self, member);
      return false;
    });
  };
  walk(walk, doc->root());
  EXPECT_EQ(order, (std::vector<std::string_view>{"a", "b", "c", "z", "x", "v", "w", "y"}));
}

TEST(AnswerDoc, MalformedTextIsAnError) {
  const std::string cases[] = {"",
                               " ",
                               "{",
                               "[1,]",
                               R"({"a" 1})",
                               "01",
                               "1.",
                               "-",
                               "tru",
                               "\"\x01\"",
                               "[1] x",
                               R"("\x")",
                               R"({"a": 1,})",
                               R"("\u12G4")",
                               R"({1: 2})",
                               "[1 2]",
                               "\"open",
                               "\"\xff\"",
                               R"("a\ud800b")",
                               R"("a\udc00b")",
                               "[1e400]",
                               std::string("[\"a\0b\"]", 7)};
  for (const auto& text : cases) {
    auto doc = AnswerDoc::parse(text);
    ASSERT_FALSE(doc.has_value()) << text;
    EXPECT_EQ(doc.error(), "malformed JSON") << text;
  }
}

TEST(AnswerDoc, NestingAndSizeLimits) {
  auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(AnswerDoc::parse(nested(kMaxJsonDepth)).has_value());
  for (int depth : {kMaxJsonDepth + 1, 100000}) {
    auto deeper = AnswerDoc::parse(nested(depth));
    ASSERT_FALSE(deeper.has_value()) << depth;
    EXPECT_EQ(deeper.error(), "answer nested too deeply") << depth;
  }
  EXPECT_FALSE(AnswerDoc::parse(std::string(200000, '{')).has_value());
  std::string at_cap = "\"" + std::string(kMaxJsonBytes - 2, 'x') + "\"";
  EXPECT_TRUE(AnswerDoc::parse(at_cap).has_value());
  auto huge = AnswerDoc::parse("\"" + std::string(kMaxJsonBytes, 'x') + "\"");
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error(), "answer too large");
}

}  // namespace
}  // namespace zevo::core::youtube
