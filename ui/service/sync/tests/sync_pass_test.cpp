// The pass and its scheduling against the real core and the fake service:
// debounce, the one re-run, the dirty flag, suppression, the owner of the
// local data and a session that ends mid-pass.
#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;
using zevo::test::pump_until;

// Each request restarts the delay, so a burst ends in one pass, timed from its last request. The
// virtual clock lets the test stand 1 ms before that moment.
TEST_F(SyncTest, ThreeRequestsWithinTheDelayGiveOnePassAfterTheLast) {
  restoreAs("tok-7", 7);
  kit::VirtualClock clock;
  kit::ClockOverride use(clock);
  for (int i = 0; i < 3; ++i) {
    sync_->scheduleSync();
    clock.advance(100ms);
  }
  // The requests fall at 0, 100 and 200 ms and the loop leaves the clock at 300. This step reaches
  // 499 ms, still no pass; the next 1 ms reaches 500, which is 300 ms after the last request.
  clock.advance(199ms);
  EXPECT_EQ(sync_->passesStarted(), 0);
  clock.advance(1ms);
  ASSERT_TRUE(
      pump_until([&] { return sync_->passesStarted() == 1 && !sync_->passRunning(); }, 10000));
  // The condition never holds, so the loop simply runs for the whole limit and a surplus pass
  // would get its chance to start.
  pump_until([] { return false; }, 50);
  EXPECT_EQ(sync_->passesStarted(), 1);
  EXPECT_EQ(key("sync_dirty_v1"), "0");
}

TEST_F(SyncTest, SignedOutRequestsDoNothingNotEvenTheFlag) {
  setKey("sync_dirty_v1", "");
  // With no delay, an accepted request would show up at once as a flag, a timer or a pass.
  sync_->scheduleSync(0ms);
  settle();
  EXPECT_EQ(key("sync_dirty_v1"), "");
  EXPECT_FALSE(sync_->timerPending());
  EXPECT_EQ(sync_->passesStarted(), 0);
}

TEST_F(SyncTest, ARequestDuringAPassGivesExactlyOneMorePass) {
  restoreAs("tok-7", 7);
  // Slow replies keep the first pass open long enough for both requests below to arrive while it
  // runs.
  data_.slow_down(150ms);
  auto running = kit::start(sync_->syncNow());
  ASSERT_TRUE(pump_until([&] { return sync_->passRunning(); }));
  sync_->scheduleSync();
  // The two requests differ in delay, yet both fold into the single re-run: passesStarted() ends
  // at 2, not 3.
  sync_->scheduleSync(0ms);
  EXPECT_TRUE(sync_->rerunRequested());
  ASSERT_TRUE(pump_until([&] { return running.ready(); }, 10000));
  // The running pass saw a dirty request: the flag stays until the re-run.
  EXPECT_EQ(key("sync_dirty_v1"), "1");
  ASSERT_TRUE(
      pump_until([&] { return sync_->passesStarted() == 2 && !sync_->passRunning(); }, 10000));
  pump_until([] { return false; }, 100);
  EXPECT_EQ(sync_->passesStarted(), 2);
  EXPECT_EQ(key("sync_dirty_v1"), "0");
}

TEST_F(SyncTest, AFailingPassKeepsTheDirtyFlagAndReachesTheCaller) {
  restoreAs("tok-7", 7);
  // An hour's delay keeps the timer out of this test, so both passes are the ones started by
  // pass().
  sync_->scheduleSync(1h);  // marks dirty, no pass yet
  // One queued reply fails the first pass only; the second gets the fake service's normal answer
  // and clears the flag.
  data_.queue("GET", "/api/sync", {zevo::test::FakeService::status(500)});
  EXPECT_THROW(pass(), ApiException);
  EXPECT_FALSE(sync_->passRunning());
  EXPECT_EQ(key("sync_dirty_v1"), "1");
  EXPECT_EQ(key("sync_last"), "");
  pass();
  EXPECT_EQ(key("sync_dirty_v1"), "0");
  EXPECT_NE(key("sync_last"), "");
  EXPECT_TRUE(sync_->lastSyncTime.value());
}

TEST_F(SyncTest, AppliedServiceDataAsksForNoFurtherPass) {
  restoreAs("tok-7", 7);
  data_.set_doc(7, "nope", "youtube:a\nyoutube:b");
  int passesAsked = 0;
  kit::Subscription sub = syncRevision().listen([&] {
    ++passesAsked;
    sync_->scheduleSync(0ms);  // what the revision listeners do; suppressed
  });
  pass();
  EXPECT_EQ(exportDoc("nope"), "youtube:a\nyoutube:b");
  // Proves that the listener did run and ask for a pass, without which the count of one pass below
  // would say nothing about suppression.
  EXPECT_EQ(passesAsked, 1);
  settle();
  EXPECT_EQ(sync_->passesStarted(), 1);
  EXPECT_FALSE(sync_->timerPending());
}

TEST_F(SyncTest, OwnerRulesOnSignIn) {
  struct Case {
    const char* owner;
    const char* cachedMeta;
    long long user;
    bool kept;
  };
  // A recorded owner decides first; without one, the id in the cached account data does; with
  // neither, the data is kept. The padded " 9 " must still lead to a reset for user 7.
  const Case cases[] = {
      {"", "", 7, true},  // a guest's data is adopted by the first account
      {"", R"({"id":7})", 7, true},
      {"", R"({"id":9})", 7, false},  // another account's data
      {"7", "", 7, true},
      {" 9 ", "", 7, false},
  };
  for (const auto& c : cases) {
    run(sync_->resetLocalUserData());
    if (client_->token()) run(client_->logout());
    // Signing out also touches the local data and the owner keys, so the case's own values are
    // written only after this second reset, and before signIn(), whose session hook reads them.
    run(sync_->resetLocalUserData());
    importDoc("nope", "youtube:guest");
    setKey("sync_owner_account_id_v1", c.owner);
    setKey("cached_account_meta_v1", c.cachedMeta);
    signIn("tok-" + std::to_string(c.user), c.user);
    EXPECT_EQ(exportDoc("nope") == "youtube:guest", c.kept) << c.owner << " " << c.cachedMeta;
    EXPECT_EQ(key("sync_owner_account_id_v1"), std::to_string(c.user));
    // A first pass is pending only where local data was dropped; adopted data needs no such
    // confirmation.
    EXPECT_EQ(sync_->pendingFirstPassUser().has_value(), !c.kept);
  }
}

TEST_F(SyncTest, AnotherAccountStartsFromTheServiceAndTheFirstPassConfirmsIt) {
  restoreAs("tok-7", 7);
  addFavourite("fav-of-7");
  setKey("listen_log_v1", R"([{"t":1}])");
  // Puts account 7's favourite on the service before the account change empties the local copy;
  // the last checks look for it there.
  pass();
  data_.set_doc(9, "nope", "youtube:nine");
  signIn("tok-9", 9);  // a session of another account
  EXPECT_EQ(exportDoc("favorites"), "");
  EXPECT_EQ(key("listen_log_v1"), "");
  EXPECT_EQ(sync_->pendingFirstPassUser(), 9);
  pass();
  EXPECT_EQ(exportDoc("nope"), "youtube:nine");
  EXPECT_FALSE(sync_->pendingFirstPassUser());
  EXPECT_EQ(sync_->confirmedOwnerUser(), 9);
  // Account 7's data is still on the service, untouched by 9.
  EXPECT_NE(data_.doc(7, "favorites")->value.find("fav-of-7"), std::string::npos);
  EXPECT_FALSE(data_.doc(9, "favorites"));
}

// Covers a session that was already there at start, where no session change fires: a foreign owner
// key empties the data, while a missing one falls back to the cached id 7 and is then filled in.
TEST_F(SyncTest, OwnerCheckAtStartResetsForeignData) {
  importDoc("nope", "youtube:old");
  setKey("sync_owner_account_id_v1", "9");
  run(sync_->checkOwnerAtStart(7));
  EXPECT_EQ(exportDoc("nope"), "");
  EXPECT_EQ(key("sync_owner_account_id_v1"), "7");
  importDoc("nope", "youtube:mine");
  setKey("cached_account_meta_v1", R"({"id":7})");
  setKey("sync_owner_account_id_v1", "");
  run(sync_->checkOwnerAtStart(7));
  EXPECT_EQ(exportDoc("nope"), "youtube:mine");
  EXPECT_EQ(key("sync_owner_account_id_v1"), "7");
}

TEST_F(SyncTest, ASignOutMidPassStopsItWithoutWrites) {
  restoreAs("tok-7", 7);
  importDoc("nope", "youtube:x");
  data_.slow_down(300ms);
  auto running = kit::start(sync_->syncNow());
  // Once the request is recorded, its reply is still held back by the 300 ms delay, so the
  // sign-out lands inside the pass.
  ASSERT_TRUE(pump_until([&] { return !fake_.requests_to("GET", "/api/sync").empty(); }));
  run(client_->logout());
  ASSERT_TRUE(pump_until([&] { return running.ready(); }, 10000));
  EXPECT_FALSE(sync_->passRunning());
  EXPECT_EQ(key("sync_last"), "");
  EXPECT_EQ(key("sync_dirty_v1"), "");  // the sign-out's reset emptied it
  EXPECT_TRUE(puts().empty());
  EXPECT_EQ(key("sync_base_nope"), "");
  EXPECT_FALSE(data_.doc(7, "nope"));
}

TEST_F(SyncTest, A401MidPassStopsItWithoutWrites) {
  restoreAs("tok-7", 7);
  importDoc("nope", "youtube:x");
  data_.queue("GET", "/api/sync", {zevo::test::FakeService::error(401, "bad_token")});
  // The 401 does two things: it ends the session, with the local reset that brings, and it still
  // reaches the caller as an exception.
  EXPECT_THROW(pass(), ApiException);
  EXPECT_FALSE(client_->token());
  EXPECT_TRUE(puts().empty());
  EXPECT_EQ(exportDoc("nope"), "");  // the 401's sign-out reset the local data
}

}  // namespace
}  // namespace zevo::ui::testing
