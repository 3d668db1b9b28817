// The profile theme's JSON, the profile records' readers and writers, the
// user cards and the image-address rules.
#include "ui/account/profile_data/profile_records.h"

#include <gtest/gtest.h>

#include "ui/base/desktop_nav_state.h"
#include "ui/shell/ambient/profile_theme_json.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// Replaces the process-wide image service base for the lifetime of one object. The initialiser
// saves the current base before the constructor body overwrites it, and the destructor puts it
// back even when an ASSERT leaves the test early, so no base leaks into another test. This relies
// on imageServiceBase() returning a reference that can be assigned.
struct ServiceBase {
  explicit ServiceBase(std::string base) : old(imageServiceBase()) { imageServiceBase() = base; }
  ~ServiceBase() { imageServiceBase() = old; }
  std::string old;
};

TEST(ProfileThemeJson, ReadsAndWritesInItsKeyOrder) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Bad values are dropped field by field and never reject the whole theme. Colours need a leading
  // # and six hex digits and come out in lower case, so "000aff", "#12345" and " #000aff" vanish.
  // The number 1 does not count as true for vivid. Modes are case-sensitive, so "OFF" falls back
  // to off, as does any input that is not an object. An http picture is dropped while its mode
  // stays.
  const std::vector<Case> cases = {
      {R"({"mode":"color","color":"#000AFF","vivid":true})",
       R"({"mode":"color","color":"#000aff","vivid":true})"},
      {R"({"mode":"off","vivid":true})", R"({"mode":"off","vivid":true})"},
      {R"({"vivid":1,"accent":"#FF8A3D","mode":"pinned","art":"https://i.ytimg.com/a.jpg"})",
       R"({"mode":"pinned","art":"https://i.ytimg.com/a.jpg","accent":"#ff8a3d"})"},
      {R"({"mode":"track","art":"http://i.ytimg.com/a.jpg"})", R"({"mode":"track"})"},
      {R"({"mode":"OFF","color":"000aff","accent":"#12345"})", R"({"mode":"off"})"},
      {R"({"mode":"color","color":" #000aff"})", R"({"mode":"color"})"},
      {R"("color")", R"({"mode":"off"})"},
      {R"([1,2])", R"({"mode":"off"})"},
  };
  // Compares text, not parsed values, because JSON equality would not notice a change in key
  // order.
  for (const auto& c : cases)
    EXPECT_EQ(profileThemeToJsonString(profileThemeFromJson(Json::parse(c.in))), c.out) << c.in;
}

TEST(ProfileRecords, FieldRulesOfTheProfileReader) {
  // Nearly every field here has a wrong type or an odd value. The reader must replace or skip each
  // one on its own without throwing, so one bad field does not cost the rest of the profile.
  const UserProfile p = UserProfile::fromJson(Json::parse(R"({
    "id": 12.9, "name": 5, "username": "", "theme": "x", "tester": "true", "following": 1,
    "stats": {"top_artists": [{"name": "A"}, 3], "week_hours": [1, "x", 2], "day_parts": {"a": 1}},
    "activity": {"kind": "Listening"}, "friend_state": "FRIENDS",
    "current_track": {"id": "t", "duration_sec": 90}, "showcase": [{"id": "s", "duration_sec": 61}, 4]
  })"));
  // Fractional ids are truncated, not rounded: 12.9 becomes 12.
  EXPECT_EQ(p.id, 12);
  EXPECT_EQ(p.name, "");
  EXPECT_FALSE(p.username);
  ASSERT_TRUE(p.theme);
  // A theme of the wrong type still yields a theme, with mode off. Only null leaves the field
  // empty, as the last check of this test shows.
  EXPECT_EQ(p.theme->mode, ProfileThemeMode::off);
  // Flags accept JSON booleans only: the string "true" and the number 1 both read as false.
  EXPECT_FALSE(p.tester);
  EXPECT_FALSE(p.following);
  ASSERT_TRUE(p.stats);
  ASSERT_EQ(p.stats->topArtists.size(), 1u);
  // The entry without plays is kept with a count of 0, while the bare 3 is skipped because it is
  // not an object.
  EXPECT_EQ(p.stats->topArtists[0], (std::pair<std::string, long long>{"A", 0}));
  EXPECT_EQ(p.stats->weekHours, (std::vector<double>{1.0, 2.0}));
  // An object where a list is expected leaves the field empty, unlike week_hours above, which is a
  // list and loses only its "x" entry.
  EXPECT_FALSE(p.stats->dayParts);
  EXPECT_EQ(p.activity->kind, ActivityKind::offline);
  EXPECT_EQ(p.friendState, FriendState::none);
  // The two track readers differ: an integer duration of 90 reads as 0 in current_track, while the
  // integer 61 in the showcase below is kept.
  EXPECT_EQ(p.currentTrack->durationSec, 0.0);
  ASSERT_EQ(p.showcase->size(), 1u);
  EXPECT_EQ((*p.showcase)[0].durationSec, 61.0);
  EXPECT_EQ((*p.showcase)[0].source, "local");

  // Without an id the reader falls back to a handle of the form "id:42". A plain name such as
  // "vera" carries no number and gives 0.
  EXPECT_EQ(UserProfile::fromJson(Json::parse(R"({"handle":"id:42"})")).id, 42);
  EXPECT_EQ(UserProfile::fromJson(Json::parse(R"({"handle":"vera"})")).id, 0);
  EXPECT_FALSE(UserProfile::fromJson(Json::parse(R"({"theme":null})")).theme);
}

TEST(ProfileRecords, ARoundTripKeepsValuesAndKeyOrder) {
  // This is both the input and the exact expected output, so it must stay in the writer's key
  // order and number format, such as 0.0 for a double. A plain nlohmann::json sorts its keys, so
  // toJson has to return a type that keeps insertion order. Playlist p2 has no share_code, which
  // shows that an absent code is left out, whereas an absent banner_url is written as null.
  const char* text =
      R"({"id":7,"name":"Анна","username":"anna","avatar_url":null,"banner_url":null,)"
      R"("theme":{"mode":"color","color":"#102030"},"tester":true,"bio":"hi",)"
      R"("activity":{"kind":"listening","track":{"source":"youtube","id":"v","title":"T","artist":"A","artwork":null,"duration_sec":3.5},"last_seen":1700000000000},)"
      R"("friends_count":2,"followers_count":null,"following_count":1,)"
      R"("showcase":[],"stats":{"hours":1.5,"plays":3,"top_artists":[{"name":"A","plays":2}],"tracks_in_library":9,"week_hours":null,"day_parts":[0.0,1.0,0.0,0.0]},)"
      R"("playlists":[{"id":"p1","name":"Mix","track_count":2,"artworks":["https://i.ytimg.com/x.jpg"],"share_code":"abc"},{"id":"p2","name":"B","track_count":0,"artworks":[]}],)"
      R"("friends":[{"id":3,"name":"B","username":null,"avatar_url":null,"online":true,"tester":false}],)"
      R"("comments":[{"id":1,"author":{"id":3,"name":"B","username":"b","avatar_url":null,"online":false,"tester":false},"text":"x","at":5,"can_delete":false,"likes":2,"liked":true}],)"
      R"("comments_total":1,"comments_closed":false,"can_comment":true,"joined_at":1600000000000,)"
      R"("friend_state":"incoming","following":true,"current_track":null,"current_track_progress":0.25,)"
      R"("followed_artists":[{"source":"youtube","name":"A","avatar":null}]})";
  const UserProfile p = UserProfile::fromJson(Json::parse(text));
  EXPECT_EQ(p.toJson().dump(), text);
  // Absent followers are left out, absent friends are written as null.
  const auto bare = UserProfile::fromJson(Json::object()).toJson();
  EXPECT_FALSE(bare.contains("followers"));
  EXPECT_TRUE(bare.contains("friends") && bare["friends"].is_null());
  EXPECT_FALSE(bare.contains("theme"));
}

TEST(ProfileRecords, JoinedAtInSecondsOrMillisecondsAndTheRange) {
  struct Case {
    const char* joined;
    std::optional<long long> ms;
  };
  // Integers below 100000000000 are taken as seconds and multiplied by 1000, so 99999999999 is
  // scaled and 100000000000 is already milliseconds. A number written with a decimal point is
  // never scaled: 1600000000.0 stays 1600000000. A quoted number is ignored.
  const std::vector<Case> cases = {
      {"1600000000", 1600000000000LL},  {"99999999999", 99999999999000LL},
      {"100000000000", 100000000000LL}, {"1600000000.0", 1600000000LL},
      {"\"1600000000\"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The number is spliced in as text so that 1600000000.0 reaches the parser as a float; passing
    // it as a C++ integer would lose that difference.
    const auto p = parseUserProfile(Json::parse(std::string(R"({"joined_at":)") + c.joined + "}"));
    EXPECT_EQ(p.joinedAt, c.ms) << c.joined;
  }
  // A time outside the accepted range throws instead of being clamped or dropped, on the negative
  // side and inside activity too. A document that is not an object throws a different type, so
  // callers can tell the two apart.
  EXPECT_THROW(parseUserProfile(Json::parse(R"({"joined_at":9e15})")), std::out_of_range);
  EXPECT_THROW(parseUserProfile(Json::parse(R"({"activity":{"last_seen":-9e15}})")),
               std::out_of_range);
  EXPECT_THROW(parseUserProfile(Json::parse("[1]")), std::invalid_argument);
}

TEST(ProfileRecords, PrivacyAndPlaylistCards) {
  // "Friends" with a capital and the number 3 are not recognised and fall back to everyone, the
  // same value as a missing key. The writer then emits all eight keys, including those the input
  // lacked.
  const auto privacy = ProfilePrivacy::fromJson(
      Json::parse(R"({"stats":"friends","comments":"nobody","joined":"Friends","follows":3})"));
  EXPECT_EQ(privacy.stats, Vis::friends);
  EXPECT_EQ(privacy.comments, Vis::nobody);
  EXPECT_EQ(privacy.joined, Vis::everyone);
  EXPECT_EQ(privacy.follows, Vis::everyone);
  EXPECT_EQ(
      privacy.toJson().dump(),
      R"({"activity":"everyone","stats":"friends","showcase":"everyone","playlists":"everyone",)"
      R"("social":"everyone","comments":"nobody","joined":"everyone","follows":"everyone"})");
  // A numeric id is not converted to text and reads as empty. Non-string artworks are removed and
  // the others keep their order.
  const auto card =
      ProfilePlaylistCard::fromJson(Json::parse(R"({"id":5,"artworks":["a",1,"b"]})"));
  EXPECT_EQ(card.id, "");
  EXPECT_EQ(card.artworks, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(card.toJson().contains("share_code"));
}

TEST(UserCards, ReadingWritingAndHandles) {
  EXPECT_EQ(UserSummary::fromJson(Json::parse(R"({"handle":"id:42"})")).id, 42);
  EXPECT_EQ(UserSummary::fromJson(Json::parse(R"({"id":"42"})")).id, 0);
  EXPECT_EQ(UserSummary::fromJson(Json::parse(R"({"id":7.9})")).id, 7);
  // A handle must be a JSON string with a lower-case "id:" prefix and nothing but digits after it.
  // The unquoted 5 parses as a number and is refused for its type; "id:5x" is refused as a whole
  // rather than read as 5.
  for (const char* h : {R"("id:abc")", R"("ID:5")", R"("5")", "5", R"("id:")", R"("id:5x")"})
    EXPECT_EQ(parseIdHandle(Json::parse(h)), 0) << h;
  const auto u =
      UserSummary::fromJson(Json::parse(R"({"username":"","online":"true","tester":1})"));
  EXPECT_FALSE(u.username);
  EXPECT_FALSE(u.online || u.tester);
  EXPECT_EQ(
      u.toJson().dump(),
      R"({"id":0,"name":"","username":null,"avatar_url":null,"online":false,"tester":false})");
  // With neither username nor id, the display form still shows "id:0", while profileHandleOf
  // returns an empty string.
  EXPECT_EQ(displayHandle(u), "id:0");
  EXPECT_EQ(profileHandleOf(u.username, u.id), "");
}

TEST(ImageAddresses, WhatSurvivesARead) {
  struct Case {
    const char* base;
    const char* url;
    std::optional<std::string> kept;
  };
  // Paths are joined to the service base. Host matching respects the dot, so i.ytimg.com and
  // cdn.zevo.example pass but evilytimg.com does not, although it ends in the same letters. The
  // port is part of the origin: with a base on port 5000, an address on port 6000 is dropped.
  const std::vector<Case> cases = {
      {"https://zevo.example", "/avatars/a.png", "https://zevo.example/avatars/a.png"},
      {"https://zevo.example", "http://i.ytimg.com/a.jpg", std::nullopt},
      {"https://zevo.example", "https://i.ytimg.com/a.jpg", "https://i.ytimg.com/a.jpg"},
      {"https://zevo.example", "https://evilytimg.com/a.jpg", std::nullopt},
      {"https://zevo.example", "https://example.org/a.jpg", std::nullopt},
      {"https://zevo.example", "https://cdn.zevo.example/a.jpg", "https://cdn.zevo.example/a.jpg"},
      // A loopback service over http: its own origin passes with its scheme.
      {"http://127.0.0.1:5000", "/avatars/b.png", "http://127.0.0.1:5000/avatars/b.png"},
      {"http://127.0.0.1:5000", "http://127.0.0.1:6000/b.png", std::nullopt},
      {"http://127.0.0.1:5000", "http://i.ytimg.com/a.jpg", std::nullopt},
      {"https://zevo.example", "not a url", std::nullopt},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that each row gets its own base and the earlier one is restored
    // before the next row starts.
    ServiceBase base(c.base);
    EXPECT_EQ(resolveImageUrl(Json(c.url)), c.kept) << c.base << " " << c.url;
  }
  ServiceBase base("https://zevo.example");
  EXPECT_FALSE(resolveImageUrl(Json(5)));
  // Works through the whole tree, at any depth shown here. A refused address in a list is removed,
  // so three artworks become two, while one in an object field becomes null and its key stays.
  // Unlike resolveImageUrl, it leaves an accepted path relative.
  const Json out = normalizeImageUrls(Json::parse(
      R"({"artworks":["/avatars/x.png","https://i.ytimg.com/y.jpg","https://other.org/z.jpg"],)"
      R"("user":{"theme":{"mode":"pinned","art":"https://other.org/a.jpg"},"avatar_url":7},"n":[{"artwork":"https://i.ytimg.com/q.jpg"}]})"));
  EXPECT_EQ(out["artworks"], Json::parse(R"(["/avatars/x.png","https://i.ytimg.com/y.jpg"])"));
  EXPECT_TRUE(out["user"]["theme"]["art"].is_null());
  EXPECT_TRUE(out["user"]["avatar_url"].is_null());
  EXPECT_EQ(out["n"][0]["artwork"], "https://i.ytimg.com/q.jpg");
  // Reading from raw JSON applies the address rules as well: the pinned theme survives but its
  // foreign picture is gone.
  EXPECT_FALSE(UserSummary::fromRawJson(
                   Json::parse(R"({"theme":{"mode":"pinned","art":"https://other.org/a.jpg"}})"))
                   .theme->artworkUrl);
}

}  // namespace
}  // namespace zevo::ui
