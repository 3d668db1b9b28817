// The search page's best matches above its rows: the artist as a round
// cover tile with its play button, the first result as the track's cover
// tile, which plays it alone and pauses it while it plays.
#include <gtest/gtest.h>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/catalogue/pages/search_page.h"
#include "ui/catalogue/pages/tests/page_fakes.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/tests/shell_fixture.h"

using namespace zevo::ui;
using namespace zevo::ui::testing;
namespace kit = zevo::kit;

namespace {

using TilePlayer = shell_fixture::ToldPlayback;

struct BestMatchHarness : PageRoot {
  FakeSources fake;
  PageSources sources = fake.sources();
  TilePlayer tilePlayer;
  int serial = 0;

  BestMatchHarness() {
    installShellPlayback(&tilePlayer);
    fake.search["all|molchat doma"] = {track("soundcloud", "1", "Судно", "Molchat Doma"),
                                       track("youtube", "2", "Клетка", "Molchat Doma")};
    zevo::core::ArtistInfo info;
    info.name = "Molchat Doma";
    info.subtitle = "1234";
    info.tracks = {track("youtube", "7", "Sudno"), track("youtube", "8", "Toska")};
    fake.artists["youtube|molchat doma"] = info;
  }
  ~BestMatchHarness() { installShellPlayback(nullptr); }
  // The query and a new serial together, then the answers.
  void submit(const std::string& q) {
    ++serial;
    nav.searchQuery = q;
    show(kit::navigator([this](kit::BuildContext&) {
      return searchPage({.nav = &nav, .submitSerial = serial, .sources = &sources});
    }));
    frames();
  }
  // The top of the element keyed `key`, or none.
  std::optional<double> topOf(const std::string& key) {
    std::optional<double> top;
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      if (top) return;
      if (e.view().key == kit::Key(key) && e.renderNode()) {
        top = e.renderNode()->rectIn(nullptr).top;
        return;
      }
      e.visitChildren(visit);
    };
    if (root.rootElement()) visit(*root.rootElement());
    return top;
  }
};

}  // namespace

TEST(SearchBestMatches, TheArtistAndTheBestTrackAreCoverTilesAboveTheRows) {
  BestMatchHarness h;
  h.submit("molchat doma");
  const auto artist = h.topOf("search_best_artist");
  const auto best = h.topOf("search_best_track");
  const auto firstRow = h.centreOf("Судно", 1);
  ASSERT_TRUE(artist && best && firstRow);
  EXPECT_LT(*artist, *best);
  EXPECT_LT(*best, firstRow->y) << "the rows follow the best matches";
  EXPECT_TRUE(h.shows("Исполнитель · YouTube Music · 1,2 тыс. подписчиков"));
  EXPECT_TRUE(h.shows("Клетка")) << "every result keeps its row";

  // The artist tile's play button (the page's first) plays its tracks.
  ASSERT_TRUE(h.tap("play_arrow"));
  ASSERT_EQ(h.fake.player.calls, (std::vector<std::string>{"queue 0"}));
  EXPECT_EQ(h.fake.player.queues[0].size(), 2u);
  EXPECT_EQ(h.fake.player.queues[0][0].id, "7");
}

TEST(SearchBestMatches, WithoutResultsThereIsNoBestTrack) {
  BestMatchHarness h;
  h.submit("qqqq");
  EXPECT_TRUE(h.shows("Ничего не найдено"));
  EXPECT_FALSE(h.topOf("search_best_track"));
  EXPECT_FALSE(h.topOf("search_best_artist"));
}

TEST(SearchBestMatches, TheBestTrackPlaysAlonePausesWhilePlayingAndResumes) {
  BestMatchHarness h;
  h.submit("molchat doma");
  ASSERT_TRUE(h.tap("Судно"));  // the tile comes before the rows
  ASSERT_EQ(h.tilePlayer.calls, (std::vector<std::string>{"queue 1 from 0 1"}));
  EXPECT_TRUE(h.fake.player.calls.empty()) << "not the whole list";

  h.tilePlayer.set(track("soundcloud", "1", "Судно", "Molchat Doma"), true);
  h.frames();
  EXPECT_TRUE(h.shows("pause"));
  ASSERT_TRUE(h.tap("Судно"));
  EXPECT_EQ(h.tilePlayer.calls.back(), "pause");
  h.tilePlayer.set(h.tilePlayer.current, false);
  h.frames();
  ASSERT_TRUE(h.tap("Судно"));
  EXPECT_EQ(h.tilePlayer.calls.back(), "play");
}
