// Reading outside JSON into a tree of the members a reader names, within a
// budget for the tree: what is kept, what is read past, and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/json/bounded_json.h"

namespace zevo::kit {
namespace {

using nlohmann::json;

std::string dense(int values) {
  std::string s = R"({"items":[)";
  for (int i = 0; i < values; ++i) s += i ? ",{\"a\":0}" : "{\"a\":0}";
  return s + "]}";
}

TEST(PrunedJson, KeepsTheNamedMembersOnly) {
  const JsonFields playlist{"", {{"name", {}}, {"tracks", {{"id", {}}, {"title", {}}}}}};
  const JsonFields docs{"", {{"docs", {{"*", {{"value", {}}}}}}}};
  const JsonFields exactOverStar{"", {{"*", {{"a", {}}}}, {"b", {}}}};
  struct Case {
    const char* text;
    const JsonFields* keep;
    const char* expected;
  } cases[] = {
      // Members not named are dropped at any depth; lists are looked through.
      {R"({"name":"N","junk":[1,{"x":2}],"tracks":[{"id":"1","title":"T","meta":[[1]]},{"id":"2"}]})",
       &playlist, R"({"name":"N","tracks":[{"id":"1","title":"T"},{"id":"2"}]})"},
      // A named member whose value is no object is kept as it is.
      {R"({"name":{"deep":[1]},"tracks":"text"})", &playlist,
       R"({"name":{"deep":[1]},"tracks":"text"})"},
      {R"({"tracks":[1,"two",null,[{"id":"3","x":1}]]})", &playlist,
       R"({"tracks":[1,"two",null,[{"id":"3"}]]})"},
      // "*" names every member; a member named for itself wins over it.
      {R"({"docs":{"a":{"value":"v","rev":1},"b":{"value":null,"x":[]},"c":5}})", &docs,
       R"({"docs":{"a":{"value":"v"},"b":{"value":null},"c":5}})"},
      {R"({"x":{"a":1,"z":2},"b":{"a":1,"z":2}})", &exactOverStar,
       R"({"b":{"a":1,"z":2},"x":{"a":1}})"},
      // The last of repeated keys, as the general parser has it.
      {R"({"name":"first","name":"last","junk":1,"junk":{"a":[1]}})", &playlist,
       R"({"name":"last"})"},
      {R"([{"name":"a","x":1},{"y":2}])", &playlist, R"([{"name":"a"},{}])"},
  };
  for (const Case& c : cases) {
    JsonReadLimits limits;
    limits.keep = c.keep;
    auto got = parse_bounded_json(c.text, limits);
    ASSERT_TRUE(got) << c.text << ": " << got.error();
    EXPECT_EQ(*got, json::parse(c.expected)) << c.text;
  }
}

TEST(PrunedJson, WithoutFieldsItReadsWhatTheGeneralParserReads) {
  for (const char* text :
       {R"({"a":[1,2.5,-3,18446744073709551615,true,false,null],"b":{"c":"ё\u0041\n"}})",
        R"("text")", "12", "[]", "{}", R"({"k":1,"k":2})", R"([[[[{"a":[{}]}]]]])"}) {
    auto got = parse_bounded_json(text, JsonReadLimits{});
    ASSERT_TRUE(got) << text;
    EXPECT_EQ(*got, json::parse(text)) << text;
    EXPECT_EQ(got->dump(), json::parse(text).dump()) << text;
  }
}

TEST(PrunedJson, RefusesWhatPassesALimit) {
  const JsonFields onlyName{"", {{"name", {}}}};
  const std::string deepInJunk =
      R"({"name":"n","junk":)" + std::string(200, '[') + std::string(200, ']') + "}";
  struct Case {
    std::string text;
    JsonReadLimits limits;
    const char* error;  // nullptr: read
  } cases[] = {
      {dense(20000), {.max_tree_bytes = 1u << 20}, "answer too large"},
      {dense(20000), {.max_tree_bytes = 8u << 20}, nullptr},
      // What is read past costs nothing.
      {dense(20000), {.max_tree_bytes = 1u << 20, .keep = &onlyName}, nullptr},
      {R"({"name":")" + std::string(4u << 20, 'x') + R"("})",
       {.max_tree_bytes = 1u << 20},
       "answer too large"},
      {dense(10), {.max_bytes = 20}, "answer too large"},
      // Nesting counts in members read past too, as in parse_bounded_json.
      {deepInJunk, {.keep = &onlyName}, "answer nested too deeply"},
      {std::string(128, '[') + std::string(128, ']'), {}, nullptr},
      {std::string(129, '[') + std::string(129, ']'), {}, "answer nested too deeply"},
      {R"({"name":"n",})", {.keep = &onlyName}, "malformed JSON"},
      {R"({"name":"n"} x)", {}, "malformed JSON"},
      {"", {}, "malformed JSON"},
  };
  for (const Case& c : cases) {
    auto got = parse_bounded_json(c.text, c.limits);
    if (c.error) {
      ASSERT_FALSE(got) << c.text.substr(0, 60);
      EXPECT_EQ(got.error(), c.error) << c.text.substr(0, 60);
    } else {
      EXPECT_TRUE(got) << c.text.substr(0, 60) << ": " << got.error();
    }
  }
}

}  // namespace
}  // namespace zevo::kit
