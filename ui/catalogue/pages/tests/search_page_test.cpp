// The search page headless on fake sources: one search per submission, the
// serial, the source filter, incognito, stale answers, the artist card, the
// lyric search's threshold, the idle board and the hearts.
#include "ui/catalogue/pages/search_page.h"

#include <gtest/gtest.h>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/catalogue/pages/tests/page_fakes.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/tracks/favourites.h"

using namespace zevo::ui;
using namespace zevo::ui::testing;
namespace kit = zevo::kit;

namespace {

struct SearchHarness : PageRoot {
  FakeSources fake;
  PageSources sources = fake.sources();
  int serial = 0;
  int lyricSearches = 0;
  bool underNavigator = false;  // for pages that open sheets

  SearchHarness() {
    fake.search["all|molchat doma"] = {track("soundcloud", "1", "Судно", "Molchat Doma"),
                                       track("youtube", "2", "Клетка", "Molchat Doma")};
    sources.lyricLine =
        [this](
            std::string q) -> kit::Task<std::optional<std::pair<zevo::core::Track, std::string>>> {
      ++lyricSearches;
      co_return std::make_pair(track("youtube", "L", "Lyric song", "Singer"), q);
    };
  }
  kit::ViewPtr page() {
    return searchPage({.nav = &nav,
                       .submitSerial = serial,
                       .clearSearch = [this] { nav.setSearchQuery(""); },
                       .sources = &sources});
  }
  void render() {
    if (!underNavigator) {
      show(page());
      return;
    }
    // Under a navigator the page is rebuilt in place with the new serial.
    if (!navigatorShown)
      show(kit::navigator([this](kit::BuildContext&) {
        return kit::listenableBuilder(rebuilds, [this](kit::BuildContext&) { return page(); });
      }));
    navigatorShown = true;
    rebuilds.set(rebuilds.value() + 1);
    frames();
  }
  kit::ValueNotifier<int> rebuilds{0};
  bool navigatorShown = false;
  // What the shell does on Enter: the query and a new serial together.
  void submit(const std::string& q) {
    ++serial;
    nav.searchQuery = q;  // the shell notifies once it rebuilt the page
    render();
    nav.notify_listeners();
    frames();
  }
};

}  // namespace

TEST(SearchPage, IdleHintWhenNothingIsKnown) {
  SearchHarness h;
  h.fake.history.clear();
  h.render();
  EXPECT_TRUE(h.shows("Найдите трек, артиста или строчку из песни"));
  EXPECT_TRUE(h.shows("Поиск"));
  EXPECT_EQ(h.fake.count("search"), 0);
}

TEST(SearchPage, IdleBoardShowsRecentTracksAndQueries) {
  SearchHarness h;
  h.fake.history = {"molchat doma", "кино"};
  for (int i = 0; i < 10; ++i)
    h.fake.listened.push_back(
        track("youtube", std::to_string(i % 9), "Song " + std::to_string(i % 9)));
  h.render();
  EXPECT_TRUE(h.shows("Недавние"));
  EXPECT_TRUE(h.shows("Недавние запросы"));
  EXPECT_TRUE(h.shows("кино"));
  EXPECT_TRUE(h.shows("Song 7"));
  EXPECT_FALSE(h.shows("Song 8"));  // 8 distinct tracks only
}

TEST(SearchPage, OneSubmissionStartsOneSearchAndTheSerialSearchesAgain) {
  SearchHarness h;
  h.render();
  h.submit("molchat doma");
  EXPECT_EQ(h.fake.count("search all|molchat doma"), 1);
  EXPECT_EQ(h.fake.count("remember molchat doma"), 1);
  EXPECT_TRUE(h.shows("Судно"));
  EXPECT_TRUE(h.shows("Клетка"));
  EXPECT_TRUE(h.showsPart("«molchat doma»"));

  h.submit("molchat doma");  // Enter again on the same text
  EXPECT_EQ(h.fake.count("search all|molchat doma"), 2);

  // A recent query changes only the query: one search.
  h.nav.setSearchQuery("кино");
  h.frames();
  EXPECT_EQ(h.fake.count("search all|кино"), 1);
  EXPECT_TRUE(h.shows("Ничего не найдено"));
  h.render();  // a rebuild with the same serial searches nothing more
  EXPECT_EQ(h.fake.count("search all|кино"), 1);
}

TEST(SearchPage, SourceFilterSearchesAgainAndBandcampHasOnlyTheExactArtist) {
  SearchHarness h;
  h.fake.search["bandcamp|molchat doma"] = {track("bandcamp", "9", "Судно live", "Molchat Doma")};
  h.render();
  ASSERT_TRUE(h.tap("BC"));  // an empty query only changes the filter
  EXPECT_EQ(h.fake.count("search"), 0);
  h.submit("molchat doma");
  EXPECT_EQ(h.fake.count("search bandcamp|molchat doma"), 1);
  EXPECT_EQ(h.fake.count("artist"), 0);
  EXPECT_TRUE(h.shows("Исполнитель · SoundCloud"));
  EXPECT_TRUE(h.shows("Судно live"));
  ASSERT_TRUE(h.tap("Всё"));
  EXPECT_EQ(h.fake.count("search all|molchat doma"), 1);
  EXPECT_EQ(h.fake.count("remember molchat doma"), 2);
  ASSERT_TRUE(h.tap("Всё"));  // the current source: nothing
  EXPECT_EQ(h.fake.count("search all|molchat doma"), 1);
}

TEST(SearchPage, IncognitoSearchesWithoutRecording) {
  SearchHarness h;
  h.fake.incognito = true;
  h.render();
  h.submit("molchat doma");
  EXPECT_EQ(h.fake.count("search all|molchat doma"), 1);
  EXPECT_EQ(h.fake.count("remember"), 0);
}

TEST(SearchPage, AnOlderSubmissionsAnswerIsDropped) {
  SearchHarness h;
  h.fake.search["all|first"] = {track("youtube", "f", "First result")};
  h.fake.search["all|second"] = {track("youtube", "s", "Second result")};
  h.fake.hold = {"search all|first"};
  h.render();
  h.submit("first");
  EXPECT_FALSE(h.shows("First result"));
  h.submit("second");
  EXPECT_TRUE(h.shows("Second result"));
  h.fake.release("search all|first");
  h.frames();
  EXPECT_FALSE(h.shows("First result"));
  EXPECT_TRUE(h.shows("Second result"));
}

TEST(SearchPage, ArtistCardFromTheLookupWithFollowers) {
  SearchHarness h;
  zevo::core::ArtistInfo info;
  info.name = "Molchat Doma";
  info.subtitle = "1234";
  info.tracks = {track("youtube", "7", "Sudno")};
  h.fake.artists["youtube|molchat doma"] = info;
  h.render();
  h.submit("molchat doma");
  EXPECT_TRUE(h.shows("Исполнитель · YouTube Music · 1,2 тыс. подписчиков"));
  // The artist's tile has the page's first play button: it plays the artist.
  ASSERT_TRUE(h.tap("play_arrow"));
  ASSERT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 0"}));
  EXPECT_EQ(h.fake.player.queues[0][0].id, "7");
  EXPECT_EQ(h.fake.count("artist youtube|molchat doma"), 1);
  EXPECT_EQ(h.fake.count("artist soundcloud"), 0);
}

TEST(SearchPage, LyricSearchFromFourWords) {
  SearchHarness h;
  h.render();
  h.submit("three words here");
  EXPECT_EQ(h.lyricSearches, 0);
  h.submit("now four words here");
  EXPECT_EQ(h.lyricSearches, 1);
  EXPECT_TRUE(h.shows("Lyric song"));
}

TEST(SearchPage, TheLyricCardPlaysItsSongAloneTogglesItAndOpensItsMenu) {
  SearchHarness h;
  h.underNavigator = true;
  h.render();
  h.submit("now four words here");
  ASSERT_TRUE(h.shows("Lyric song"));
  ASSERT_TRUE(h.tap("Lyric song"));
  ASSERT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 0"}));
  ASSERT_EQ(h.fake.player.queues[0].size(), 1u);
  EXPECT_EQ(h.fake.player.queues[0][0].id, "L");
  // The current song: its tap pauses it.
  h.fake.player.current = h.fake.player.queues[0][0];
  h.fake.player.isPlaying = true;
  h.fake.player.changed();
  h.frames();
  ASSERT_TRUE(h.tap("Lyric song"));
  EXPECT_EQ(h.fake.player.calls.back(), "pause");
  EXPECT_EQ(h.fake.player.calls.size(), 2u);
  // "More" opens the song's track menu.
  EXPECT_FALSE(h.shows("Добавить в очередь"));
  ASSERT_TRUE(h.tap("more_horiz"));
  EXPECT_TRUE(h.shows("Добавить в очередь"));
  EXPECT_EQ(h.fake.player.calls.size(), 2u);
}

TEST(SearchPage, ALongResultListBuildsTheRowsInViewAndScrollsToTheLast) {
  SearchHarness h;
  std::vector<zevo::core::Track> many;
  for (int i = 1; i <= 200; ++i)
    many.push_back(track("youtube", std::to_string(i), "Result " + std::to_string(i)));
  h.fake.search["all|long"] = many;
  h.render();
  h.submit("long");
  ASSERT_TRUE(h.shows("Result 1"));
  EXPECT_FALSE(h.shows("Result 200")) << "a row far below the view is not built";
  // The wheel reaches the end of the list; the last row is there and plays
  // the whole list from itself.
  kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
  for (int i = 0; i < 80 && !h.shows("Result 200"); ++i) {
    m.scroll({450, 700}, {0, 400});
    h.frames(1);
  }
  ASSERT_TRUE(h.shows("Result 200"));
  for (int i = 0; i < 4; ++i) {  // built below the view: on to the very end
    m.scroll({450, 700}, {0, 400});
    h.frames(1);
  }
  h.frames();
  ASSERT_TRUE(h.tap("Result 200"));
  ASSERT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 199"}));
  EXPECT_EQ(h.fake.player.queues[0].size(), 200u);
}

// The opacity of the entrance around the row titled `title`: 1 at rest.
double entranceOpacityOf(SearchHarness& h, const std::string& title) {
  double found = -1;
  std::function<bool(kit::RenderNode*, double)> walk = [&](kit::RenderNode* n, double opacity) {
    if (auto* o = dynamic_cast<kit::RenderOpacity*>(n)) opacity = o->opacity();
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == title) {
      found = opacity;
      return true;
    }
    for (auto& c : n->children())
      if (walk(c.get(), opacity)) return true;
    return false;
  };
  walk(h.root.renderRoot(), 1);
  return found;
}

TEST(SearchPage, AFirstRowScrolledBackIntoViewDoesNotEnterAgain) {
  SearchHarness h;
  std::vector<zevo::core::Track> many;
  for (int i = 1; i <= 200; ++i)
    many.push_back(track("youtube", std::to_string(i), "Result " + std::to_string(i)));
  h.fake.search["all|long"] = many;
  ++h.serial;
  h.nav.searchQuery = "long";
  auto smooth = [&] {
    h.show(animationQualityScope(
        kit::AnimationQuality::smooth,
        kit::tickerMode(
            true, searchPage({.nav = &h.nav, .submitSerial = h.serial, .sources = &h.sources}))));
  };
  smooth();
  ASSERT_TRUE(h.shows("Result 1"));
  // The rows entered when the answer came; later they rest.
  h.clock.advance(std::chrono::seconds(2));
  h.frames();
  EXPECT_EQ(entranceOpacityOf(h, "Result 1"), 1);
  // Far down, the first row is dropped; back at the top it is built again
  // and shows at once.
  kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
  for (int i = 0; i < 10; ++i) {
    m.scroll({450, 700}, {0, 400});
    h.frames(1);
  }
  ASSERT_FALSE(h.shows("Result 1"));
  for (int i = 0; i < 12 && !h.shows("Result 1"); ++i) {
    m.scroll({450, 700}, {0, -400});
    h.root.beginFrame(kit::FrameTime(h.now += 16'000));
    kit::testing::pump(h.root, h.size);
  }
  ASSERT_TRUE(h.shows("Result 1"));
  EXPECT_EQ(entranceOpacityOf(h, "Result 1"), 1);
}

TEST(SearchPage, AFailedHeartGoesBackAndASuccessRaisesTheRevision) {
  SearchHarness h;
  h.fake.hold = {"toggle"};
  h.fake.failToggle = true;
  h.render();
  h.submit("molchat doma");
  auto heartOf = [&] {
    auto title = h.centreOf("Судно", 1);  // the row, below the best track's tile
    return title;
  };
  ASSERT_TRUE(heartOf());
  // The heart sits left of the time column at the row's right end.
  auto time = h.centreOf("3:20");
  ASSERT_TRUE(time);
  kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
  const kit::Offset heart{time->x - 60, heartOf()->y + 9};
  m.hover(heart);
  h.frames();
  m.tap(heart);
  h.frames();
  EXPECT_EQ(h.fake.count("toggle soundcloud:1"), 1);
  EXPECT_TRUE(h.shows("Судно"));
  h.fake.release("toggle");
  h.frames();
  EXPECT_EQ(h.fake.favouritesChanged, 0);

  h.fake.failToggle = false;
  m.tap(heart);
  h.frames();
  h.fake.release("toggle");
  h.frames();
  EXPECT_EQ(h.fake.count("toggle soundcloud:1"), 2);
  EXPECT_EQ(h.fake.favouritesChanged, 1);
}

TEST(SearchPage, RowTapPlaysTheListFromTheRowAndTheCurrentRowToggles) {
  SearchHarness h;
  h.render();
  h.submit("molchat doma");
  ASSERT_TRUE(h.tap("Клетка"));
  ASSERT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 1"}));
  EXPECT_EQ(h.fake.player.queues[0].size(), 2u);
  h.fake.player.current = h.fake.search["all|molchat doma"][1];
  h.fake.player.isPlaying = true;
  h.fake.player.changed();
  h.frames();
  // Hovering the current row shows its pause button where the number was.
  auto title = h.centreOf("Клетка");
  ASSERT_TRUE(title);
  kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
  m.hover({54, title->y + 9});
  h.frames();
  m.tap({54, title->y + 9});
  h.frames();
  EXPECT_EQ(h.fake.player.calls.back(), "pause");
}

TEST(SearchPage, FriendsStripTakesTheCachedThenTheFreshAnswer) {
  SearchHarness h;
  h.fake.history = {"кино"};
  Json cached = {{"friends", Json::array()}};
  cached["friends"].push_back({{"username", "old"}, {"online", true}});
  Json fresh = {{"friends", Json::array()}};
  fresh["friends"].push_back({{"username", "quiet"}, {"online", false}});
  fresh["friends"].push_back({{"username", "online"}, {"online", true}});
  fresh["friends"].push_back(
      {{"username", "dj"}, {"activity", {{"kind", "listening"}, {"track", {{"id", "x"}}}}}});
  bool freshFails = false;
  h.sources.friendsActivity = [&](FriendsRead read) -> kit::Task<std::optional<Json>> {
    if (read == FriendsRead::cached) co_return cached;
    if (freshFails) throw std::runtime_error("unreachable");
    co_return fresh;
  };
  h.sources.friendTile = [](const Json& f, std::function<void(std::string)>,
                            std::function<void(Json)>) -> kit::ViewPtr {
    return kit::text("@" + f["username"].get<std::string>());
  };
  h.render();
  EXPECT_TRUE(h.shows("Сейчас слушают"));
  EXPECT_FALSE(h.shows("@old"));
  EXPECT_FALSE(h.shows("@quiet"));
  std::vector<std::string> tiles;
  for (const auto& t : h.texts())
    if (t.starts_with("@")) tiles.push_back(t);
  EXPECT_EQ(tiles, (std::vector<std::string>{"@dj", "@online"}));

  // Signed out: the strip is never loaded.
  SearchHarness out;
  out.fake.signedIn = false;
  out.sources.friendsActivity = h.sources.friendsActivity;
  out.sources.friendTile = h.sources.friendTile;
  out.render();
  EXPECT_FALSE(out.shows("Сейчас слушают"));
  EXPECT_TRUE(out.shows("Найдите трек, артиста или строчку из песни"));

  // A failed fresh read keeps the cached list.
  SearchHarness failing;
  failing.sources.friendsActivity = h.sources.friendsActivity;
  failing.sources.friendTile = h.sources.friendTile;
  freshFails = true;
  failing.render();
  EXPECT_TRUE(failing.shows("@old"));
}
