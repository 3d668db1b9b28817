/*
 * Checks that the lookup gives back text only for an object with a string under the key; a number,
 * a null, a missing key, an array or a bare string all give empty text.
 */
#include "core/components/tracks/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zevo::core {
namespace {

TEST(JsonTextOrEmpty, Table) {
  const auto doc = nlohmann::json::parse(R"({"title":"Song","n":5,"nil":null,"obj":{"title":"inner"}})");
  EXPECT_EQ(json_text_or_empty(doc, "title"), "Song");
  EXPECT_EQ(json_text_or_empty(doc, "n"), "");
  EXPECT_EQ(json_text_or_empty(doc, "nil"), "");
  EXPECT_EQ(json_text_or_empty(doc, "missing"), "");
  EXPECT_EQ(json_text_or_empty(doc["obj"], "title"), "inner");
  EXPECT_EQ(json_text_or_empty(nlohmann::json::array({"title"}), "title"), "");
  EXPECT_EQ(json_text_or_empty(nlohmann::json("title"), "title"), "");
}

}  // namespace
}  // namespace zevo::core
