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
#include "ui/app/i18n/translate.h"
#include "ui/app/tests/source_tree_fonts.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/common/tracks/track_selection.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/track_menu_sheet.h"
#include "ui/menus/track_selection_bar.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

core::Track track(std::string id, std::string title, std::string artist) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = 200;
  return t;
}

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

kit::Task<void> noRemoval(std::vector<core::Track>) {
  co_return;
}

class MenuViews : public ::testing::Test {
 protected:
  void SetUp() override { registerSourceTreeFonts(); }
  void TearDown() override {
    root_.setView(nullptr);
    i18n::uiLanguage().set("ru");
  }

  void show(kit::Size size, std::function<kit::ViewPtr()> page) {
    size_ = size;
    kit::MediaData media;
    media.size = size;
    media.disableAnimations = true;
    root_.setView(nullptr);
    root_.setView(kit::navigator([media, page](kit::BuildContext& ctx) {
      navCtx_ = &ctx;
      return kit::mediaScope(media, page());
    }));
    settle();
  }
  void frame() {
    img_ = kit::CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img_.get()));
    cairo_set_source_rgb(cr.get(), 0.027, 0.027, 0.043);
    cairo_paint(cr.get());
    root_.render(cr.get(), size_);
  }
  // Frames on the frame clock, so sheets and dialogs finish coming in.
  void settle() {
    for (int i = 0; i < 40; ++i) {
      frameClock_ += kit::FrameTime(16'000);
      root_.beginFrame(frameClock_);
      clock_.advance(16ms);
      kit::drain_main_context();
      frame();
    }
  }
  bool hasText(const std::string& text) {
    for (const auto& t : kit::testing::textsOf(root_))
      if (t == text) return true;
    return false;
  }
  ::testing::AssertionResult golden(const std::string& name) {
    auto path = fs::path(ZEVO_SOURCE_DIR) / "ui/menus/tests/golden" / (name + ".png");
    return zevo::test::matches_golden(img_.get(), path, tmp_.path(), {24, 400, {}});
  }

  static inline kit::BuildContext* navCtx_ = nullptr;
  zevo::test::TempDir tmp_;
  kit::VirtualClock clock_;
  kit::ClockOverride use_{clock_};
  kit::UiRoot root_;
  kit::CairoSurface img_;
  kit::Size size_{560, 760};
  kit::FrameTime frameClock_{1'000'000};
};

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
    ASSERT_TRUE(hasText(i18n::translate("Радио по треку")));
    EXPECT_TRUE(golden(std::string("track_menu_sheet_") + lang + "_560"));
  }
  setTrackMenuBuilder({});
}

TEST_F(MenuViews, TheAddToPlaylistDialogAndThePicker) {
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
  for (std::size_t n : {5u, 6u}) {
    SCOPED_TRACE(n);
    std::vector<core::Playlist> lists = playlists();
    if (n == 6) lists.push_back({"p5", "Ещё один", {}});
    show({560, 700}, [lists] {
      return kit::align(kit::Alignment::bottomCenter(), playlistPickerSheet(
                                                            lists, [](core::Playlist) {}, [] {}));
    });
    ASSERT_TRUE(hasText("Новый плейлист"));
    // The search field, known by its icon.
    EXPECT_EQ(hasText("search"), n == 6);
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
  for (const Case& c : cases) {
    const double margin = c.width < 420 ? 8 : 16;
    ASSERT_EQ(selectionButtonSize(c.width - 2 * margin), c.button) << c.width;
  }
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(int(c.width)) + " " + lang);
      show({c.width, 120}, [selection] {
        return kit::align(kit::Alignment::bottomCenter(),
                          trackSelectionBar({.selection = selection, .onRemove = noRemoval}));
      });
      EXPECT_TRUE(hasText(lang == std::string("ru") ? "Выбрано: 3" : "Selected: 3"));
      EXPECT_TRUE(
          golden(std::string("selection_bar_") + lang + "_" + std::to_string(int(c.button))));
    }
  }
}

}  // namespace
}  // namespace zevo::ui
