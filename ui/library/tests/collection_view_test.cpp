// The collection view on the real core: its header scrolls away with the
// rows in one scroll area, over a decorative backdrop that rests once the
// header is 300 px up; the column header above the rows; the first twelve
// rows enter after the header and later ones do not; the cover carries the
// collection's shared-element key.
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/painters/animated_decor_tile.h"
#include "ui/library/tests/library_page_fixture.h"

namespace zevo::ui {
namespace {

using namespace library_testing;

// Every element below the root whose view is a V, in tree order.
template <class V>
std::vector<const V*> viewsOf(kit::UiRoot& root) {
  std::vector<const V*> out;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    if (auto* v = dynamic_cast<const V*>(&e.view())) out.push_back(v);
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return out;
}

kit::Element* keyed(kit::UiRoot& root, const std::string& key) {
  kit::Element* found = nullptr;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    if (found) return;
    if (e.view().key == kit::Key(key) && e.renderNode()) {
      found = &e;
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

class CollectionView : public LibraryPageOnCore {
 protected:
  // A playlist of `n` rows, "Row 0" first.
  core::Playlist longPlaylist(int n) {
    const core::Playlist list = await(native::createPlaylist("Длинный"));
    for (int i = 0; i < n; ++i)
      await(native::addTrackToPlaylist(
          list.id, track(std::to_string(7000 + i), "Row " + std::to_string(i), "R", 100)));
    return list;
  }
  std::optional<bool> backdropActive() {
    auto tiles = viewsOf<AnimatedDecorTile>(root_);
    if (tiles.empty()) return std::nullopt;
    return tiles.front()->opts.active;
  }
};

TEST_F(CollectionView, TheHeaderScrollsAwayWithTheRowsAndItsBackdropRestsPast300Px) {
  const core::Playlist list = longPlaylist(30);
  show(false, list.id, {1000, 700});
  ASSERT_TRUE(showsText("Row 0"));
  settleFrames();
  EXPECT_TRUE(hasText("Название") || hasText("НАЗВАНИЕ")) << "the column header above the rows";
  kit::Element* cover = keyed(root_, "desktop_col_hero_pl_" + list.id);
  ASSERT_TRUE(cover) << "the cover carries the shared-element key";
  const double top = cover->renderNode()->rectIn(nullptr).top;
  EXPECT_EQ(backdropActive(), std::optional<bool>(true));

  kit::testing::FakePointer finger(root_, 3, kit::PointerDeviceKind::touch);
  finger.down({700, 650});
  dragUp(finger, 700, 640, 200);
  finger.up();
  settleFrames();
  if (kit::Element* moved = keyed(root_, "desktop_col_hero_pl_" + list.id)) {
    EXPECT_LT(moved->renderNode()->rectIn(nullptr).top, top - 300) << "scrolled with the rows";
  }
  EXPECT_EQ(backdropActive(), std::optional<bool>(false));
  await(native::deletePlaylist(list.id));
}

TEST_F(CollectionView, TheFirstTwelveRowsEnterAfterTheHeaderAndLaterOnesDoNot) {
  const core::Playlist list = longPlaylist(30);
  show(false, list.id, {1000, 1400});
  ASSERT_TRUE(showsText("Row 13"));
  std::vector<int> indexes;
  for (const StaggeredEntrance* e : viewsOf<StaggeredEntrance>(root_))
    indexes.push_back(e->options.index);
  std::sort(indexes.begin(), indexes.end());
  std::vector<int> want;
  for (int i = 0; i <= 12; ++i) want.push_back(i);  // the header, then rows 1 to 12
  EXPECT_EQ(indexes, want);
  await(native::deletePlaylist(list.id));
}

// The header's total length keeps whole minutes: 90 s is a minute, not
// two, and 3,580 s is 59 minutes, not an hour.
TEST_F(CollectionView, TheSummaryCutsTheTotalLengthToWholeMinutes) {
  struct Case {
    std::vector<double> durations;
    const char* lang;
    std::string summary;
  };
  const Case cases[] = {
      {{90}, "ru", "1 трек · 1 мин"},
      {{3580}, "ru", "1 трек · 59 мин"},
      {{200.4, 0, 3600}, "ru", "3 трека · 1 ч 3 мин"},
      {{59.5}, "ru", "1 трек · 1 мин"},
      {{29}, "ru", "1 трек · 0 мин"},
      {{-5, 0}, "ru", "2 трека · 0 мин"},
      {{7199}, "en", "1 track · 1 h 59 min"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    i18n::uiLanguage().set(c.lang);
    const core::Playlist list = await(native::createPlaylist("Длина"));
    for (double d : c.durations)
      await(native::addTrackToPlaylist(
          list.id, track(std::to_string(8000 + serial++), "Трек", "Артист", d)));
    root_.setView(nullptr);  // a fresh navigator: it keeps the page it was made with
    show(false, list.id, {1000, 700});
    EXPECT_TRUE(showsText(c.summary));
    await(native::deletePlaylist(list.id));
  }
  i18n::uiLanguage().set("ru");
}

TEST_F(CollectionView, TheFavouritesCoverCarriesItsOwnKey) {
  show(true, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("3 трека · 8 мин"));
  EXPECT_TRUE(keyed(root_, "desktop_col_hero_fav"));
}

}  // namespace
}  // namespace zevo::ui
