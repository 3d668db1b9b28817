// The whole shell drawn headless at the default and the compact size, in
// Russian and English and in every theme preset, compared with goldens
// (ZEVO_UPDATE_GOLDENS=1 rewrites them).
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/root_app.h"
#include "ui/base/app_fonts.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/frame/shell_panels.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/tests/shell_fixture.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

using shell_fixture::StillPlayback;
using shell_fixture::twoPlaylists;

std::string fmt_name(const char* lang, double w, double h, const char* preset) {
  return std::string("shell_") + preset + "_" + std::to_string(int(w)) + "x" +
         std::to_string(int(h)) + "_" + lang;
}

class ShellGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  ShellGoldenTest() : override_(clock_) {
    saved_ = playlistBackend();
    playlistBackend().myPlaylists = twoPlaylists;
    installShellPlayback(&playback_);
    // The unified search field in the top bar, idle (no sources behind it).
    savedSlots_ = shellSlots();
    shellSlots().search = [](ShellSearchHandles h) {
      return makeUnifiedSearchSlot(std::move(h), QuickSearchSources{});
    };
  }
  ~ShellGoldenTest() override {
    shellSlots() = savedSlots_;
    installShellPlayback(nullptr);
    playlistBackend() = saved_;
    i18n::uiLanguage().set("ru");
  }

  kit::CairoSurface frame(kit::UiRoot& root, kit::Size size) {
    // The first frame starts the playlist load; the second shows it.
    for (int i = 0; i < 2; ++i) {
      kit::CairoSurface img(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), size);
      clock_.settle();
      if (i == 1) return img;
    }
    return kit::CairoSurface(nullptr);
  }

  void expectGolden(const std::string& name, kit::Size size) {
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    auto img = frame(root, size);
    const fs::path golden = fs::path(ZEVO_SOURCE_DIR) / "ui/app/tests/golden" / (name + ".png");
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, out.path(), {24, 400, {}})) << name;
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  StillPlayback playback_;
  PlaylistBackend saved_;
  ShellSlots savedSlots_;
  UiPreferences prefs;
  MemorySettings settings;
  test::TempDir out;
};

TEST_F(ShellGoldenTest, BothSizesInBothLanguages) {
  struct Case {
    const char* lang;
    double w, h;
  };
  const Case cases[] = {{"ru", 1280, 820}, {"ru", 1000, 700}, {"en", 1280, 820}, {"en", 1000, 700}};
  for (const auto& c : cases) {
    const std::string name = fmt_name(c.lang, c.w, c.h, "obsidian_violet");
    SCOPED_TRACE(name);
    i18n::uiLanguage().set(c.lang);
    expectGolden(name, {c.w, c.h});
  }
}

TEST_F(ShellGoldenTest, EveryPresetAtBothSizesInBothLanguages) {
  for (const char* preset :
       {"obsidian_gold", "amoled_mono", "studio_graphite", "midnight_cyber", "crimson_vinyl"}) {
    for (const char* lang : {"ru", "en"}) {
      for (const kit::Size size : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
        const std::string name = fmt_name(lang, size.width, size.height, preset);
        SCOPED_TRACE(name);
        i18n::uiLanguage().set(lang);
        prefs.themePresetId.set(preset);
        expectGolden(name, size);
      }
    }
  }
}

// A notice (the wave skipping a track it cannot play) sits above the player
// bar, never on its buttons; the bar and the notice as drawn.
TEST_F(ShellGoldenTest, ANoticeSitsAboveThePlayerBar) {
  const kit::Size size{1280, 820};
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  (void)frame(root, size);
  ASSERT_NE(appPorts().notices, nullptr);
  appPorts().notices->showNotice("Трек недоступен — включаю следующий", 4);
  auto img = frame(root, size);
  const kit::RenderNode* snack = nullptr;
  const kit::RenderNode* bar = nullptr;
  std::function<void(const kit::RenderNode*)> walk = [&](const kit::RenderNode* n) {
    if (auto* p = dynamic_cast<const kit::RenderParagraph*>(n)) {
      if (p->textLayout().text() == "Трек недоступен — включаю следующий") snack = n;
      if (p->textLayout().text() == "Northern Lights") bar = n;
    }
    for (auto& c : n->children()) walk(c.get());
  };
  walk(root.renderRoot());
  ASSERT_NE(snack, nullptr);
  ASSERT_NE(bar, nullptr);
  // The bar's box: 80 high, 2 above the window's bottom edge.
  const double barTop = size.height - 2 - kPlayerBarHeight;
  EXPECT_LT(snack->rectIn(nullptr).bottom, barTop) << "the notice covers the bar";
  EXPECT_GT(bar->rectIn(nullptr).top, barTop);
  const fs::path golden =
      fs::path(ZEVO_SOURCE_DIR) / "ui/app/tests/golden/shell_notice_above_bar.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, out.path(), {24, 400, {}}));
}

}  // namespace
}  // namespace zevo::ui
