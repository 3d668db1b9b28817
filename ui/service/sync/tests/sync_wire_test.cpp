// A document goes up as {"value", "base_rev"} in that order, the order the
// service reads it, on the first push and on the retry after a conflict.
#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

TEST_F(SyncTest, ADocumentPushKeepsValueBeforeBaseRev) {
  restoreAs("tok-7", 7);
  importDoc("history", "mine");
  data_.queue("PUT", "/api/sync/history",
              {zevo::test::Reply::json(
                  Json{{"error", "conflict"}, {"value", "theirs"}, {"rev", 5}}.dump(), 409)});
  pass();
  const auto puts = fake_.requests_to("PUT", "/api/sync/history");
  ASSERT_GE(puts.size(), 2u);
  EXPECT_EQ(puts[0].body, R"({"value":"mine","base_rev":0})");
  // The retry after the conflict: the merge on the service's revision.
  const std::string merged = exportDoc("history");
  EXPECT_EQ(puts[1].body, R"({"value":)" + Json(merged).dump() + R"(,"base_rev":5})");
  for (const auto& put : puts) {
    SCOPED_TRACE(put.body);
    EXPECT_EQ(put.body.rfind(R"({"value":)", 0), 0u);
    EXPECT_NE(put.body.find(R"(,"base_rev":)"), std::string::npos);
  }
}

}  // namespace
}  // namespace zevo::ui::testing
