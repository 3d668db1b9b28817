#include "core/components/provider-youtube/json_doc.h"

#include <gtest/gtest.h>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/tests/youtube_test_server.h"
#include "core/components/provider-youtube/yt_json.h"

namespace zevo::core::youtube {
namespace {

std::unique_ptr<JsonDoc> must_parse(std::string text) {
  auto doc = JsonDoc::parse(std::move(text));
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error());
  return doc ? std::move(*doc) : nullptr;
}

TEST(JsonDoc, ReadsTheSameRowsAsTheGeneralTree) {
  for (const char* name : {"music_search_songs.json", "music_next_radio.json", "music_browse_artist.json",
                           "music_browse_playlist_page1.json", "music_browse_playlist_page2.json",
                           "music_search_artists.json"}) {
    std::string text = testing::fixture_text(name);
    auto general = parse_bounded_json(text);
    ASSERT_TRUE(general.has_value()) << name;
    auto doc = must_parse(text);
    ASSERT_TRUE(doc);
    std::vector<ProviderTrack> a, b;
    std::unordered_set<std::string> seen_a, seen_b;
    parse_yt_item(*general, a, seen_a);
    parse_yt_item(doc->root(), b, seen_b);
    EXPECT_EQ(a, b) << name;
    EXPECT_EQ(seen_a, seen_b) << name;
  }
}

TEST(JsonDoc, StringsNumbersAndLiterals) {
  auto doc = must_parse(R"( {"s": "x\"y\\\u00e9\ud83c\udfb5\n", "lone": "a\ud800b", "n": -1.5e3, "t": true,
                            "f": false, "z": null, "arr": [1, "two", [], {}], "huge": 1e400} )");
  ASSERT_TRUE(doc);
  auto root = doc->root();
  EXPECT_EQ(root.find("s").str(), "x\"y\\\u00e9\U0001F3B5\n");
  EXPECT_EQ(root.find("lone").str(), "a\uFFFDb");
  EXPECT_EQ(root.find("n").number(), -1500);
  EXPECT_EQ(root.find("t").type(), JsonRef::Type::True);
  EXPECT_EQ(root.find("f").type(), JsonRef::Type::False);
  EXPECT_EQ(root.find("z").type(), JsonRef::Type::Null);
  auto arr = root.find("arr");
  ASSERT_EQ(arr.size(), 4u);
  EXPECT_EQ(arr.element(1).str(), "two");
  EXPECT_TRUE(arr.element(2).is_array());
  EXPECT_TRUE(arr.element(3).is_object());
  EXPECT_TRUE(root.find("huge").is_number());
  EXPECT_FALSE(root.find("missing"));
  EXPECT_FALSE(arr.find("s"));  // not an object
}

TEST(JsonDoc, MembersInKeyOrderAndTheLastOfRepeatedKeys) {
  auto doc = must_parse(R"({"b": 1, "a": 2, "b": 3, "aa": 4, "\u0061b": 5})");
  ASSERT_TRUE(doc);
  auto root = doc->root();
  ASSERT_EQ(root.size(), 4u);
  std::vector<std::string_view> keys;
  for (size_t i = 0; i < root.size(); ++i) keys.push_back(root.key_at(i));
  EXPECT_EQ(keys, (std::vector<std::string_view>{"a", "aa", "ab", "b"}));
  EXPECT_EQ(root.find("b").number(), 3);
  EXPECT_EQ(root.find("ab").number(), 5);
}

TEST(JsonDoc, MalformedTextIsAnError) {
  for (const char* text : {"", " ", "{", "[1,]", R"({"a" 1})", "01", "1.", "-", "tru", "\"\x01\"", "[1] x",
                           R"("\x")", R"({"a": 1,})", R"("\u12G4")", R"({1: 2})", "[1 2]", "\"open"}) {
    auto doc = JsonDoc::parse(text);
    ASSERT_FALSE(doc.has_value()) << text;
    EXPECT_EQ(doc.error(), "malformed JSON") << text;
  }
}

TEST(JsonDoc, NestingAndSizeLimits) {
  auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(JsonDoc::parse(nested(kMaxJsonDepth)).has_value());
  auto deeper = JsonDoc::parse(nested(kMaxJsonDepth + 1));
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error(), "answer nested too deeply");
  EXPECT_FALSE(JsonDoc::parse(std::string(200000, '{')).has_value());
  auto huge = JsonDoc::parse("\"" + std::string(kMaxJsonBytes, 'x') + "\"");
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error(), "answer too large");
}

}  // namespace
}  // namespace zevo::core::youtube
