// The catalogue pages' pure rules, as tables.
#include "ui/catalogue/pages/catalogue_texts.h"

#include <gtest/gtest.h>

#include "toolkit/async/task.h"
#include "ui/base/i18n/translate.h"
#include "ui/catalogue/pages/now_playing.h"
#include "ui/catalogue/pages/tests/page_fakes.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::core::Track;

namespace {

// Scopes a language change to a block. The destructor always goes back to "ru" rather than to
// whatever was set before, so the Russian texts expected elsewhere hold even after a failed
// assertion, while a nested use would not bring back the outer language.
struct Language {
  explicit Language(const char* lang) { i18n::uiLanguage().set(lang); }
  ~Language() { i18n::uiLanguage().set("ru"); }
};

// The title is built from t.id because the id parameter has already been moved from by then. The
// artist is the same for all rows, so tests that depend on artist names overwrite it.
Track track(std::string source, std::string id, std::string url, double duration = 0) {
  Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = "t" + t.id;
  t.artist = "A";
  t.url = std::move(url);
  t.duration_sec = duration;
  return t;
}

}  // namespace

TEST(FollowerCount, RoundsToOneDecimalWithAComma) {
  // The unit is chosen before rounding: 1234 / 1000 = 1.234 becomes "1,2 тыс.", and 999999 stays
  // in thousands as "1000 тыс." instead of moving up to a million. A zero decimal is dropped. Text
  // that is not purely digits, such as "12 340", "-5" or "1e6", comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {{"950", "950"},
                                                       {"999", "999"},
                                                       {"0", "0"},
                                                       {"1000", "1 тыс."},
                                                       {"1234", "1,2 тыс."},
                                                       {"15000", "15 тыс."},
                                                       {"999999", "1000 тыс."},
                                                       {"1000000", "1 млн"},
                                                       {"2500000", "2,5 млн"},
                                                       {"12 340", "12 340"},
                                                       {"много", "много"},
                                                       {"", ""},
                                                       {"-5", "-5"},
                                                       {"1e6", "1e6"}};
  for (auto [in, out] : cases) EXPECT_EQ(formatFollowerCount(in), out) << in;
  // Only the unit follows the language; the decimal comma stays in English too.
  Language en("en");
  EXPECT_EQ(formatFollowerCount("1234"), "1,2 K");
  EXPECT_EQ(formatFollowerCount("2500000"), "2,5 M");
}

TEST(AlbumKind, LabelsEyebrowsAndCardLines) {
  EXPECT_EQ(albumKindLabel("ep"), "EP");
  EXPECT_EQ(albumKindLabel("SINGLE"), "Сингл");
  EXPECT_EQ(albumKindLabel("album"), "Альбом");
  // A kind that is not recognised is labelled as an album; letter case in the kind does not
  // matter.
  EXPECT_EQ(albumKindLabel("compilation"), "Альбом");
  EXPECT_EQ(albumEyebrow("ep", 2019), "EP · 2019");
  // Year 0 and a missing year both mean "unknown" and drop the separator as well. The eyebrow puts
  // an upper-case kind before the year, whereas the card line puts the year first.
  EXPECT_EQ(albumEyebrow("single", 0), "СИНГЛ");
  EXPECT_EQ(albumEyebrow("album", std::nullopt), "АЛЬБОМ");
  ArtistAlbum a;
  a.kind = "single";
  EXPECT_EQ(albumCardSubtitle(a), "Сингл");
  a.kind = "ALBUM";
  a.year = 2020;
  EXPECT_EQ(albumCardSubtitle(a), "2020 · Альбом");
  a.year = 0;
  EXPECT_EQ(albumCardSubtitle(a), "Альбом");
}

TEST(SearchIntake, WordCountsAndArtistSources) {
  EXPECT_EQ(searchWordCount(""), 0);
  EXPECT_EQ(searchWordCount("   "), 0);
  EXPECT_EQ(searchWordCount("one"), 1);
  // Runs of whitespace count as one separator, and leading or trailing ones add no word; tabs and
  // newlines separate as spaces do.
  EXPECT_EQ(searchWordCount("  три слова  тут "), 3);
  EXPECT_EQ(searchWordCount("a\tb\nc d"), 4);
  EXPECT_EQ(artistLookupSources("youtube"), (std::vector<std::string>{"youtube"}));
  EXPECT_EQ(artistLookupSources("soundcloud"), (std::vector<std::string>{"soundcloud"}));
  // An unsupported source yields an empty list, not a fallback to both. The order for "all"
  // matters too, since the artist lookup asks the sources in that order.
  EXPECT_TRUE(artistLookupSources("bandcamp").empty());
  EXPECT_EQ(artistLookupSources("all"), (std::vector<std::string>{"youtube", "soundcloud"}));
}

TEST(SearchIntake, FindArtistSkipsSourcesWithoutTracksOrFailing) {
  std::vector<std::string> asked;
  PageSources s;
  s.artistInfo = [&](std::string provider, std::string name,
                     std::optional<std::string> id) -> kit::Task<zevo::core::ArtistInfo> {
    // Recorded before the answer, so sources that turn out empty are logged as well. The ":id"
    // suffix would reveal an id being passed; the expected entries have none, because a lookup by
    // query knows only the name.
    asked.push_back(provider + ":" + name + (id ? ":id" : ""));
    zevo::core::ArtistInfo info;
    info.name = name;
    if (provider == "youtube") co_return info;  // no tracks
    info.tracks.push_back(track("soundcloud", "1", "u1"));
    co_return info;
  };
  auto found = kit::block_on(findArtistForQuery(s, "Molchat Doma", "all"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->provider, "soundcloud");
  EXPECT_EQ(asked, (std::vector<std::string>{"youtube:Molchat Doma", "soundcloud:Molchat Doma"}));

  asked.clear();
  // With no source to ask, the result is empty without a single provider call.
  EXPECT_FALSE(kit::block_on(findArtistForQuery(s, "x", "bandcamp")));
  EXPECT_TRUE(asked.empty());

  s.artistInfo = [&](std::string, std::string,
                     std::optional<std::string>) -> kit::Task<zevo::core::ArtistInfo> {
    throw std::runtime_error("not initialised");
    // Never reached, but the co_return makes this lambda a coroutine. The exception then goes
    // through the task, as with a real failing provider, instead of escaping from the call itself.
    co_return zevo::core::ArtistInfo{};
  };
  EXPECT_FALSE(kit::block_on(findArtistForQuery(s, "x", "all")));
}

TEST(SearchIntake, ExactArtistOfTheFirstResult) {
  std::vector<Track> results{track("soundcloud", "1", "u1"), track("youtube", "2", "u2")};
  // The padding and capitals check that names are compared trimmed and without regard to case,
  // while the returned name is trimmed but keeps its own spelling.
  results[0].artist = "  Molchat Doma ";
  auto exact = exactArtistOf(results, "molchat doma");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->first, "Molchat Doma");
  EXPECT_EQ(exact->second, "soundcloud");
  // The whole name has to match; a prefix is not enough.
  EXPECT_FALSE(exactArtistOf(results, "molchat"));
  EXPECT_FALSE(exactArtistOf({}, "molchat doma"));
  EXPECT_EQ(artistCardSubtitle("soundcloud", std::nullopt), "Исполнитель · SoundCloud");
  EXPECT_EQ(artistCardSubtitle("youtube", std::string("15000")),
            "Исполнитель · YouTube Music · 15 тыс. подписчиков");
  // An empty follower count adds no third part, and a provider other than YouTube is shown as
  // SoundCloud.
  EXPECT_EQ(artistCardSubtitle("bandcamp", std::string("")), "Исполнитель · SoundCloud");
}

TEST(RecentTracks, EightDistinctInHistoryOrder) {
  std::vector<Track> history;
  // Twenty copies of one track come first, so duplicates must be removed before the limit of eight
  // applies; cutting first would leave a single track. The seven distinct ones then fill the list,
  // and "late", the ninth distinct track, falls outside it.
  for (int i = 0; i < 20; ++i) history.push_back(track("youtube", "same", "u"));
  for (int i = 0; i < 7; ++i) history.push_back(track("soundcloud", std::to_string(i), "u"));
  history.push_back(track("bandcamp", "late", "u"));
  auto recent = distinctRecentTracks(history);
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent[0].key(), "youtube:same");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(recent[std::size_t(i) + 1].id, std::to_string(i));
}

TEST(Friends, ListeningFirstOnlineAfterAtMostTwelve) {
  Json answer = {{"friends", Json::array()}};
  answer["friends"].push_back({{"id", 1}, {"online", true}});
  answer["friends"].push_back(
      {{"id", 2}, {"activity", {{"kind", "listening"}, {"track", {{"id", "x"}}}}}});
  answer["friends"].push_back({{"id", 3}, {"online", false}});
  answer["friends"].push_back({{"id", 4}, {"activity", {{"kind", "online"}}}});
  answer["friends"].push_back({{"id", 5}, {"current_track", {{"id", "y"}}}});
  answer["friends"].push_back({{"id", 6}, {"activity", {{"kind", "listening"}}}});  // no track
  answer["friends"].push_back("not a map");
  auto list = filterFriends(answer);
  std::vector<int> ids;
  for (const Json& f : list) ids.push_back(f["id"].get<int>());
  // Friends 2 and 5 lead because they have a track, 5 through current_track alone; 1 and 4 follow
  // as online, by flag or by activity kind. Offline 3, 6 with no track and the non-object entry
  // are left out. Within each group the answer's order is kept.
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 1, 4}));

  Json many = {{"friends", Json::array()}};
  for (int i = 0; i < 13; ++i) many["friends"].push_back({{"id", i}, {"online", true}});
  EXPECT_EQ(filterFriends(many).size(), 12u);
  // A missing list and one of the wrong type both give an empty result rather than an exception.
  EXPECT_TRUE(filterFriends(Json::object()).empty());
  EXPECT_TRUE(filterFriends(Json{{"friends", "nope"}}).empty());
}

TEST(NowPlayingRow, UrlsOnlyWhenSetKeysOnlyWithSourceAndId) {
  struct Case {
    const char* what;
    std::optional<std::string> url, key;
    Track row;
    bool current;
  };
  // Either a matching address or a matching key marks the row, so "same key" succeeds although the
  // addresses differ. Half-empty keys such as "youtube:" and ":1" must not match, or unrelated
  // rows lacking an id or source would all light up together.
  const Case cases[] = {
      {"same url", "u1", std::nullopt, track("youtube", "9", "u1"), true},
      {"empty current url never matches a placeholder", "", std::nullopt, track("", "", ""), false},
      {"same key", "other", "youtube:1", track("youtube", "1", "u-other"), true},
      {"a row without an id matches only by url", std::nullopt,
       "youtube:", track("youtube", "", "x"), false},
      {"a row without a source", std::nullopt, ":1", track("", "1", "x"), false},
      {"no current track", std::nullopt, std::nullopt, track("youtube", "1", "u1"), false},
  };
  for (const Case& c : cases) {
    NowPlayingMarks m;
    m.currentUrl = c.url;
    m.currentKey = c.key;
    EXPECT_EQ(isNowPlayingRow(m, c.row), c.current) << c.what;
  }
}

TEST(NowPlayingRow, ThePlayButtonPausesOrResumesTheCurrentRowAndQueuesAnyOther) {
  struct Case {
    const char* what;
    bool playing;
    int index;
    std::vector<std::string> calls;
  };
  const std::vector<Track> list{track("youtube", "1", "u1"), track("youtube", "2", "u2")};
  const Case cases[] = {
      {"the current row while playing pauses", true, 0, {"pause"}},
      {"the current row while paused resumes, the queue kept", false, 0, {"play"}},
      {"another row plays the list from it", true, 1, {"queue 1"}},
      {"an index outside the list does nothing", true, 5, {}},
  };
  for (const Case& c : cases) {
    zevo::ui::testing::FakePlayer player;
    // Row 0 is made the current track, so the index in each case decides between toggling playback
    // and queueing. The player is new for each case, which keeps the recorded calls separate.
    player.current = list[0];
    player.isPlaying = c.playing;
    PageSources sources;
    sources.player = [&player]() -> CataloguePlayer* { return &player; };
    const NowPlayingMarks marks = readCurrentMarks(&player);
    togglePlayRow(sources, marks, list, c.index);
    EXPECT_EQ(player.calls, c.calls) << c.what;
  }
  PageSources none;  // no player yet: nothing happens, nothing fails
  togglePlayRow(none, {}, list, 0);
  playFromList(none, list, 0);
}

TEST(ArtistPageRules, ProviderFollowsAndLinks) {
  EXPECT_EQ(artistPageProvider("youtube"), "youtube");
  EXPECT_EQ(artistPageProvider("bandcamp"), "soundcloud");
  EXPECT_EQ(artistPageProvider(""), "soundcloud");
  std::vector<zevo::core::FollowedArtist> followed{{"youtube", " Molchat DOMA ", std::nullopt}};
  // One matching name among those given is enough, again ignoring case and outer spaces.
  EXPECT_TRUE(followedAmong(followed, {"molchat doma"}));
  EXPECT_TRUE(followedAmong(followed, {"other", "Molchat Doma"}));
  EXPECT_FALSE(followedAmong(followed, {"molchat"}));
  EXPECT_TRUE(sameArtistName(" Artist ", "artist"));
  EXPECT_FALSE(sameArtistName("Artist", "Artist 2"));
  // Row positions are shifted by 2, and only the first twelve rows get one: row 11 gives 13, row
  // 12 gives nothing.
  EXPECT_EQ(rowEntranceIndex(0), 2);
  EXPECT_EQ(rowEntranceIndex(11), 13);
  EXPECT_EQ(rowEntranceIndex(12), std::nullopt);
  // The target is position plus step, held between 0 and the maximum: 100 + 340 = 440 becomes 300,
  // and 100 - 340 = -240 becomes 0. A negative maximum also gives 0.
  EXPECT_EQ(carouselTarget(100, 340, 300), 300);
  EXPECT_EQ(carouselTarget(100, -340, 300), 0);
  EXPECT_EQ(carouselTarget(0, 340, 1000), 340);
  EXPECT_EQ(carouselTarget(0, 340, -1), 0);
}

TEST(AlbumRules, MetaCoverSavedCopyAndArtistTarget) {
  std::vector<Track> tracks{track("youtube", "1", "u1", 10), track("youtube", "2", "u2", 15)};
  // The durations add up to 25 s, which still shows as 1 min. The 3700 s below are 61 min 40 s,
  // shown as 62 minutes, that is 1 h 2 min. A total of 0.4 s yields no duration text.
  EXPECT_EQ(albumMetaText(tracks), "2 трека · 1 мин");
  std::vector<Track> long_{track("youtube", "1", "u1", 3700)};
  EXPECT_EQ(albumMetaText(long_), "1 трек · 1 ч 2 мин");
  EXPECT_EQ(albumMetaText({}), "0 треков");
  EXPECT_EQ(albumDurationText({track("youtube", "1", "u", 0.4)}), "");
  {
    Language en("en");
    EXPECT_EQ(albumMetaText(long_), "1 track · 1 h 2 min");
  }

  AlbumInfo album;
  album.title = "Этажи";
  album.artist = "Molchat Doma";
  album.source = "youtube";
  album.tracks = tracks;
  Track page = track("soundcloud", "p", "up");
  page.artwork = "https://page";
  EXPECT_EQ(albumCoverAddress(album, page), std::optional<std::string>("https://page"));
  album.tracks[0].artwork = "https://first";
  EXPECT_EQ(albumCoverAddress(album, page), std::optional<std::string>("https://first"));
  // The order is the album's own artwork, then the first track's, then the page's. An artwork that
  // is set but empty still counts as the album's own and stops the search.
  album.artwork = "";
  EXPECT_EQ(albumCoverAddress(album, page), std::optional<std::string>(""));

  std::vector<zevo::core::Playlist> playlists{
      {"p0", "этажи", tracks},                             // letter case differs
      {"p1", " Этажи ", {tracks[1], tracks[0]}},           // another order
      {"p2", "Этажи", {tracks[0], tracks[1], tracks[1]}},  // one more
      {"p3", "  Этажи  ", tracks},
      {"p4", "Этажи", tracks}};
  // A saved copy needs the same trimmed title, case included, and the same tracks in the same
  // order. Both p3 and p4 qualify, and the earlier one is returned.
  EXPECT_EQ(savedCopyOf(album, playlists), std::optional<std::string>("p3"));
  // Leaves p0 to p2, each of which breaks exactly one of those conditions.
  playlists.erase(playlists.begin() + 3, playlists.end());
  EXPECT_EQ(savedCopyOf(album, playlists), std::nullopt);

  page.artist = " molchat doma ";
  EXPECT_EQ(albumArtistTarget(album, page), page);
  page.artist = "Someone";
  Track t = albumArtistTarget(album, page);
  EXPECT_EQ(t.source, "youtube");
  EXPECT_EQ(t.id, "1");
  EXPECT_EQ(t.artist, "Molchat Doma");
  EXPECT_EQ(t.artwork, std::optional<std::string>(""));

  page.title = " Судно ";
  EXPECT_EQ(albumSearchText(page), "Someone Судно");
  // A blank artist is left out together with its joining space.
  page.artist = " ";
  EXPECT_EQ(albumSearchText(page), "Судно");
}
