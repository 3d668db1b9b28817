// The home page's pure rules, as tables.
#include "ui/home/home_rules.h"

#include <gtest/gtest.h>

namespace zevo::ui {
namespace {

// The title, duration and URL stand in for real ones; the rules under test turn on the id, the
// artist and the source. The source defaults to youtube, so a test that expects another one has to
// name it.
Track track(const std::string& id, const std::string& artist,
            const std::string& source = "youtube") {
  return Track{source, id, "T", artist, std::nullopt, 100, "u:" + id};
}

// Track ids are the key plus an index, so mix("on_repeat", 3) holds on_repeat0 to on_repeat2.
// Without a count the mix has a key but no tracks.
Mix mix(const std::string& key, int tracks = 0) {
  Mix m;
  m.key = key;
  for (int i = 0; i < tracks; ++i) m.tracks.push_back(track(key + std::to_string(i), "A"));
  return m;
}

core::Playlist playlist(const std::string& id, int tracks) {
  core::Playlist p{id, "P " + id, {}};
  for (int i = 0; i < tracks; ++i) p.tracks.push_back(track(id + std::to_string(i), "A"));
  return p;
}

// The hours sit on both sides of each change: 4 and 5, 11 and 12, 17 and 18.
TEST(HomeGreeting, HoursAndNames) {
  struct Case {
    int hour;
    const char* text;
  } cases[] = {{4, "Доброй ночи"},  {5, "Доброе утро"},   {11, "Доброе утро"}, {12, "Добрый день"},
               {17, "Добрый день"}, {18, "Добрый вечер"}, {23, "Добрый вечер"}};
  for (const auto& c : cases) EXPECT_EQ(timeOfDayGreeting(c.hour), c.text) << c.hour;
  EXPECT_EQ(greetingName(nlohmann::json{{"display_name", "  Аня "}, {"username", "anya"}}), "Аня");
  // A display name of nothing but spaces counts as missing, so the trimmed username takes its
  // place.
  EXPECT_EQ(greetingName(nlohmann::json{{"display_name", "   "}, {"username", " anya "}}), "anya");
  // A display name that is not a string must give no name rather than throw; there is no username
  // here to fall back on.
  EXPECT_EQ(greetingName(nlohmann::json{{"display_name", 5}}), std::nullopt);
  EXPECT_EQ(greetingLine("Добрый день", std::string("Аня")), "Добрый день, Аня");
  EXPECT_EQ(greetingLine("Добрый день", std::nullopt), "Добрый день");
}

TEST(HomeCacheAge, NinetySecondsOnTheMonotonicClockAndNothingFromTheFuture) {
  using namespace std::chrono_literals;
  const kit::Duration now = 1000s;
  EXPECT_FALSE(isRecent(std::nullopt, now));
  EXPECT_TRUE(isRecent(now, now));
  EXPECT_TRUE(isRecent(now - 89s, now));
  // The limit is exclusive: an age of 89 s is still recent, 90 s is not.
  EXPECT_FALSE(isRecent(now - 90s, now));
  EXPECT_FALSE(isRecent(now + 1s, now));  // a stamp ahead of the clock is stale
}

TEST(HomeArtists, LeadArtistSplitsOnSeparatorsOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"A & B", "A"},       {"A, B", "A"},
               {"A feat. B", "A"},   {"A FT. B", "A"},
               {"A Feat. B", "A"},   {"A feat B", "A feat B"},
               {"  Solo  ", "Solo"}, {"", ""}};
  // The separators are "&", "," and "feat." or "ft." in any case. "A feat B" stays whole because
  // the dot is part of the separator.
  for (const auto& c : cases) EXPECT_EQ(leadArtist(c.in), c.out) << c.in;
}

TEST(HomeArtists, SimilarArtistsGoEverySecondPlaceFromTheThird) {
  std::vector<core::ArtistCount> top{{"1", 9}, {"2", 8}, {"3", 7}, {"4", 6}, {"5", 5}};
  WaveHub hub;
  // B names no artist it resembles, so its reason is the general "Открытия" instead of "Похоже на
  // …".
  hub.similarArtists = {{"A", "1"}, {"B", ""}};
  auto picks = buildArtistPicks({}, hub, {}, top, {});
  std::vector<std::string> names, reasons;
  for (const auto& p : picks) names.push_back(p.name), reasons.push_back(p.reason);
  // With two similar artists the places 2 and 4, counted from 0, go to A and B. Once they run out,
  // the rest of the top follows unbroken: 4, then 5.
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "A", "3", "B", "4", "5"}));
  EXPECT_EQ(reasons[2], "Похоже на 1");
  EXPECT_EQ(reasons[4], "Открытия");
  EXPECT_EQ(reasons[0], "Твой топ");
}

TEST(HomeArtists, FollowedLendAvatarsAndTracksFillInBelowFour) {
  std::vector<core::FollowedArtist> followed{
      {"soundcloud", "Band", std::string("https://a/b.jpg")}};
  // Three tracks add one artist. "Band & Other" leads with the followed Band, "band" is the same
  // name in another case, and "x feat. y" gives x, which keeps its track's source.
  std::vector<Track> tracks{track("1", "Band & Other"), track("2", "x feat. y", "soundcloud"),
                            track("3", "band")};
  auto picks = buildArtistPicks(tracks, std::nullopt, followed, {}, {});
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].name, "Band");
  EXPECT_EQ(picks[0].reason, "Подписка");
  EXPECT_EQ(picks[0].avatarUrl, "https://a/b.jpg");
  EXPECT_EQ(picks[1].name, "x");
  EXPECT_EQ(picks[1].reason, "Для тебя");
  EXPECT_EQ(picks[1].source, "soundcloud");
  // Twenty counted artists come back as 14, the most the row holds.
  std::vector<core::ArtistCount> many;
  for (int i = 0; i < 20; ++i) many.push_back({"a" + std::to_string(i), 1});
  EXPECT_EQ(buildArtistPicks(tracks, std::nullopt, {}, many, {}).size(), 14u);
}

TEST(HomePlaylists, TwoTracksAtLeastFirstThree) {
  // "a" is dropped for its single track. "e" has enough tracks but comes fourth, after b, c and d.
  auto got = homePlaylists(
      {playlist("a", 1), playlist("b", 2), playlist("c", 5), playlist("d", 2), playlist("e", 3)});
  std::vector<std::string> ids;
  for (const auto& p : got) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(HomeQuickTiles, ListsByLimitAndContents) {
  using K = QuickTile::Kind;
  // The expected tiles refer to these by index: daily 0, dejavu 1, on_repeat 2, capsule 3. With
  // six tiles, daily and on_repeat go ahead of the playlist, and dejavu and capsule fill the two
  // places left, though both are empty.
  const std::vector<Mix> mixes{mix("daily", 2), mix("dejavu"), mix("on_repeat", 3),
                               mix("capsule"),  mix("fresh"),  mix("moment_focus")};
  const std::vector<core::Playlist> lists{playlist("p", 2)};
  struct Case {
    const char* name;
    bool favourites;
    std::vector<Mix> mixes;
    std::vector<core::Playlist> playlists;
    // An upper bound, not a size to pad to: one case allows six tiles and expects two.
    int limit;
    // In display order. Each index counts in the full list passed in, not among the entries that
    // qualified, so a caller can look the item up directly.
    std::vector<QuickTile> want;
  } cases[] = {
      {"six tiles",
       true,
       mixes,
       lists,
       6,
       {{K::favourites, 0}, {K::mix, 0}, {K::mix, 2}, {K::playlist, 0}, {K::mix, 1}, {K::mix, 3}}},
      {"four tiles",
       true,
       mixes,
       lists,
       4,
       {{K::favourites, 0}, {K::mix, 0}, {K::mix, 2}, {K::playlist, 0}}},
      {"favourites and playlists, no mixes",
       true,
       {},
       lists,
       6,
       {{K::favourites, 0}, {K::playlist, 0}}},
      {"the first three playlists of two tracks or more, by their index in all",
       false,
       {},
       {playlist("a", 1), playlist("b", 2), playlist("c", 0), playlist("d", 3), playlist("e", 2),
        playlist("f", 4)},
       6,
       {{K::playlist, 1}, {K::playlist, 3}, {K::playlist, 4}}},
      {"an empty on-repeat is skipped, later mixes fill",
       true,
       {mix("daily"), mix("on_repeat"), mix("dejavu")},
       {},
       4,
       {{K::favourites, 0}, {K::mix, 0}, {K::mix, 1}, {K::mix, 2}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quickTiles(c.favourites, c.mixes, c.playlists, c.limit), c.want) << c.name;
  // No favourites, playlists or on-repeat tracks: no grid, even with a daily mix.
  EXPECT_FALSE(quickGridShown(false, {mix("daily", 3)}, {}));
  EXPECT_FALSE(quickGridShown(false, {}, {playlist("a", 1), playlist("b", 0)}));
  EXPECT_TRUE(quickGridShown(false, {}, {playlist("a", 1), playlist("b", 2)}));
  // One on-repeat track is enough to show the grid, while a playlist needs two.
  EXPECT_TRUE(quickGridShown(false, {mix("on_repeat", 1)}, {}));
}

TEST(HomeQuickTiles, PlaylistPictureFallsBackToNone) {
  core::Playlist p = playlist("p", 2);
  EXPECT_EQ(playlistTileImage(p, std::nullopt), std::nullopt);
  p.tracks[0].artwork = "ftp://x";
  // Neither address can be loaded, so the tile gets no picture rather than a broken one.
  EXPECT_EQ(playlistTileImage(p, std::string("ftp://cover")), std::nullopt);
  p.tracks[0].artwork = "https://img/a.jpg";
  // The playlist's own cover comes first; a track's artwork steps in when the cover cannot be
  // loaded.
  EXPECT_EQ(playlistTileImage(p, std::string("bad cover")), "https://img/a.jpg");
  EXPECT_EQ(playlistTileImage(p, std::string("https://img/c.jpg")), "https://img/c.jpg");
  EXPECT_TRUE(isLoadableImageUrl(std::string("/avatars/1.png")));
  EXPECT_FALSE(isLoadableImageUrl(std::string("")));
}

TEST(HomeScroll, ThresholdsOf220And100) {
  EXPECT_TRUE(heroInViewAt(219.9));
  EXPECT_FALSE(heroInViewAt(220));
  // An offset is stored when the two values lie on different sides of 100, as 50 and 150 do. 150
  // and 200 are on the same side, so nothing is written.
  EXPECT_EQ(scrollOffsetToStore(50, 150), 150);
  EXPECT_EQ(scrollOffsetToStore(150, 200), std::nullopt);
  EXPECT_EQ(scrollOffsetToStore(150, 80), 80);
}

TEST(HomeSectionRules, EdgesStepsAndHeight) {
  EXPECT_EQ(carouselEdges(0, 1000), (CarouselEdges{false, true}));
  EXPECT_EQ(carouselEdges(5, 1000), (CarouselEdges{true, true}));
  // The last few pixels count as the end: at 997 of 1000 there is nothing more to offer ahead.
  EXPECT_EQ(carouselEdges(997, 1000), (CarouselEdges{true, false}));
  EXPECT_EQ(carouselEdges(0, 0), (CarouselEdges{false, false}));
  // Three quick clicks head for 1080, not 360; the end caps them.
  double target = carouselStepTarget(std::nullopt, 0, 360, 5000);
  // Each click adds to the pending target, not to the position the animation has reached: 360,
  // 720, 1080. Counting from the position would give 120 + 360 = 480 on the third.
  target = carouselStepTarget(target, 40, 360, 5000);
  target = carouselStepTarget(target, 120, 360, 5000);
  EXPECT_EQ(target, 1080);
  EXPECT_EQ(carouselStepTarget(std::nullopt, 300, 360, 500), 500);
  // 200 − 360 would be −160, so the step back stops at 0.
  EXPECT_EQ(carouselStepTarget(std::nullopt, 200, -360, 500), 0);
  EXPECT_DOUBLE_EQ(carouselHeight(226, 1.35), 243.2);
  // The scale stops counting at 1.35: doubling the text makes the row no taller than that.
  EXPECT_DOUBLE_EQ(carouselHeight(226, 2.0), 243.2);
  EXPECT_DOUBLE_EQ(carouselHeight(226, 0.9), 232);
}

TEST(HeroBand, OpacityAndTheClampedRectangle) {
  // The band fades evenly over 90 px of scrolling: 1 − 45 / 90 = 0.5.
  EXPECT_DOUBLE_EQ(heroBandOpacity(45, true), 0.5);
  EXPECT_DOUBLE_EQ(heroBandOpacity(90, true), 0);
  EXPECT_DOUBLE_EQ(heroBandOpacity(0, false), 0);
  // The hero starts at 10 and is 500 wide in a width of 520, so the band's spread would pass both
  // edges and is cut to 0 and 520.
  const HeaderRect r = heroBandRect(10, 40, 500, 80, 520, 1, false);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 520);
  // With room on both sides the band reaches 22 beyond the hero: 100 − 22 = 78 and 100 + 300 + 22
  // = 422.
  const HeaderRect inside = heroBandRect(100, 40, 300, 80, 1000, 1, true);
  EXPECT_EQ(inside.left, 78);
  EXPECT_EQ(inside.right, 422);
}

}  // namespace
}  // namespace zevo::ui
