// The status → banner choice, its two layouts, the dismissal and the dialog
// it opens, and the banner as drawn (goldens).
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_fonts.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/service/service_status.h"
#include "ui/shell/banner/banner_mount.h"
#include "ui/shell/banner/service_status_banner.h"
#include "ui/shell/frame/shell_colors.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

// Builds the parsed service reply with maintenance active. The "message" member is added only for
// a non-null argument, so passing null is how a test gets the banner's fallback text.
Json maintenance(const char* message) {
  Json j = Json::parse(R"({"maintenance":{"active":true}})");
  if (message) j["maintenance"]["message"] = message;
  return j;
}

// Depth-first search that tests an element before its children. The callback cannot stop
// visitChildren, so the check on hit skips the subtrees that follow the first match. A null
// element gives null, and callers use that result to assert that a view is absent.
kit::Element* findKeyed(kit::Element* e, const kit::Key& key) {
  if (!e) return nullptr;
  if (e->view().key == key) return e;
  kit::Element* hit = nullptr;
  e->visitChildren([&](kit::Element& c) {
    if (!hit) hit = findKeyed(&c, key);
  });
  return hit;
}

// Gathers paragraph texts from the render tree, a node before its children. Starting at the render
// root takes in the page and the dialog above it alike.
void collectTexts(kit::RenderNode* n, std::vector<std::string>& out) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n)) out.push_back(p->textLayout().text());
  for (auto& c : n->children()) collectTexts(c.get(), out);
}

// Each test declares its UiRoot as a local, so the mounted banner is gone before the fixture
// destroys the monitor it points to. The home pointer is set when the navigator's page is built
// and may be used only while that root lives.
class BannerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
  }
  // The language is shared by the whole process and some tests switch it to "en", so it is put
  // back both before and after each test.
  void SetUp() override { i18n::uiLanguage().set("ru"); }
  void TearDown() override { i18n::uiLanguage().set("ru"); }

  // Both render calls draw onto the same surface, so the returned image is what stands after the
  // second one. The surface takes whole pixels, cutting off any fraction of the size.
  kit::CairoSurface frame(kit::UiRoot& root, kit::Size size) {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    root.render(cr.get(), size);
    return img;
  }
  // The banner at `width`, top-left, in a navigator (for the dialog).
  void mount(kit::UiRoot& root, double width) {
    // The width is captured by value because the builder is kept by the view and can run after
    // mount has returned. The context it stores lies below the navigator, which lets navigatorOf
    // find that navigator from it.
    root.setView(kit::navigator([this, width](kit::BuildContext& ctx) {
      home = &ctx;
      return kit::colored(kit::Color::fromARGB(0xFF07070B),
                          kit::align(kit::Alignment::topLeft(),
                                     kit::sizedBox(width, std::nullopt, serviceStatusBanner(monitor))));
    }));
  }
  // An absent banner gives a zero size, so a height check fails cleanly instead of reading a null
  // node.
  kit::Size bannerSize(kit::UiRoot& root) {
    kit::Element* e = findKeyed(root.rootElement(), kit::Key("maintenance_banner_tap"));
    return e && e->renderNode() ? e->renderNode()->size() : kit::Size{0, 0};
  }

  ServiceStatusMonitor monitor{ServiceStatusMonitor::Options{.under_test_harness = true}};
  kit::BuildContext* home = nullptr;
};

TEST_F(BannerTest, StatusChoosesWhatTheBannerShows) {
  // An expected value of {} means hidden with both texts empty, and the comparison covers all
  // three fields. The "dismissed" case sets both notice flags and a message to show that dismissal
  // wins over them.
  struct Case {
    const char* name;
    ServiceStatus status;
    const char* lang;
    BannerChoice expected;
  } cases[] = {
      {"calm", {}, "ru", {}},
      {"maintenance with message", {true, false, "Обновляем базу", false}, "ru",
       {true, "Тех. работы", "Обновляем базу"}},
      {"offline without message", {false, true, "", false}, "ru",
       {true, "Тех. работы", "Музыка работает, сервер временно недоступен"}},
      {"dismissed", {true, true, "x", true}, "ru", {}},
      {"english fallback", {false, true, "", false}, "en",
       {true, "Maintenance", "Music works, server temporarily unavailable"}},
      {"english keeps the service text", {true, false, "Обновляем базу", false}, "en",
       {true, "Maintenance", "Обновляем базу"}},
  };
  for (const Case& c : cases) {
    // Set before each call, since the choice carries text that is already translated. The last
    // case leaves "en" behind for TearDown to undo.
    i18n::uiLanguage().set(c.lang);
    EXPECT_EQ(bannerChoice(c.status), c.expected) << c.name;
  }
}

// The limit itself counts as wide. The 459.5 case would come out wide if the width were rounded to
// a whole number before the comparison.
TEST_F(BannerTest, LayoutStacksBelow460) {
  const std::pair<double, BannerLayout> cases[] = {
      {300, BannerLayout::stacked}, {459.5, BannerLayout::stacked}, {460, BannerLayout::wide}, {900, BannerLayout::wide}};
  for (auto [w, layout] : cases) EXPECT_EQ(bannerLayoutFor(w), layout) << w;
}

// Opacities become alpha bytes by rounding, not truncation: 0.94 × 255 = 239.7 gives 240 (0xF0),
// 0.36 × 255 = 91.8 gives 92, and 0.30 × 255 = 76.5 gives 77.
TEST_F(BannerTest, PalettesByBrightness) {
  const BannerPalette dark = bannerPalette(true), light = bannerPalette(false);
  EXPECT_EQ(dark.title, 0xFFFFE0B2u);
  EXPECT_EQ(dark.background, 0xF02B2112u);  // #2B2112 at 0.94
  EXPECT_EQ(dark.border >> 24, 92u);        // 0.36
  EXPECT_EQ(light.background, 0xFFFFF3E0u);
  EXPECT_EQ(light.icon, light.title);
  EXPECT_EQ(light.helpCircle >> 24, 77u);  // 0.30
}

TEST_F(BannerTest, NoNoticeBuildsNothingSoAnUnconfiguredServiceShowsNoBanner) {
  // Without ZEVO_SERVICE_URL the monitor has no status request: it never
  // leaves the calm state, and check() answers usable.
  kit::UiRoot root;
  mount(root, 800);
  frame(root, {800, 120});
  // A missing key shows that the banner's body is not in the element tree at all, which is
  // stricter than finding it with no size.
  EXPECT_EQ(findKeyed(root.rootElement(), kit::Key("maintenance_banner_tap")), nullptr);
  EXPECT_TRUE(kit::block_on(monitor.check()));
  EXPECT_FALSE(monitor.status().bannerVisible());
}

TEST_F(BannerTest, CloseHidesUntilANewNotice) {
  kit::UiRoot root;
  mount(root, 800);
  monitor.markOffline();
  monitor.markOffline();
  frame(root, {800, 120});
  ASSERT_GT(bannerSize(root).height, 30);
  kit::Element* close = findKeyed(root.rootElement(), kit::Key("maintenance_dismiss_btn"));
  ASSERT_NE(close, nullptr);
  kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
  // The tap is aimed at the button's laid-out centre, so a frame must have been drawn first. The
  // button lies within the banner, whose body opens the dialog; the route count below would be 2
  // if the body took this tap as well.
  mouse.tap(close->renderNode()->rectIn(nullptr).center());
  frame(root, {800, 120});
  EXPECT_EQ(findKeyed(root.rootElement(), kit::Key("maintenance_banner_tap")), nullptr);
  EXPECT_EQ(kit::navigatorOf(*home)->routes().size(), 1u);  // closing opens no dialog
  monitor.markOffline();  // the same outage: stays hidden
  frame(root, {800, 120});
  EXPECT_EQ(findKeyed(root.rootElement(), kit::Key("maintenance_banner_tap")), nullptr);
  // Going online ends the dismissed outage. The maintenance notice that follows is a new status,
  // so the earlier dismissal no longer hides the banner.
  monitor.markOnline();
  Json notice = maintenance("Плановые работы");
  monitor.markOnline(&notice);
  frame(root, {800, 120});
  EXPECT_NE(findKeyed(root.rootElement(), kit::Key("maintenance_banner_tap")), nullptr);
}

TEST_F(BannerTest, BodyAndHelpOpenTheMaintenanceDialog) {
  // Each pass mounts a new root, which points home at the new page, while the monitor is shared by
  // both passes.
  for (const char* target : {"maintenance_banner_tap", "maintenance_info_btn"}) {
    kit::UiRoot root;
    mount(root, 800);
    Json notice = maintenance(nullptr);
    monitor.markOnline(&notice);
    frame(root, {800, 600});
    kit::Element* e = findKeyed(root.rootElement(), kit::Key(target));
    ASSERT_NE(e, nullptr) << target;
    kit::Rect r = e->renderNode()->rectIn(nullptr);
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    // The body: a point on the text, clear of the two buttons at the right.
    mouse.tap(std::string(target) == "maintenance_banner_tap" ? kit::Offset{r.left + 120, r.center().y} : r.center());
    // Steps the frame time from 0 to 29 × 16000 = 464000, drawing at each step, so that the dialog
    // is built and its opening can advance before the routes and texts are read.
    for (int i = 0; i < 30; ++i) {
      root.beginFrame(kit::FrameTime(std::int64_t(i) * 16000));
      frame(root, {800, 600});
    }
    // The page itself is one route and the dialog is the second.
    EXPECT_EQ(kit::navigatorOf(*home)->routes().size(), 2u) << target;
    std::vector<std::string> texts;
    collectTexts(root.renderRoot(), texts);
    // The dialog's title differs from the banner's own "Тех. работы", so a match cannot come from
    // the banner still drawn underneath.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Технические работы"), texts.end()) << target;
    // Clears the notice so that the second target starts from a calm status too.
    monitor.markOnline();
  }
}

const zevo::test::PngCompareOptions kTolerance{24, 260, {}};

// Built from the source directory fixed at compile time, so the test does not depend on the
// working directory.
fs::path golden(const char* name) { return fs::path(ZEVO_SOURCE_DIR) / "ui/shell/banner/tests/golden" / name; }

TEST_F(BannerTest, GoldenWideAndStacked) {
  zevo::test::TempDir tmp;
  struct Case {
    const char* lang;
    const char* file;
  } cases[] = {{"ru", "banner_ru.png"}, {"en", "banner_en.png"}};
  for (const Case& c : cases) {
    i18n::uiLanguage().set(c.lang);
    // Each banner has its own monitor, so one image can show three statuses. All three are
    // declared before the root and therefore destroyed after it, as the banners need.
    ServiceStatusMonitor withMessage(ServiceStatusMonitor::Options{.under_test_harness = true});
    Json notice = maintenance("Обновляем сервер, скоро вернёмся");
    withMessage.markOnline(&notice);
    ServiceStatusMonitor offline(ServiceStatusMonitor::Options{.under_test_harness = true});
    offline.reportServerError(503);
    Json bare = maintenance(nullptr);
    ServiceStatusMonitor noMessage(ServiceStatusMonitor::Options{.under_test_harness = true});
    noMessage.markOnline(&bare);
    // Provided above the third banner only, so the first two are drawn without it. That third
    // banner has no service message and shows the fallback in the wide layout.
    ShellColors light;
    light.surface = 0xFFF7F5FA;
    kit::UiRoot root;
    // Wide (W = 700 − 24 ≥ 460) with the service text, stacked (W = 380 − 24)
    // with the fallback, and the light palette on a light surface.
    root.setView(kit::colored(
        kit::Color::fromARGB(0xFF07070B),
        kit::padding(10, kit::column({kit::sizedBox(700, std::nullopt, serviceStatusBanner(withMessage)),
                                      kit::sizedBox(380, std::nullopt, serviceStatusBanner(offline)),
                                      kit::provide(light, kit::colored(kit::Color::fromARGB(light.surface),
                                                                       kit::sizedBox(700, std::nullopt,
                                                                                     serviceStatusBanner(noMessage))))},
                                     {.direction = kit::Axis::vertical,
                                      .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                      .mainAxisSize = kit::MainAxisSize::min}))));
    // 720 is the 700 wide banner plus the padding of 10 on both sides.
    auto img = frame(root, {720, 170});
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden(c.file), tmp.path(), kTolerance)) << c.lang;
  }
}

// The slot must be filled before it is called. The cast then requires the slot to return the
// banner view itself, not a wrapper around it, and the monitor must be the very one passed in.
TEST_F(BannerTest, InstallerFillsTheShellSlot) {
  ShellSlots slots;
  installStatusBanner(slots, &monitor);
  ASSERT_TRUE(slots.statusBanner);
  auto v = std::dynamic_pointer_cast<const ServiceStatusBanner>(slots.statusBanner());
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->compact);
  EXPECT_EQ(v->monitor, &monitor);
}

}  // namespace
}  // namespace zevo::ui
