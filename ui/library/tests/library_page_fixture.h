#pragma once
// The library page tests' fixture on the real core (the tests run beside
// libzevo_core.so): a library with three favourites and two playlists, a
// root driven by the virtual clock, taps, long presses, texts on screen
// and goldens.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/color_choice.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/tracks/favourites.h"
#include "ui/downloads/downloads_module.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"
#include "ui/downloads/offline_store.h"
#include "ui/library/library_backend.h"
#include "ui/library/library_data.h"
#include "ui/library/library_page.h"
#include "ui/library/library_tiles.h"
#include "ui/library/playlist_page.h"
#include "ui/library/tests/recording_playback.h"
#include "ui/library/tile_cover.h"
#include "ui/library/tile_style_sheet.h"
#include "ui/library/tiles_layout.h"
#include "ui/menus/menus_module.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui::library_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline core::Track track(std::string id, std::string title, std::string artist, double duration) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = duration;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

inline bool pumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (kit::drain_main_context() == 0) g_usleep(1000);
  }
  return true;
}

template <class T>
T await(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

// The paragraph with this text and its centre in root coordinates.
inline bool centreOf(kit::RenderNode* n, const std::string& text, kit::Offset at,
                     kit::Offset* centre) {
  at = {at.x + n->parentData().offset.x, at.y + n->parentData().offset.y};
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) {
    // Where it is drawn: offsets alone miss the transforms above it (a
    // dialog's buttons sat one button off).
    const kit::Rect r = p->rectIn(nullptr);
    *centre = {r.left + r.width() / 2, r.top + r.height() / 2};
    return true;
  }
  for (auto& c : n->children()) {
    if (centreOf(c.get(), text, at, centre)) return true;
  }
  return false;
}

// Centres (root coordinates) of the boxes of this size.
inline void boxesOfSize(kit::RenderNode* n, kit::Size size, kit::Offset at,
                        std::vector<kit::Offset>* out) {
  at = {at.x + n->parentData().offset.x, at.y + n->parentData().offset.y};
  if (n->size().width == size.width && n->size().height == size.height)
    out->push_back({at.x + size.width / 2, at.y + size.height / 2});
  for (auto& c : n->children()) boxesOfSize(c.get(), size, at, out);
}

class LibraryPageOnCore : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, dir_->path().c_str(), 1);
    registerSourceTreeFonts();
    auto& core = native::NativeCore::instance();
    if (!core.initialised()) {
      ASSERT_NO_THROW(await(core.init()));
    }
    await(native::initLibrary((dir_->path() / "library").string()));
    // Two playlists and three favourites, one of them in a playlist too.
    const core::Playlist road = await(native::createPlaylist("Дорога домой"));
    const core::Playlist focus = await(native::createPlaylist("Focus"));
    for (auto t :
         {track("1", "Night Drive", "Dawn Patrol", 185),
          track("2", "Северное сияние", "Аврора", 242.4), track("3", "Kettle Song", "  ", 61)}) {
      ASSERT_TRUE(await(native::toggleFavorite(t)));
    }
    await(native::addTrackToPlaylist(road.id, track("1", "Night Drive", "Dawn Patrol", 185)));
    await(native::addTrackToPlaylist(road.id, track("4", "Morning", "Kettle", 3600)));
    (void)focus;
  }

  void SetUp() override {
    i18n::uiLanguage().set("ru");
    // Outside the year in review: no year banner in the pictures.
    statsWallClock() = [] { return localDateMs(2026, 3, 11) + 12 * 3600 * 1000; };
    libraryCache().clear();
    TilesLayout::useStoreForTesting(&settings_);
    saved_ = playlistBackend();
    savedLibrary_ = libraryBackend();
  }
  void TearDown() override {
    root_.setView(nullptr);
    playlistBackend() = saved_;
    libraryBackend() = savedLibrary_;
    TilesLayout::useStoreForTesting(nullptr);
    statsWallClock() = {};
    i18n::uiLanguage().set("ru");
  }

  void showView(kit::ViewPtr page, kit::Size size) {
    size_ = size;
    kit::MediaData media;
    media.size = size;
    media.disableAnimations = true;
    root_.setView(nullptr);
    root_.setView(
        kit::navigator([media, page](kit::BuildContext&) { return kit::mediaScope(media, page); }));
    frame();
  }
  // The header's 44 px buttons right of "Перемешать": the offline button
  // (when the collection can be downloaded) and "Ещё", the last one.
  std::vector<kit::Offset> headerButtons() {
    kit::Offset shuffle{0, 0};
    std::vector<kit::Offset> row;
    if (!centreOf(root_.renderRoot(), i18n::translate("Перемешать"), {0, 0}, &shuffle)) return row;
    std::vector<kit::Offset> boxes;
    boxesOfSize(root_.renderRoot(), {44, 44}, {0, 0}, &boxes);
    for (kit::Offset b : boxes)
      if (std::abs(b.y - shuffle.y) < 4 && b.x > shuffle.x) row.push_back(b);
    std::sort(row.begin(), row.end(), [](kit::Offset a, kit::Offset b) { return a.x < b.x; });
    row.erase(std::unique(row.begin(), row.end(),
                          [](kit::Offset a, kit::Offset b) { return std::abs(a.x - b.x) < 1; }),
              row.end());
    return row;
  }
  void tapAt(kit::Offset at) {
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap(at);
    clock_.advance(60ms);
    frame();
  }
  void tapMoreButton() {
    const auto row = headerButtons();
    ASSERT_FALSE(row.empty());
    tapAt(row.back());
  }
  void tapText(const std::string& text) {
    kit::Offset centre{0, 0};
    ASSERT_TRUE(centreOf(root_.renderRoot(), text, {0, 0}, &centre)) << text;
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap(centre);
    clock_.advance(60ms);
    frame();
  }
  // A finger held on the paragraph with this text (a row's selection).
  void longPressText(const std::string& text) {
    kit::Offset at{0, 0};
    ASSERT_TRUE(centreOf(root_.renderRoot(), text, {0, 0}, &at)) << text;
    kit::testing::FakePointer finger(root_, 2, kit::PointerDeviceKind::touch);
    finger.down(at);
    clock_.advance(700ms);
    frame();
    finger.up();
  }
  // The last paragraph with this text (a bar's or dialog's button drawn
  // above the page's own).
  void tapLastText(const std::string& text) {
    std::vector<kit::RenderParagraph*> all;
    std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
        all.push_back(p);
      for (auto& c : n->children()) walk(c.get());
    };
    walk(root_.renderRoot());
    ASSERT_FALSE(all.empty()) << text;
    const kit::Rect r = all.back()->rectIn(nullptr);
    tapAt({r.left + r.width() / 2, r.top + r.height() / 2});
  }
  std::string playlistIdOf(const std::string& name) {
    for (const auto& p : await(native::myPlaylists()))
      if (p.name == name) return p.id;
    return "";
  }
  void show(bool favourites, std::optional<std::string> id, kit::Size size) {
    size_ = size;
    kit::MediaData media;
    media.size = size;
    media.disableAnimations = true;
    root_.setView(kit::navigator([this, media, favourites, id](kit::BuildContext&) {
      return kit::mediaScope(media, libraryPage(&nav_, favourites, id));
    }));
    frame();
  }
  void frame() {
    img_ = kit::CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img_.get()));
    cairo_set_source_rgb(cr.get(), 0.027, 0.027, 0.043);
    cairo_paint(cr.get());
    root_.render(cr.get(), size_);
  }
  // Until the page shows `text`, with frames in between (core replies and
  // the width report land between them).
  bool showsText(const std::string& text) {
    return pumpUntil([&] {
      clock_.advance(1ms);
      frame();
      return hasText(text);
    });
  }
  bool hasText(const std::string& text) {
    for (const auto& t : kit::testing::textsOf(root_))
      if (t == text) return true;
    return false;
  }
  // Frames on the frame clock: a sheet or dialog slides in.
  void slideSheet() {
    for (int i = 0; i < 40; ++i) {
      sheetClock_ += kit::FrameTime(16'000);
      root_.beginFrame(sheetClock_);
      clock_.advance(16ms);
      kit::drain_main_context();
      frame();
    }
  }
  void settleFrames() {
    for (int i = 0; i < 40; ++i) {
      clock_.advance(16ms);
      kit::drain_main_context();
      frame();
    }
  }
  // A new playlist of twelve rows titled `prefix` 0 to 11, their ids from
  // `firstId` on.
  core::Playlist twelveRowPlaylist(const std::string& name, const std::string& prefix,
                                   int firstId) {
    const core::Playlist list = await(native::createPlaylist(name));
    for (int i = 0; i < 12; ++i)
      await(native::addTrackToPlaylist(
          list.id, track(std::to_string(firstId + i), prefix + " " + std::to_string(i),
                         prefix.substr(0, 1), 100)));
    return list;
  }
  // A finger already down, moved up from `fromY` to `toY` 20 px a frame at `x`.
  void dragUp(kit::testing::FakePointer& finger, double x, int fromY, int toY) {
    for (int y = fromY; y >= toY; y -= 20) {
      clock_.advance(16ms);
      finger.moveTo({x, double(y)});
      frame();
    }
  }
  ::testing::AssertionResult golden(const std::string& name) {
    auto path = fs::path(ZEVO_SOURCE_DIR) / "ui/library/tests/golden" / (name + ".png");
    return zevo::test::matches_golden(img_.get(), path, tmp_.path(), {24, 400, {}});
  }

  static inline zevo::test::TempDir* dir_ = nullptr;
  zevo::test::TempDir tmp_;
  kit::VirtualClock clock_;
  kit::ClockOverride use_{clock_};
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  kit::UiRoot root_;
  kit::CairoSurface img_;
  kit::Size size_{1280, 820};
  kit::FrameTime sheetClock_{1'000'000};
  PlaylistBackend saved_;
  LibraryBackend savedLibrary_;
};

}  // namespace zevo::ui::library_testing
