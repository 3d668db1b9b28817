// The statistics document and the JSON preference readers, on an
// in-memory settings store.
#include <gtest/gtest.h>

#include "toolkit/async/task.h"
#include "ui/base/settings_store.h"
#include "ui/service/sync/sync_service.h"

namespace zevo::ui {
namespace {

// Each test fills the values map of a MemorySettings directly, runs one of the service's functions
// to its end with kit::block_on and reads the returned text or the map again. listOf numbers its
// entries from 0 to n - 1, so the number in a kept entry tells which end of a list was cut.
std::string listOf(int n, const char* field) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) list.push_back({{field, i}});
  return list.dump();
}

TEST(StatsDocument, KeepsTheLastLogAndTheFirstHistoryEntries) {
  MemorySettings s;
  s.values["listen_log_v1"] = listOf(1500, "t");
  s.values["listen_history_v1"] = listOf(400, "h");
  s.values["listen_buckets_v1"] = R"({"mon":{"8":0}})";  // nothing counted
  s.values["year_stats_v1"] = R"({"2026":{"plays":3}})";
  const Json doc = Json::parse(kit::block_on(buildStatsDoc(s)));
  EXPECT_EQ(doc["v"], 1);
  // Of 1500 log entries the last 1200 stay, so the first one kept is 1500 - 1200 = 300. The
  // history is cut at its other end: 400 entries become 0 to 299.
  ASSERT_EQ(doc["log"].size(), 1200u);
  EXPECT_EQ(doc["log"][0]["t"], 300);
  ASSERT_EQ(doc["hist"].size(), 300u);
  EXPECT_EQ(doc["hist"][299]["h"], 299);
  EXPECT_FALSE(doc.contains("buckets"));
  EXPECT_EQ(doc["year"]["2026"]["plays"], 3);
}

TEST(StatsDocument, NothingRecordedIsTheEmptyText) {
  MemorySettings s;
  s.values["listen_log_v1"] = "not json";
  s.values["listen_history_v1"] = R"([1, "x"])";  // no object items
  // An unreadable log and a history without objects both count as empty, and with no section left
  // the result is "" rather than an object holding just "v".
  EXPECT_EQ(kit::block_on(buildStatsDoc(s)), "");
}

TEST(StatsDocument, ApplyingWritesOnlyWhatItCarries) {
  MemorySettings s;
  s.values["year_stats_v1"] = R"({"2025":{"plays":9}})";
  kit::block_on(applyStatsDoc(s, R"({"v":1,"log":[{"t":1}],"buckets":{"mon":{"8":2}}})"));
  EXPECT_EQ(s.values["listen_log_v1"], R"([{"t":1}])");
  EXPECT_EQ(s.values["listen_buckets_v1"], R"({"mon":{"8":2}})");
  EXPECT_EQ(s.values["year_stats_v1"], R"({"2025":{"plays":9}})");  // untouched
  EXPECT_FALSE(s.values.contains("listen_history_v1"));
  // An array in place of the object, and a log that is not a list, are both passed over without an
  // exception; the log written before stays.
  kit::block_on(applyStatsDoc(s, "[1,2]"));
  kit::block_on(applyStatsDoc(s, R"({"log":"oops"})"));
  EXPECT_EQ(s.values["listen_log_v1"], R"([{"t":1}])");
}

TEST(StatsDocument, TheFallbackMergeLosesNoEntryOrCount) {
  const std::string a = R"({"v":1,"log":[{"t":1},{"t":2}],"year":{"2026":{"plays":5,"secs":10}}})";
  const std::string b = R"({"v":1,"log":[{"t":2},{"t":3}],"year":{"2026":{"plays":7}}})";
  // The entry t = 2 is on both sides and comes out once. Plays of 5 and 7 give 7, not the sum 12,
  // and "secs", which b lacks, is kept from a.
  const Json m = Json::parse(mergeListeningStatsFallback(a, b));
  EXPECT_EQ(m["log"], Json::parse(R"([{"t":1},{"t":2},{"t":3}])"));
  EXPECT_EQ(m["year"]["2026"]["plays"], 7);
  EXPECT_EQ(m["year"]["2026"]["secs"], 10);
}

TEST(JsonPrefs, ReadersGiveEmptyValuesForAnythingElse) {
  MemorySettings s;
  s.values["a"] = R"([{"x":1}, 2, "y", {"z":2}])";
  s.values["m"] = R"({"k":1})";
  s.values["bad"] = "{";
  s.failing.insert("broken");
  // The items 2 and "y" are dropped, which leaves the two objects.
  EXPECT_EQ(kit::block_on(readJsonListPref(s, "a")).size(), 2u);
  EXPECT_TRUE(kit::block_on(readJsonListPref(s, "m")).empty());
  EXPECT_TRUE(kit::block_on(readJsonListPref(s, "broken")).empty());
  EXPECT_EQ(kit::block_on(readJsonMapPref(s, "m"))["k"], 1);
  EXPECT_EQ(kit::block_on(readJsonMapPref(s, "bad")), Json::object());
  EXPECT_EQ(kit::block_on(readJsonMapPref(s, "missing")), Json::object());
  EXPECT_EQ(parseJsonObjectOrEmpty("  "), Json::object());
  EXPECT_EQ(parseJsonObjectOrEmpty("[1]"), Json::object());
}

TEST(TileCovers, OnlyAddressesTravel) {
  for (const char* yes : {"https://a/b.jpg", "http://a", "/avatars/1.png"})
    EXPECT_TRUE(isTileCoverUrl(yes));
  // "/home/x.jpg" begins with a slash just as "/avatars/1.png" does, so a leading slash alone does
  // not make an address.
  for (const char* no : {"", "file:///home/x.jpg", "/home/x.jpg", "avatars/1"})
    EXPECT_FALSE(isTileCoverUrl(no));
}

}  // namespace
}  // namespace zevo::ui
