// "Поделиться" of the week's poster on a real private session bus: the
// poster is written to $TMPDIR/zevo-week.png and handed, as a descriptor,
// to the portal's "open with" chooser where a portal answers; where none
// answers the picture goes to the clipboard with the share text beside it,
// and the app says so. The year card shares its own poster the same way.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/dbus_environment.h"
#include "tests/support/fake_portal.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/widgets/focus.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/stats/poster_files.h"
#include "ui/stats/tests/page_view.h"
#include "ui/stats/tests/stats_fixture.h"
#include "ui/stats/week_card.h"
#include "ui/stats/year_review_page.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const kBus = zevo::test::installSessionBus();

int pngWidth(const std::vector<std::uint8_t>& bytes) {
  std::pair<const std::uint8_t*, std::size_t> in(bytes.data(), bytes.size());
  kit::CairoSurface png(cairo_image_surface_create_from_png_stream(
      +[](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<std::pair<const std::uint8_t*, std::size_t>*>(closure);
        if (r->second < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->first, length);
        r->first += length;
        r->second -= length;
        return CAIRO_STATUS_SUCCESS;
      },
      &in));
  return cairo_surface_status(png.get()) == CAIRO_STATUS_SUCCESS
             ? cairo_image_surface_get_width(png.get())
             : 0;
}

class WeekShare : public StatsFixture {
 protected:
  WeekShare()
      : home_("HOME", (dir_.path() / "home").string()),
        tmp_("TMPDIR", (dir_.path() / "tmp").string()) {
    for (const char* d : {"home", "tmp"}) fs::create_directories(dir_.path() / d);
    registerSourceTreeFonts();
    i18n::uiLanguage().set("ru");
    page.show(std::make_shared<WeekShareSheet>(posterWeek()), {1280, 900});
  }
  // Presses "Поделиться", waits until `reached`, then lets the share end
  // (the portal's answer comes a little after its reply).
  void share(const std::function<bool()>& reached) {
    page.tapText("Поделиться");
    ASSERT_TRUE(zevo::test::pump_until([&] {
      page.pump();
      return reached();
    }));
    zevo::test::pump_until(
        [&] {
          page.pump();
          return false;
        },
        300);
  }
  kit::MemoryClipboard& clipboard() {
    return dynamic_cast<kit::MemoryClipboard&>(page.root.focusManager().clipboard());
  }
  fs::path shared() { return dir_.path() / "tmp" / "zevo-week.png"; }

  zevo::test::TempDir dir_;
  zevo::test::EnvGuard home_, tmp_;
  PageView page;
};

TEST_F(WeekShare, WithAPortalThePosterGoesToItsChooserAsADescriptor) {
  zevo::test::FakePortal portal(zevo::test::sessionBus().address());
  share([&] { return !portal.opened().empty(); });
  const auto opened = portal.opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].fdTarget, fs::canonical(shared()).string());
  EXPECT_EQ(opened[0].ask, true);
  EXPECT_EQ(pngWidth(opened[0].bytes), 832);
  EXPECT_TRUE(clipboard().image().empty()) << "the clipboard is left alone";
  EXPECT_FALSE(page.shows("Картинка скопирована — вставьте её, куда хотите"));
  EXPECT_FALSE(page.shows("Не получилось"));
  // A second share replaces the file: still one poster in $TMPDIR.
  share([&] { return portal.opened().size() == 2; });
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_.path() / "tmp")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(WeekShare, WithoutAPortalThePictureAndTheTextGoToTheClipboard) {
  share([&] { return !clipboard().image().empty(); });
  EXPECT_EQ(pngWidth(clipboard().image()), 832);
  std::optional<std::string> text;
  clipboard().requestText([&](std::optional<std::string> t) { text = t; });
  EXPECT_EQ(text, "Моя неделя в Zevo Music");
  EXPECT_TRUE(fs::is_regular_file(shared()));
  EXPECT_TRUE(page.shows("Картинка скопирована — вставьте её, куда хотите"));
}

// A portal that cannot open the picture is no share: the clipboard takes it.
TEST_F(WeekShare, APortalThatCannotOpenItLeavesItToTheClipboard) {
  zevo::test::FakePortal portal(zevo::test::sessionBus().address(), {.response = 2});
  share([&] { return !clipboard().image().empty(); });
  EXPECT_EQ(portal.opened().size(), 1u);
  EXPECT_TRUE(page.shows("Картинка скопирована — вставьте её, куда хотите"));
}

// The year card's share: its own name in $TMPDIR, to the chooser.
TEST_F(WeekShare, TheYearCardIsSharedFromTheTemporaryFolder) {
  zevo::test::FakePortal portal(zevo::test::sessionBus().address());
  const std::vector<std::uint8_t> png = [] {
    std::ifstream in(fs::path(ZEVO_SOURCE_DIR) / "ui/stats/tests/golden/week_poster_ru.png",
                     std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  kit::MemoryClipboard memory;
  auto done = kit::start(nativeYearReviewDeps()->sharePoster(png, &memory));
  ASSERT_TRUE(zevo::test::pump_until([&] { return done.ready(); }));
  ASSERT_EQ(portal.opened().size(), 1u);
  EXPECT_EQ(portal.opened()[0].fdTarget,
            fs::canonical(dir_.path() / "tmp" / "zevo-music-2026.png").string());
  EXPECT_EQ(portal.opened()[0].bytes, png);
  EXPECT_TRUE(memory.image().empty());
}

}  // namespace
}  // namespace zevo::ui::testing
