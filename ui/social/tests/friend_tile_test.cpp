// The friend activity tile: what it reads of a friend's raw object, which
// taps it answers, its states drawn side by side, and the search page's
// strip of friends listening now made of them.
#include <gtest/gtest.h>

#include "ui/base/settings_store.h"
#include "ui/catalogue/pages/search_page.h"
#include "ui/catalogue/pages/tests/page_fakes.h"
#include "ui/social/friend_activity_tile.h"
#include "ui/social/tests/social_view_fixture.h"

namespace zevo::ui {
namespace {

// Checks how a friend's raw object turns into a tile on screen and what a tap on it does. The
// first test calls friendActivityOf alone; the later ones mount widgets in the fixture's window
// and judge them by text, taps or golden pictures. FriendTileTest records what its tiles' two
// callbacks receive in opened_ and played_, so a tap is proved by which vector grew.
// FriendsRowTest reaches the same tiles through the search page, which gets both its friends and
// its tile builder from PageSources.
TEST(FriendActivityReading, TrackListeningArtworkAndHandle) {
  imageServiceBase() = "https://svc.example";
  struct Case {
    const char* json;
    // Empty means no track at all, which differs from a track whose title is blank, as in the row
    // with id 0.
    std::optional<std::string> title;  // of the track read
    bool listening;
    std::string handle;
  };
  // When both tracks are present the activity's wins, so the first row reads A and not B. The
  // handle is the username, else "id:" and the number, and an id of 0 gives none.
  const Case cases[] = {
      {R"({"id":2,"username":"vera","activity":{"kind":"listening","track":{"title":"A"}},
           "current_track":{"title":"B"}})",
       "A", true, "vera"},
      // No track in the activity: the current track counts.
      {R"({"id":2,"activity":{"kind":"listening"},"current_track":{"title":"B"}})", "B", true,
       "id:2"},
      // Another kind does not take its track.
      {R"({"id":2,"activity":{"kind":"online","track":{"title":"A"}}})", std::nullopt, false,
       "id:2"},
      {R"({"id":0,"current_track":{"title":"   "}})", "   ", false, ""},
      {R"({"id":3,"current_track":"not a map","online":true})", std::nullopt, false, "id:3"},
      {R"("not even a map")", std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    const FriendActivity a = friendActivityOf(Json::parse(c.json));
    EXPECT_EQ(a.track ? std::optional<std::string>(a.track->value("title", "")) : std::nullopt,
              c.title)
        << c.json;
    EXPECT_EQ(a.listening, c.listening) << c.json;
    EXPECT_EQ(a.handle, c.handle) << c.json;
  }
  // Both addresses share one host, so the different outcomes below come from the field and not
  // from the address.
  const FriendActivity art = friendActivityOf(Json::parse(
      R"({"id":4,"avatar_url":"https://evil.example/a.png",
          "current_track":{"title":"T","artwork":"https://evil.example/c.png"}})"));
  EXPECT_FALSE(art.card.avatarUrl);                      // the card's addresses are filtered
  EXPECT_EQ(art.artwork, "https://evil.example/c.png");  // the track is taken as sent
}

class FriendTileTest : public testing::SocialViewTest {
 protected:
  FriendTileTest() : SocialViewTest({520, 200}) {}
  // The builder takes the friends by copy because it can run again after this call has returned.
  void showTiles(const std::vector<Json>& friends) {
    showHome([this, friends](kit::BuildContext&) {
      kit::Children tiles;
      for (const Json& f : friends) {
        // The gap goes between tiles and not before the first, which therefore starts at the 20 px
        // padding that the badge tap counts from.
        if (!tiles.empty()) tiles.push_back(kit::sizedBox(14, std::nullopt));
        tiles.push_back(friendActivityTile(
            f, [this](std::string h) { opened_.push_back(h); },
            [this](Json t) { played_.push_back(t); }));
      }
      return kit::padding(20, kit::align(kit::Alignment::topLeft(), kit::row(std::move(tiles))));
    });
  }
  std::vector<std::string> opened_;
  std::vector<Json> played_;
};

TEST_F(FriendTileTest, TheNameOpensTheProfileOnlyWithAHandle) {
  // No username and an id of 0 leave this friend without a handle, so the tap has nothing to open.
  showTiles({Json::parse(R"({"id":0,"name":"Никто","online":true})"),
             Json::parse(R"({"id":5,"name":"Вера","username":"vera",
                             "current_track":{"title":"Песня","id":"x"}})")});
  tapText("Никто");
  EXPECT_TRUE(opened_.empty());
  tapText("Вера");
  EXPECT_EQ(opened_, (std::vector<std::string>{"vera"}));
  EXPECT_TRUE(shows("Песня"));
  EXPECT_TRUE(shows("В сети"));
  EXPECT_TRUE(shows("Н"));  // the initial without a picture
}

TEST_F(FriendTileTest, TheCoverBadgePlaysTheTrack) {
  fake_.cover("c.png", "not a picture");  // the badge stands without one
  Json f = Json::parse(R"({"id":5,"name":"Вера","username":"vera"})");
  f["current_track"] = {{"title", "Песня"}, {"id", "x"}, {"artwork", fake_.cover_url("c.png")}};
  showTiles({f});
  const auto name = rectOf("Вера");
  // The tap lands at x = 20 + 41 + 29 - 8 = 82: the padding, half of 82, half of the 58 px avatar,
  // then 8 back inside its edge. Its y is 14 px above the top of the name.
  ASSERT_TRUE(name);
  // The badge: the avatar's bottom right corner, 58 px above the name.
  tapAt({20 + 82 / 2 + 29 - 8, name->top - 6 - 8});
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0]["id"], "x");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(FriendTileTest, TheStatesSideBySide) {
  const Json listeningNoArt = Json::parse(
      R"({"id":1,"name":"Анна","username":"anna","current_track":{"title":"Без обложки"}})");
  const Json online = Json::parse(R"({"id":2,"name":"Борис Длинное Имя Для Двух Строк",
                                      "username":"boris","online":true})");
  const Json blank = Json::parse(R"({"id":3,"name":"","current_track":{"title":"  "}})");
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    showTiles({listeningNoArt, online, blank});
    frames(6);
    EXPECT_TRUE(matchesGolden(std::string("friend_tiles_") + language)) << language;
  }
}

// The search page without a query: the strip of friends from the service's
// answer (only those online or listening), then the recent tracks.
class FriendsRowTest : public testing::SocialViewTest {
 protected:
  FriendsRowTest() : SocialViewTest({1000, 700}) {}
  // Order matters here: nav_ is built from settings_ and sources_ from fake_sources_, so each is
  // declared after what it uses.
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  zevo::ui::testing::FakeSources fake_sources_;
  PageSources sources_ = fake_sources_.sources();
};

TEST_F(FriendsRowTest, TheSearchPagesFriendsInBothLanguages) {
  // The four friends cover online and listening, online alone, neither, and offline with a current
  // track. No text check names the last one, so his place in the strip shows in the golden
  // picture.
  Json friends = Json::parse(R"({"friends":[
      {"id":1,"name":"Анна","username":"anna","online":true,
       "activity":{"kind":"listening","track":{"title":"Ночной город","artist":"Neon Rider",
                                               "id":"1010","source":"soundcloud"}}},
      {"id":2,"name":"Борис","username":"boris","online":true},
      {"id":3,"name":"Вера","username":"vera","online":false},
      {"id":4,"name":"Глеб","username":"gleb","online":false,
       "current_track":{"title":"Afterglow","artist":"Neon Rider"}}]})");
  // The captured answer lives in the closure and not in the coroutine's frame, so the lambda has
  // to stay stored in sources_ while a task runs.
  sources_.friendsActivity = [friends](FriendsRead) -> kit::Task<std::optional<Json>> {
    co_return friends;
  };
  sources_.friendTile = [](const Json& f, std::function<void(std::string)> open,
                           std::function<void(Json)> play) {
    return friendActivityTile(f, std::move(open), std::move(play));
  };
  fake_sources_.history = {"neon rider"};
  fake_sources_.listened = {
      zevo::ui::testing::track("soundcloud", "1001", "Night Drive", "Neon Rider", 201.5)};
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    showHome([this](kit::BuildContext&) {
      return searchPage({.nav = &nav_, .clearSearch = [] {}, .sources = &sources_});
    });
    // The answer arrives asynchronously. Without this wait the check for the absent friend would
    // pass simply because no strip had been drawn yet.
    ASSERT_TRUE(waitFor([&] { return shows("Анна") && shows("Борис"); })) << dumpTexts();
    EXPECT_FALSE(shows("Вера")) << "offline and not listening";
    frames(20);
    EXPECT_TRUE(matchesGolden(std::string("search_friends_") + language)) << language;
  }
}

}  // namespace
}  // namespace zevo::ui
