// The track menus' views drawn headless and compared with goldens, in
// Russian and English: the full track menu's sheet at 560 px, the
// add-to-playlist dialog at 480 × 580 and 440 × 280 (its list and its
// creation form), the playlist picker sheet, and the selection bar at each
// of its button sizes.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/common/tracks/track_selection.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/tests/menu_views_fixture.h"
#include "ui/menus/track_menu_sheet.h"
#include "ui/menus/track_selection_bar.h"

namespace zevo::ui {
namespace {

using namespace menus_testing;

// Five playlists, p0 to p4, with no two of the same length: i * 3 + 1 gives 1, 4, 7, 10 and 13
// tracks.
std::vector<core::Playlist> playlists() {
  std::vector<core::Playlist> out;
  const char* names[] = {"Дорога домой", "Focus", "Вечер", "Running 5k", "Старое доброе"};
  for (int i = 0; i < 5; ++i) {
    core::Playlist p;
    p.id = "p" + std::to_string(i);
    p.name = names[i];
    for (int k = 0; k < i * 3 + 1; ++k) p.tracks.push_back(track(std::to_string(k), "T", "A"));
    out.push_back(p);
  }
  return out;
}

// The menu opens over an empty page, so the golden shows the sheet alone. The language is set
// before show, because page and sheet are both built after it and take their texts from it.
TEST_F(MenuViews, TheTrackMenuSheet) {
  installTrackMenu();
  for (const char* lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    i18n::uiLanguage().set(lang);
    show({560, 760}, [] { return kit::sizedBox(std::nullopt, std::nullopt); });
    TrackMenuRequest r;
    r.track = track("https://soundcloud.com/dawn/night-drive", "Night Drive", "Dawn Patrol");
    r.onRemove = [] {};
    ASSERT_TRUE(navCtx_);
    showTrackMenu(*navCtx_, r);
    settle();
    // translate takes the Russian text as its key, so one line checks both languages. The
    // assertion stops the test before it compares the image of a sheet that did not open.
    ASSERT_TRUE(hasText(i18n::translate("Радио по треку")));
    EXPECT_TRUE(golden(std::string("track_menu_sheet_") + lang + "_560"));
  }
  // The builder is held outside the fixture, so it is emptied here rather than left for the tests
  // that follow.
  setTrackMenuBuilder({});
}

TEST_F(MenuViews, TheAddToPlaylistDialogAndThePicker) {
  // One steps object serves every case: the views are drawn and nothing in them is tapped, so it
  // stays in its first state.
  auto steps = std::make_shared<AddToPlaylistSteps>(
      std::vector<core::Track>{track("1", "Night Drive", "Dawn Patrol")}, ActionScope::root(),
      [](bool) {});
  struct Case {
    const char* name;
    kit::Size size;
    bool creating;
  };
  const Case cases[] = {{"add_to_playlist", {480, 580}, false},
                        {"add_to_playlist_create", {440, 280}, true}};
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + lang);
      show(c.size,
           [&c, steps] { return kit::center(addToPlaylistSheet(playlists(), steps, c.creating)); });
      // The name joins case, language and size, as in add_to_playlist_ru_480x580, so each
      // combination has an image of its own.
      EXPECT_TRUE(golden(std::string(c.name) + "_" + lang + "_" +
                         std::to_string(int(c.size.width)) + "x" +
                         std::to_string(int(c.size.height))));
    }
    SCOPED_TRACE(std::string("picker ") + lang);
    show({560, 620}, [] {
      return kit::align(kit::Alignment::bottomCenter(),
                        playlistPickerSheet(
                            playlists(), [](core::Playlist) {}, [] {}));
    });
    ASSERT_TRUE(hasText(i18n::translate("Новый плейлист")));
    EXPECT_TRUE(golden(std::string("playlist_picker_") + lang + "_560"));
  }
}

// The picker searches its playlists from six of them on; five show none.
TEST_F(MenuViews, ThePickerOffersASearchFromSixPlaylists) {
  // playlists() gives five, so the second pass adds the sixth by hand. Its name is looked for
  // below to show that the list follows as well as the search field.
  for (std::size_t n : {5u, 6u}) {
    SCOPED_TRACE(n);
    std::vector<core::Playlist> lists = playlists();
    if (n == 6) lists.push_back({"p5", "Ещё один", {}});
    show({560, 700}, [lists] {
      return kit::align(kit::Alignment::bottomCenter(), playlistPickerSheet(
                                                            lists, [](core::Playlist) {}, [] {}));
    });
    ASSERT_TRUE(hasText("Новый плейлист"));
    // The search field, known by its magnifier glyph.
    EXPECT_EQ(hasText("\uE8B6"), n == 6);
    EXPECT_EQ(hasText("Ещё один"), n == 6);
  }
}

TEST_F(MenuViews, TheSelectionBarAtEachButtonSize) {
  std::vector<core::Track> tracks;
  for (int i = 0; i < 12; ++i) tracks.push_back(track(std::to_string(i), "T", "A"));
  auto selection = std::make_shared<TrackSelection>([tracks] { return tracks; });
  selection->select(tracks[0]);
  selection->select(tracks[3]);
  selection->select(tracks[7]);
  struct Case {
    double width;
    double button;
  };
  // The bar's width less its margins (8 px below 420, else 16) picks the
  // button size.
  const Case cases[] = {{300, 28}, {340, 31}, {380, 34}, {440, 37}, {560, 42}};
  // 300 less two margins of 8 leaves 284 and a 28 px button; 440 less two of 16 leaves 408 and a
  // 37 px one. The sizes are checked before any drawing because the golden names below are made
  // from them.
  for (const Case& c : cases) {
    const double margin = c.width < 420 ? 8 : 16;
    ASSERT_EQ(selectionButtonSize(c.width - 2 * margin), c.button) << c.width;
  }
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(int(c.width)) + " " + lang);
      // The views share one selection, so its three tracks must stay selected through all ten
      // passes.
      show({c.width, 120}, [selection] {
        return kit::align(kit::Alignment::bottomCenter(),
                          trackSelectionBar({.selection = selection, .onRemove = noRemoval}));
      });
      // The std::string makes this compare the text; two plain char pointers would be compared by
      // address.
      EXPECT_TRUE(hasText(lang == std::string("ru") ? "Выбрано: 3" : "Selected: 3"));
      EXPECT_TRUE(
          golden(std::string("selection_bar_") + lang + "_" + std::to_string(int(c.button))));
    }
  }
}

}  // namespace
}  // namespace zevo::ui
