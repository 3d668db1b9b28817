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
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/root_app.h"
#include "ui/base/app_fonts.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/frame/app_snack_bar.h"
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

// A notice shown from a dialog or a sheet over the shell (a poster's
// "Сохранено: …") covers neither the player bar, whose buttons it would
// still lie on when the dialog has gone, nor the box it came from: below a
// small dialog, above one that reaches down to the bar, above a sheet.
TEST_F(ShellGoldenTest, ANoticeFromADialogOrASheetKeepsOffThePlayerBarAndTheirBox) {
  const kit::Size size{1280, 820};
  kit::BuildContext* page = nullptr;
  shellSlots().pageFor(DesktopNavTab::home) = [&page](const ShellPageArgs&) -> kit::ViewPtr {
    return kit::builder([&page](kit::BuildContext& ctx) {
      page = &ctx;
      return kit::sizedBox(0, 0);
    });
  };
  struct Case {
    const char* name;
    bool sheet;
    double width, height;
  };
  const Case cases[] = {{"small dialog", false, 320, 200},
                        {"the week poster's dialog", false, 480, 570},
                        {"sheet", true, 560, 580}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    (void)frame(root, size);
    ASSERT_NE(page, nullptr) << "the home page was not built";
    kit::BuildContext* box = nullptr;
    auto content = [&box, c](kit::BuildContext&) {
      return kit::builder([&box, c](kit::BuildContext& ctx) {
        box = &ctx;
        return kit::sizedBox(c.width, c.height);
      });
    };
    if (c.sheet) {
      kit::showBottomSheet(*page, content);
    } else {
      kit::showDialog(*page, content, {.maxWidth = c.width});
    }
    // Frames 100 ms apart until it has come in whole.
    std::int64_t nowUs = 0;
    for (int i = 0; i < 6; ++i) {
      clock_.advance(std::chrono::milliseconds(100));
      nowUs += 100'000;
      root.beginFrame(kit::FrameTime(nowUs));
      (void)frame(root, size);
    }
    ASSERT_NE(box, nullptr);
    showAppSnackBar(*box, "Сохранено: /home/anna/Downloads/zevo-week-2026-03-11.png", "Копировать",
                    [] {});
    (void)frame(root, size);
    const kit::RenderNode* text = nullptr;
    std::function<void(const kit::RenderNode*)> walk = [&](const kit::RenderNode* n) {
      if (auto* p = dynamic_cast<const kit::RenderParagraph*>(n))
        if (p->textLayout().text().starts_with("Сохранено: ")) text = n;
      for (auto& child : n->children()) walk(child.get());
    };
    walk(root.renderRoot());
    ASSERT_NE(text, nullptr);
    // The notice's box: the first around its text with room for 12 px above
    // and below it.
    const kit::RenderNode* notice = text;
    while (notice->parent() &&
           notice->rectIn(nullptr).height() < text->rectIn(nullptr).height() + 24 - 0.5)
      notice = notice->parent();
    const double top = notice->rectIn(nullptr).top, bottom = notice->rectIn(nullptr).bottom;
    EXPECT_LT(bottom, size.height - 2 - kPlayerBarHeight) << "the notice covers the bar";
    const kit::Rect b = box->renderNode()->rectIn(nullptr);
    EXPECT_TRUE(bottom <= b.top || top >= b.bottom)
        << "the notice (" << top << ".." << bottom << ") covers its box (" << b.top << ".."
        << b.bottom << ")";
    page = nullptr;
  }
}

}  // namespace
}  // namespace zevo::ui
