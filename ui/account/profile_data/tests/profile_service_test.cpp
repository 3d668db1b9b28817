// Publishing the own profile: the audience projections, the share codes,
// the owner check and the de-duplication against the last accepted body.
#include <gtest/gtest.h>

#include "ui/account/profile_data/tests/profile_fixture.h"

namespace zevo::ui {
namespace {

using testing::ProfileTest;

// Gives a value to the fields the audience tests look for, so that a null in a projection means
// hidden and not merely unset. can_comment is true and current_track is filled in for the same
// reason: the projection has to override them.
UserProfile fullProfile() {
  return UserProfile::fromJson(Json::parse(R"({
    "id": 7, "name": "Анна", "username": "anna", "avatar_url": "https://i.ytimg.com/a.jpg",
    "bio": "hi", "friends_count": 2, "followers_count": 1, "following_count": 3,
    "showcase": [{"source": "youtube", "id": "v1"}], "stats": {"hours": 2, "plays": 5},
    "playlists": [{"id": "p1", "name": "Mix", "track_count": 1}], "friends": [],
    "comments": [], "comments_total": 0, "joined_at": 1600000000000,
    "followed_artists": [], "activity": {"kind": "online"}, "can_comment": true,
    "current_track": {"id": "x"}, "current_track_progress": 0.5})"));
}

TEST(ProfileAudience, EachPrivacyItemHidesItsKeys) {
  const UserProfile p = fullProfile();
  // Sets every item to friends except activity, which keeps its default.
  ProfilePrivacy friendsOnly;
  friendsOnly.stats = friendsOnly.showcase = friendsOnly.playlists = friendsOnly.social =
      friendsOnly.joined = friendsOnly.follows = friendsOnly.comments = Vis::friends;
  // The last argument picks the audience: false builds the public projection, true the one for
  // friends.
  const auto pub = ProfileService::audienceJson(p, friendsOnly, false);
  // Hidden items keep their key with a null value. at() throws on a missing key, so this loop also
  // fails if a key is dropped altogether.
  for (const char* key : {"stats", "showcase", "playlists", "friends", "friends_count",
                          "followers_count", "following_count", "joined_at", "followed_artists"})
    EXPECT_TRUE(pub.at(key).is_null()) << key;
  // Comments have no null form; their visibility is expressed by this flag, true for the public
  // and false for friends under the same setting.
  EXPECT_EQ(pub["comments_closed"], true);
  const auto fr = ProfileService::audienceJson(p, friendsOnly, true);
  for (const char* key : {"stats", "showcase", "playlists", "friends_count", "joined_at"})
    EXPECT_FALSE(fr.at(key).is_null()) << key;
  EXPECT_EQ(fr["comments_closed"], false);
  // Never published: the wall, presence, relations and the pictures.
  for (const auto* o : {&pub, &fr}) {
    for (const char* key : {"comments", "comments_total", "activity", "friend_state", "following",
                            "followers", "following_users", "avatar_url", "banner_url"})
      EXPECT_FALSE(o->contains(key)) << key;
    EXPECT_EQ((*o)["can_comment"], false);
    EXPECT_TRUE((*o)["current_track"].is_null());
    EXPECT_EQ((*o)["bio"], "hi");
  }
  ProfilePrivacy closed;
  // With nobody, even the friends projection reports the comments as closed.
  closed.comments = Vis::nobody;
  EXPECT_EQ(ProfileService::audienceJson(p, closed, true)["comments_closed"], true);
}

TEST_F(ProfileTest, ASecondIdenticalPublicationSendsNothingUntilTheCacheIsCleared) {
  signIn();
  playlists_ = {{"p1", "Mix", {track("a"), track("b")}}, {"p2", "Empty", {}}};
  const UserProfile p = fullProfile();
  ProfilePrivacy privacy;
  privacy.comments = Vis::nobody;
  run(ProfileService::publishOwnProfile(p, privacy));
  ASSERT_EQ(profiles_.publications(), 1);
  const Json body = profiles_.last_published();
  // Only the comments and activity settings travel as rules; the other items are already applied
  // in the two projections.
  EXPECT_EQ(body["rules"], (Json{{"comments", "nobody"}, {"activity", "everyone"}}));
  // The test sets up no layout or order, and the body still carries both keys, one as null and the
  // other as an empty list.
  EXPECT_TRUE(body["public"]["stats_layout"].is_null());
  EXPECT_EQ(body["public"]["block_order"], Json::array());
  EXPECT_EQ(body["friends"]["playlists"][0]["share_code"], "p1-1");
  EXPECT_EQ(shared_, (std::vector<std::string>{"p1"}));  // an empty playlist is never shared

  // The body equals the last accepted one, so no request goes out and the count stays at 1.
  run(ProfileService::publishOwnProfile(p, privacy));
  EXPECT_EQ(profiles_.publications(), 1);
  EXPECT_EQ(shared_.size(), 1u);  // the cached code is reused

  // Clearing the cache also forgets the last accepted body, which is why the same profile is sent
  // a second time.
  clearProfileCache();
  run(ProfileService::publishOwnProfile(p, privacy));
  EXPECT_EQ(profiles_.publications(), 2);
}

TEST_F(ProfileTest, AFailedPublicationIsSentAgainNextTime) {
  signIn();
  // Queues a single failing answer, so the first publication gets the 500 and the second is
  // accepted.
  profiles_.queue("PUT", "/api/profile", {zevo::test::FakeService::status(500)});
  run(ProfileService::publishOwnProfile(fullProfile(), {}));
  // A body is remembered only after it has been accepted. If it were stored before the answer
  // came, the retry below would look like a duplicate and send nothing.
  EXPECT_FALSE(lastPublishedProfileJson());
  run(ProfileService::publishOwnProfile(fullProfile(), {}));
  // Two calls were made but the count is 1, because the refused one is not included.
  EXPECT_EQ(profiles_.publications(), 1);
}

TEST_F(ProfileTest, ShareCodesFollowTheNameAndTrackOrder) {
  signIn();
  playlists_ = {{"p1", "Mix", {track("a"), track("b")}}};
  EXPECT_EQ(run(ProfileService::ensureShareCodes(7, {"p1"}))["p1"], "p1-1");
  // Same name and same tracks, so the stored code comes back without a new share.
  EXPECT_EQ(run(ProfileService::ensureShareCodes(7, {"p1"}))["p1"], "p1-1");
  // The same two tracks in another order count as a changed playlist and get a new code, p1-2.
  playlists_[0].tracks = {track("b"), track("a")};
  EXPECT_EQ(run(ProfileService::ensureShareCodes(7, {"p1"}))["p1"], "p1-2");
  playlists_[0].name = "Renamed";
  shareFails_ = true;
  // When sharing fails the playlist is left out of the result; the outdated p1-2 is not returned
  // in its place.
  EXPECT_TRUE(run(ProfileService::ensureShareCodes(7, {"p1"})).empty());
  // A stored cache that does not parse must not stop the call, which shares anew. The number is 4
  // because the failed attempt used up 3.
  settings_.values["playlist_share_cache"] = "[not json";
  shareFails_ = false;
  EXPECT_EQ(run(ProfileService::ensureShareCodes(7, {"p1"}))["p1"], "p1-4");
}

TEST_F(ProfileTest, WhoOwnsTheLocalData) {
  // Has to run before signIn(), since it checks that without a session nobody owns the data.
  EXPECT_FALSE(run(isLocalDataOwner(7)));  // no session
  signIn();
  struct Case {
    const char* stored;  // nullptr: absent
    bool failing;
    std::optional<long long> pending, confirmed;
    long long asked;
    bool owner;
  };
  // An absent or blank stored owner counts as ours, and spaces around the number are ignored. A
  // confirmed id of 7 outweighs a stored 8, but a pending id of 7 blocks ownership even when the
  // stored and confirmed ids are both 7. Asking for account 0 gives false.
  const std::vector<Case> cases = {
      {nullptr, false, {}, {}, 7, true},
      {" 7 ", false, {}, {}, 7, true},
      {"", false, {}, {}, 7, true},
      {"8", false, {}, {}, 7, false},
      {"8", false, {}, 7, 7, true},
      {"7", false, 7, 7, 7, false},
      {"7", false, {}, {}, 8, false},
      {"7", false, {}, {}, 0, false},
      // An unreadable owner is not taken as ours.
      {nullptr, true, {}, {}, 7, false},
  };
  for (const auto& c : cases) {
    // The fixture is shared by all rows, so the stored value, the failing keys and both ids are
    // reset each time; otherwise one row would decide the next.
    settings_.values.erase("sync_owner_account_id_v1");
    if (c.stored) settings_.values["sync_owner_account_id_v1"] = c.stored;
    settings_.failing.clear();
    if (c.failing) settings_.failing.insert("sync_owner_account_id_v1");
    pending_ = c.pending;
    confirmed_ = c.confirmed;
    EXPECT_EQ(run(isLocalDataOwner(c.asked)), c.owner)
        << (c.stored ? c.stored : "(absent)") << " asked " << c.asked;
  }
}

TEST_F(ProfileTest, AnotherAccountsDataPublishesAndSharesNothing) {
  signIn();
  // Being signed in is not enough: the stored owner 99 differs from the account, so publishing
  // stops before any code is requested. The playlist has a track, so emptiness is not what
  // prevents the share.
  settings_.values["sync_owner_account_id_v1"] = "99";
  playlists_ = {{"p1", "Mix", {track("a")}}};
  run(ProfileService::publishOwnProfile(fullProfile(), {}));
  EXPECT_EQ(profiles_.publications(), 0);
  EXPECT_TRUE(shared_.empty());
}

TEST_F(ProfileTest, StoredPrivacyReads) {
  struct Case {
    const char* stored;
    bool failing;
    std::optional<Vis> stats;  // none: unreadable
  };
  // Absent and empty both mean the defaults. "[]" is valid JSON but not an object, so it counts as
  // unreadable, like broken text or a failing read.
  const std::vector<Case> cases = {
      {nullptr, false, Vis::everyone},
      {"", false, Vis::everyone},
      {R"({"stats":"nobody"})", false, Vis::nobody},
      {"[]", false, std::nullopt},
      {"{broken", false, std::nullopt},
      {nullptr, true, std::nullopt},
  };
  for (const auto& c : cases) {
    settings_.values.erase("profile_privacy_v1");
    if (c.stored) settings_.values["profile_privacy_v1"] = c.stored;
    settings_.failing.clear();
    if (c.failing) settings_.failing.insert("profile_privacy_v1");
    const auto read = run(readStoredPrivacy());
    EXPECT_EQ(read.has_value(), c.stats.has_value()) << (c.stored ? c.stored : "(absent)");
    if (read && c.stats) {
      EXPECT_EQ(read->stats, *c.stats);
    }
    // loadProfilePrivacy turns an unreadable value into everyone, which looks the same as the
    // defaults. Code that has to tell the two apart needs readStoredPrivacy, which returns nothing
    // in that case.
    EXPECT_EQ(run(loadProfilePrivacy()).stats, c.stats.value_or(Vis::everyone));
  }
}

TEST(ProfileCaches, TheTwentyFifthProfileEvictsTheLeastRecentlyUsed) {
  // The caches are process-wide, so entries left by another test would shift the eviction order.
  clearProfilePageCache();
  for (int i = 0; i < 24; ++i) putProfilePageCache("u" + std::to_string(i), ProfilePageData{});
  // After u0 to u23 fill all 24 places, u0 is the oldest. This read makes it the newest, so adding
  // u24 pushes out u1 instead; without it u0 would go.
  ASSERT_NE(profilePageCache().get("u0"), nullptr);  // a read refreshes it
  putProfilePageCache("u24", ProfilePageData{});
  EXPECT_EQ(profilePageCache().size(), 24u);
  EXPECT_TRUE(profilePageCache().contains("u0"));
  EXPECT_FALSE(profilePageCache().contains("u1"));
  // The other cache has the same limit: 30 insertions leave 24 entries.
  for (int i = 0; i < 30; ++i) profileCache().put("h" + std::to_string(i), {});
  EXPECT_EQ(profileCache().size(), 24u);
  clearProfileCache();
  clearProfilePageCache();
  EXPECT_EQ(profileCache().size(), 0u);
  EXPECT_EQ(profilePageCache().size(), 0u);
}

}  // namespace
}  // namespace zevo::ui
