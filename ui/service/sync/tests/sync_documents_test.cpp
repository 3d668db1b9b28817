// Document exchanges of a pass against the real core's export, merge and
// import and the fake service's store: core, preference, statistics and
// downloads documents, the follows reconciliation and the realtime
// "follows_changed".
#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;
using zevo::test::FakeService;
using zevo::test::pump_until;
using Follow = zevo::test::FakeUserData::Follow;

// The tests sign in as account 7, set this side with importDoc or setKey and the service's side
// with data_.set_doc or set_follows, then run a pass and compare both sides and the stored sync_
// keys. An answer given to data_.queue replaces the store's own for one matching request, so a
// queued refusal leaves the store as it was and the next request reaches it. conflict builds the
// body of such a refusal: the service's value and its revision.
Json conflict(const std::string& value, long long rev) {
  return Json{{"error", "conflict"}, {"value", value}, {"rev", rev}};
}

TEST_F(SyncTest, CoreDocumentPushPullAndMerge) {
  restoreAs("tok-7", 7);
  // The key "nope" goes through the same export, merge and import as the other core documents. Its
  // text is one source:id entry a line.
  importDoc("nope", "youtube:a");
  pass();
  ASSERT_TRUE(data_.doc(7, "nope"));
  EXPECT_EQ(data_.doc(7, "nope")->value, "youtube:a");
  EXPECT_EQ(key("sync_base_nope"), "youtube:a");
  EXPECT_EQ(key("sync_rev_nope"), "1");
  // In step: nothing is sent again.
  fake_.clear_log();
  pass();
  EXPECT_EQ(data_.puts("nope"), 1);
  // The service moved on, the device did not: imported, base = re-export.
  data_.set_doc(7, "nope", "youtube:a\nyoutube:b");
  pass();
  EXPECT_EQ(exportDoc("nope"), "youtube:a\nyoutube:b");
  EXPECT_EQ(key("sync_rev_nope"), "2");
  // Taking the service's copy must not send it back: the count is still the one from the first
  // push.
  EXPECT_EQ(data_.puts("nope"), 1);
  // Both changed: merged (local first), imported and pushed on the service's rev.
  importDoc("nope", "youtube:a\nyoutube:b\nyoutube:local");
  data_.set_doc(7, "nope", "youtube:a\nyoutube:b\nyoutube:remote");
  pass();
  const std::string merged = exportDoc("nope");
  EXPECT_NE(merged.find("youtube:local"), std::string::npos);
  EXPECT_NE(merged.find("youtube:remote"), std::string::npos);
  EXPECT_EQ(data_.doc(7, "nope")->value, merged);
  // The revision counts each write to the store: the first push is 1, the two set_doc calls are 2
  // and 3, and the push of the merged text is 4.
  EXPECT_EQ(data_.doc(7, "nope")->rev, 4);
  EXPECT_EQ(key("sync_rev_nope"), "4");
}

TEST_F(SyncTest, AConflictMergesTheServiceValueAndPushesAgain) {
  restoreAs("tok-7", 7);
  importDoc("history", "mine");
  // Just the first PUT is refused. "theirs" exists nowhere but in this answer, so finding it in
  // the export shows that the merge took the value from the 409 body.
  data_.queue("PUT", "/api/sync/history",
              {zevo::test::Reply::json(conflict("theirs", 5).dump(), 409)});
  pass();
  const std::string local = exportDoc("history");
  EXPECT_NE(local.find("mine"), std::string::npos);
  EXPECT_NE(local.find("theirs"), std::string::npos);
  EXPECT_EQ(data_.doc(7, "history")->value, local);
  EXPECT_EQ(key("sync_dirty_v1"), "0");
}

// A search made while the pass's push is on its way, and the push refused:
// the retry merges the service's value with the core as it is now, so the
// new query stays here and goes out with the retry.
TEST_F(SyncTest, AChangeMadeWhileAPushWasRefusedSurvivesTheRetry) {
  restoreAs("tok-7", 7);
  importDoc("history", "mine");
  // The delay holds the refusal back for 300 ms, which leaves time to change the history while the
  // pass waits.
  data_.queue("PUT", "/api/sync/history",
              {zevo::test::Reply::json(conflict("theirs", 5).dump(), 409).with_delay(300ms)});
  auto passing = kit::start(sync_->syncNow());
  // The import below has to come after the PUT has arrived. Made earlier, "new" could already be
  // in the first push and the test would not reach the retry's merge.
  ASSERT_TRUE(pump_until([&] { return !fake_.requests_to("PUT", "/api/sync/history").empty(); }));
  importDoc("history", "mine\nnew");
  ASSERT_TRUE(pump_until([&] { return passing.ready(); }));
  const std::string local = exportDoc("history");
  for (const char* q : {"mine", "new", "theirs"})
    EXPECT_NE(local.find(q), std::string::npos) << q << " missing from " << local;
  ASSERT_TRUE(data_.doc(7, "history"));
  EXPECT_EQ(data_.doc(7, "history")->value, local);
}

TEST_F(SyncTest, ThreeConflictsLeaveTheDocumentOutOfStep) {
  restoreAs("tok-7", 7);
  importDoc("history", "mine");
  // An hour is far longer than the test, so the scheduled pass does not start by itself and use up
  // the queued answers.
  sync_->scheduleSync(1h);
  auto c = zevo::test::Reply::json(conflict("theirs", 5).dump(), 409);
  // Three refusals are queued for one pass. A fourth PUT would reach the store and create the
  // document, so its absence below shows that the pass gives up after the third.
  data_.queue("PUT", "/api/sync/history", {c, c, c});
  pass();
  EXPECT_FALSE(data_.doc(7, "history"));
  EXPECT_EQ(key("sync_dirty_v1"), "1");
  // The pass still runs to its end and notes its time; what tells that the history is out of step
  // is the dirty flag.
  EXPECT_NE(key("sync_last"), "");
}

TEST_F(SyncTest, FavouritesTravelInTheCoresForm) {
  restoreAs("tok-7", 7);
  addFavourite("one");
  pass();
  const auto doc = data_.doc(7, "favorites");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value, exportDoc("favorites"));
  run(sync_->resetLocalUserData());
  // The owner is written back after the reset so that the next pass runs for account 7 with an
  // empty library. That emptiness must not be taken for a removal by the user: the pass has to
  // fetch the favourites, not clear them on the service.
  setKey("sync_owner_account_id_v1", "7");
  EXPECT_EQ(exportDoc("favorites"), "");
  pass();
  EXPECT_EQ(exportDoc("favorites"), doc->value);
  EXPECT_TRUE(run(native::isFavorite("youtube", "one")));
}

TEST_F(SyncTest, PreferenceDocuments) {
  restoreAs("tok-7", 7);
  // An empty local value is never sent; the base follows the service.
  data_.set_doc(7, "profile_privacy", R"({"hide":true})");
  pass();
  EXPECT_EQ(key("profile_privacy_v1"), R"({"hide":true})");
  EXPECT_EQ(data_.puts("profile_privacy"), 0);
  // A local edit replaces the service's value.
  setKey("profile_showcase_v1", R"(["youtube:x"])");
  pass();
  EXPECT_EQ(data_.doc(7, "profile_showcase")->value, R"(["youtube:x"])");
  // A conflict pushes the same value again on the service's revision.
  setKey("profile_showcase_v1", R"(["youtube:y"])");
  // Preferences are not merged as the core documents are: the "other" in the refusal is dropped,
  // and the local "youtube:y" goes out again and stays here.
  data_.queue("PUT", "/api/sync/profile_showcase",
              {zevo::test::Reply::json(conflict(R"(["other"])", 1).dump(), 409)});
  pass();
  EXPECT_EQ(data_.doc(7, "profile_showcase")->value, R"(["youtube:y"])");
  EXPECT_EQ(key("profile_showcase_v1"), R"(["youtube:y"])");
}

TEST_F(SyncTest, StatisticsDocument) {
  restoreAs("tok-7", 7);
  pass();
  EXPECT_EQ(data_.puts("settings"), 0);  // nothing recorded: no request
  setKey("listen_log_v1", R"([{"t":1}])");
  pass();
  EXPECT_EQ(Json::parse(data_.doc(7, "settings")->value)["log"], Json::parse(R"([{"t":1}])"));
  // Both sides changed: merged and applied, nothing counted is lost.
  setKey("listen_log_v1", R"([{"t":1},{"t":2}])");
  data_.set_doc(7, "settings", R"({"v":1,"log":[{"t":1},{"t":3}],"year":{"2026":{"plays":4}}})");
  pass();
  const Json log = Json::parse(key("listen_log_v1"));
  // Local entries 1 and 2 and the service's 1 and 3 make three, as the shared t = 1 counts once.
  // The year comes from the service alone and is written to its own key here.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(Json::parse(key("year_stats_v1"))["2026"]["plays"], 4);
  EXPECT_EQ(Json::parse(data_.doc(7, "settings")->value)["log"].size(), 3u);
}

TEST_F(SyncTest, DownloadsDocumentIsPushedOncePerChange) {
  restoreAs("tok-7", 7);
  int revision = 0;
  // The lambda holds revision by reference, so the ++revision further down is what the next pass
  // reads.
  sync_->hooks.downloadsRevision = [&] { return revision; };
  data_.set_doc(7, "downloads_dev0000001", "stale");
  pass();
  // The service's "stale" is neither merged nor imported: this document describes the device's own
  // downloads, so the local index replaces it.
  EXPECT_EQ(data_.doc(7, "downloads_dev0000001")->value, run(native::downloadsIndex()));
  EXPECT_EQ(data_.puts("downloads_dev0000001"), 1);
  pass();
  EXPECT_EQ(data_.puts("downloads_dev0000001"), 1);
  data_.set_doc(7, "downloads_dev0000001", "changed elsewhere");
  ++revision;
  pass();
  EXPECT_EQ(data_.puts("downloads_dev0000001"), 2);
}

TEST_F(SyncTest, ANewDeviceIdHasTenBase36Characters) {
  restoreAs("tok-7", 7);
  // With an empty id stored, the pass has to make one up and store it.
  setKey("sync_device_id", "");
  data_.set_doc(7, "downloads_somebody_else", "x");
  pass();
  const std::string id = key("sync_device_id");
  ASSERT_EQ(id.size(), 10u);
  for (char c : id) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << id;
}

TEST_F(SyncTest, FollowsAddedHereArePostedAtMostFiftyAPass) {
  restoreAs("tok-7", 7);
  std::vector<FollowedArtist> mine;
  for (int i = 0; i < 60; ++i)
    mine.push_back({"youtube", "Artist " + std::to_string(i), std::nullopt});
  importDoc("followed", encodeFollowedArtists(mine));
  pass();
  // pass() can return before the posts have all arrived, so the test waits for the service to hold
  // 50 of the 60.
  ASSERT_TRUE(pump_until([&] { return data_.follows(7).size() == 50; }));
  // The condition is never true, so this just keeps the loop turning for a while, and a 51st post
  // would have time to show up.
  pump_until([] { return false; }, 100);
  EXPECT_EQ(data_.follows(7).size(), 50u);
}

TEST_F(SyncTest, FollowsReconcileBothWays) {
  restoreAs("tok-7", 7);
  importDoc("followed", encodeFollowedArtists({{"youtube", "Kept", std::nullopt},
                                               {"youtube", "Dropped", std::nullopt}}));
  // The first pass brings both sides into step on two artists. Without that common state,
  // "Dropped" missing here later could not be told from an artist newly followed on the service.
  data_.set_follows(7, {{"youtube", "Kept", ""}, {"youtube", "Dropped", ""}});
  pass();
  // Removed here: deleted on the service and not brought back.
  importDoc("followed", encodeFollowedArtists({{"youtube", "Kept", std::nullopt}}));
  // The service's list now differs in three ways: "Kept" has gained a picture, "Dropped" is still
  // there and "New There" was added. One pass has to take the first and the last and delete the
  // middle one.
  data_.set_follows(7, {{"youtube", "Kept", "https://a/k.jpg"},
                        {"youtube", "Dropped", ""},
                        {"soundcloud", "New There", ""}});
  sync_->markFollowsChangedLocally();
  pass();
  ASSERT_TRUE(pump_until([&] { return data_.follows(7).size() == 2; }));
  const auto local = decodeFollowedArtists(exportDoc("followed"));
  ASSERT_EQ(local.size(), 2u);
  EXPECT_EQ(local[0].avatar, "https://a/k.jpg");
  EXPECT_EQ(local[1].name, "New There");
}

TEST_F(SyncTest, AFollowsFailureLeavesThePassDirty) {
  restoreAs("tok-7", 7);
  sync_->scheduleSync(1h);
  // One failed read of the follows is enough to keep the flag at 1. The queued answer is then used
  // up, so the second pass gets the real list and clears it.
  data_.queue("GET", "/api/follows", {FakeService::status(503)});
  pass();
  EXPECT_EQ(key("sync_dirty_v1"), "1");
  pass();
  EXPECT_EQ(key("sync_dirty_v1"), "0");
}

TEST_F(SyncTest, FollowsChangedMessageTakesTheServiceList) {
  restoreAs("tok-7", 7);
  importDoc("followed", encodeFollowedArtists({{"youtube", "A", std::nullopt}}));
  data_.set_follows(7, {{"youtube", "A", ""}});
  // The result tells whether the local list changed: here the service's list equals it, so false;
  // with "B" added it is true.
  EXPECT_FALSE(run(sync_->applyFollowsChanged(Json{{"action", "add"}, {"name", "A"}})));
  data_.set_follows(7, {{"youtube", "A", ""}, {"soundcloud", "B", ""}});
  EXPECT_TRUE(run(sync_->applyFollowsChanged(Json{{"action", "add"}, {"name", "B"}})));
  EXPECT_EQ(decodeFollowedArtists(exportDoc("followed")).size(), 2u);
  // The list is read fresh: a cached answer never stands for it.
  for (auto& r : fake_.requests_to("GET", "/api/follows"))
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
}

TEST_F(SyncTest, FollowsChangedFallsBackToTheDeltaWhenTheServiceIsUnreachable) {
  restoreAs("tok-7", 7);
  importDoc("followed", encodeFollowedArtists({{"soundcloud", "Band", std::nullopt},
                                               {"youtube", " band ", std::nullopt},
                                               {"youtube", "Other", std::nullopt}}));
  // Two failures are queued for one message, so a second try for the list fails too and the
  // message's own name and action are all there is to apply.
  data_.queue("GET", "/api/follows", {FakeService::status(500), FakeService::status(500)});
  EXPECT_TRUE(run(sync_->applyFollowsChanged(
      Json{{"action", "remove"}, {"name", "BAND"}, {"source", "soundcloud"}})));
  // "BAND" removes both "Band" and " band ": case and outer spaces do not count, and the source in
  // the message does not spare the youtube entry.
  const auto left = decodeFollowedArtists(exportDoc("followed"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "Other");
  data_.queue("GET", "/api/follows", {FakeService::status(500), FakeService::status(500)});
  EXPECT_TRUE(run(sync_->applyFollowsChanged(Json{{"action", "add"}, {"name", "New"}})));
  // The message named no source; the new artist is added at the end under "soundcloud".
  EXPECT_EQ(decodeFollowedArtists(exportDoc("followed")).back().source, "soundcloud");
}

TEST_F(SyncTest, FollowsChangedForAnEndedSessionWritesNothing) {
  restoreAs("tok-7", 7);
  importDoc("followed", "");
  data_.set_follows(7, {{"youtube", "Late", ""}});
  data_.slow_down(200ms);
  auto running = kit::start(sync_->applyFollowsChanged(Json{{"action", "add"}, {"name", "Late"}}));
  // The reset must fall between the request and its answer, which slow_down holds back for 200 ms.
  // The answer then belongs to a session that has ended, and "Late" must not be written into the
  // emptied list.
  ASSERT_TRUE(pump_until([&] { return !fake_.requests_to("GET", "/api/follows").empty(); }));
  run(sync_->resetLocalUserData());
  ASSERT_TRUE(pump_until([&] { return running.ready(); }, 10000));
  EXPECT_EQ(exportDoc("followed"), "");
}

}  // namespace
}  // namespace zevo::ui::testing
