/*
 * Checks the confirm dialog, the dialog frame and shell, and the layout metrics in three ways:
 * pictures compared with golden PNGs, pointer input on a live view tree, and plain numbers. The
 * picture tests draw through renderView and share one tolerance. The route tests share a fixture
 * that shows the dialog over a navigator, runs frames until the tree is idle, acts on it and reads
 * the answer from the future. Frames must run before input is sent, since taps are aimed at
 * laid-out positions.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/tests/palette_fixture.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

// Returns the surface as it stands after the second frame; both frames draw into the same context
// at the same size. The root lives only for this call, so the caller gets pixels and no view
// state.
kit::CairoSurface renderView(kit::ViewPtr view, kit::Size size) {
  kit::UiRoot root;
  root.setView(kit::colored(kit::Color::fromARGB(0xFF0B0B10), kit::align(kit::Alignment::topLeft(), view)));
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  root.render(cr.get(), size);
  return img;
}

// Built from the source directory macro, so the test finds its pictures from whatever working
// directory it is run in.
std::filesystem::path golden(const char* name) {
  return std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/dialogs/tests/golden" / name;
}

const zevo::test::PngCompareOptions kTolerance{24, 200, {}};

}  // namespace

TEST(ConfirmDialog, GalleryOfBothForms) {
  zevo::test::TempDir tmp;
  DialogPalette p = testing_fixture::violetPalette();
  LayoutMetrics m{{420, 800}, {}, {}, {}};
  auto destructive = confirmDialogView(
      {"Удалить плейлист?", "Плейлист и его треки исчезнут с этого устройства.", true, "Удалить"}, p,
      m, nullptr);
  // The message of three spaces covers the blank-text case. No close callback is given to either
  // form, as the gallery only draws them.
  auto question = confirmDialogView({"Выйти из аккаунта?", "   ", false, "Да"}, p, m, nullptr);
  auto sheet = kit::column({kit::sizedBox(360, std::nullopt, destructive), kit::sizedBox(0, 12),
                            kit::sizedBox(360, std::nullopt, question)},
                           {.direction = kit::Axis::vertical,
                            .crossAxisAlignment = kit::CrossAxisAlignment::start,
                            .mainAxisSize = kit::MainAxisSize::min});
  // The width is the 360 px sheet plus 10 px of padding on each side.
  auto img = renderView(kit::padding(10, sheet), {380, 350});
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden("confirm_dialogs.png"), tmp.path(),
                                         kTolerance));
}

TEST(ConfirmDialog, ButtonsCloseWithTheirAnswer) {
  DialogPalette p = testing_fixture::violetPalette();
  LayoutMetrics m{{420, 800}, {}, {}, {}};
  for (bool confirm : {true, false}) {
    // Answers and root are new for each run, so the count of one below belongs to a single tap.
    std::vector<bool> answers;
    kit::UiRoot root;
    root.setView(kit::align(
        kit::Alignment::topLeft(),
        kit::sizedBox(360, std::nullopt,
                      confirmDialogView({"Удалить?", "", true, "Удалить"}, p, m,
                                        [&](bool v) { answers.push_back(v); }))));
    kit::Size size{400, 300};
    kit::testing::pump(root, size);
    kit::testing::pump(root, size);
    // Buttons sit in the bottom row, right-aligned: confirm at the right
    // edge (18 px inset), cancel left of it.
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    // With an empty message the buttons follow the title row directly, which gives y = 91; confirm
    // is tapped at x = 322 and cancel at x = 185.
    kit::Offset at = confirm ? kit::Offset{360 - 18 - 20, 0} : kit::Offset{185, 0};
    // Title row 22 + 36, buttons padding 18 above and the pill's 10 px inset.
    at.y = 22 + 36 + 18 + 15;
    mouse.tap(at);
    kit::testing::pump(root, size);
    // Stops the test before answers[0] is read from an empty vector; a second call of the callback
    // would fail here too.
    ASSERT_EQ(answers.size(), 1u) << confirm;
    EXPECT_EQ(answers[0], confirm);
  }
}

namespace {

// Depth-first search for the first paragraph whose whole text is equal, or null. The exact match
// matters: the title "Удалить?" must not be taken for the button "Удалить".
kit::RenderNode* findText(kit::RenderNode* n, const std::string& text) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) return n;
  for (auto& c : n->children())
    if (auto* hit = findText(c.get(), text)) return hit;
  return nullptr;
}

// Takes the future by value so that it lives in the coroutine's own frame; `out` must stay valid
// until the coroutine has finished.
zevo::kit::Task<void> collect(zevo::kit::Future<bool> f, std::optional<bool>* out) {
  *out = co_await std::move(f);
}

// Members are destroyed in reverse order, so the root goes first, while the virtual clock and its
// override still exist. Keep the root declared last.
class ConfirmRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    root.setView(kit::navigator([this](kit::BuildContext& ctx) {
      // The context is stored whenever the home page builds, so `home` is usable only after the
      // first settle.
      home = &ctx;
      return kit::colored(kit::Color::fromARGB(0xFF000000));
    }));
    settle();
  }
  // Runs at least one frame and stops once the root asks for no more, or after 200 frames if it
  // never becomes idle. `now` carries over between calls, so frame times never go backwards within
  // a test.
  void settle() {
    for (int i = 0; i < 200; ++i) {
      root.beginFrame(kit::FrameTime(std::int64_t(now * 1000)));
      kit::testing::pump(root, size);
      now += 16;
      if (!root.needsFrame()) break;
    }
  }
  // Shows the dialog, settles so that it is laid out before `act` touches it, then settles again
  // so that closing can complete. An unanswered dialog gives an empty optional, which equals
  // neither true nor false, so the callers' expectations fail instead of waiting.
  std::optional<bool> ask(std::function<void(kit::testing::FakePointer&)> act) {
    DialogPalette p = testing_fixture::violetPalette();
    LayoutMetrics m{size, {}, {}, {}};
    auto f = showConfirmDialog(*home, p, m, {"Удалить?", "", true, "Удалить"});
    settle();
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    act(mouse);
    settle();
    std::optional<bool> answer;
    // collect writes to a local variable, so it has to finish before the return; a future that is
    // still pending is therefore not handed to it.
    if (f.ready()) zevo::kit::spawn(collect(std::move(f), &answer));
    return answer;
  }
  zevo::kit::VirtualClock clock;
  zevo::kit::ClockOverride useClock{clock};
  kit::Size size{600, 400};
  kit::BuildContext* home = nullptr;
  double now = 0;
  kit::UiRoot root;
};

}  // namespace

TEST_F(ConfirmRoute, BarrierGivesFalse) {
  // The point lies near the corner of the 600 × 400 view, outside the dialog.
  EXPECT_EQ(ask([](auto& m) { m.tap({5, 5}); }), false);
  // One route left means the dialog's route is gone and the home page remains.
  EXPECT_EQ(kit::navigatorOf(*home)->routes().size(), 1u);
}

TEST_F(ConfirmRoute, PopWithoutResultGivesFalse) {
  // Popping with no value must still complete the future, with false rather than with nothing.
  EXPECT_EQ(ask([this](auto&) { kit::navigatorOf(*home)->pop(); }), false);
}

TEST_F(ConfirmRoute, ConfirmButtonGivesTrue) {
  std::optional<bool> got = ask([this](kit::testing::FakePointer& m) {
    kit::RenderNode* label = findText(root.renderRoot(), "Удалить");
    // A failed assertion leaves only this lambda; ask then goes on without a tap, and the
    // expectation after it fails as well.
    ASSERT_NE(label, nullptr);
    m.tap(label->rectIn(nullptr).center());
  });
  EXPECT_EQ(got, true);
}

TEST_F(ConfirmRoute, CancelButtonGivesFalse) {
  std::optional<bool> got = ask([this](kit::testing::FakePointer& m) {
    // The request names only the confirm label, so "Нет" is the dialog's own text for cancel.
    kit::RenderNode* label = findText(root.renderRoot(), "Нет");
    ASSERT_NE(label, nullptr);
    m.tap(label->rectIn(nullptr).center());
  });
  EXPECT_EQ(got, false);
  EXPECT_EQ(kit::navigatorOf(*home)->routes().size(), 1u);
}

TEST(DialogFrame, ChildLaidOutWithinTheLimits) {
  DialogPalette p = testing_fixture::violetPalette();
  struct Case {
    // First case: 600 − 48 = 552 and 500 − 40 = 460 cut the request down. Second case: the view
    // leaves 1232 × 860, so the request stands.
    kit::Size requested, view, expected;
  } cases[] = {{{680, 720}, {600, 500}, {552, 460}}, {{480, 640}, {1280, 900}, {480, 640}}};
  for (const Case& c : cases) {
    kit::UiRoot root;
    // The child wants to be as large as it may.
    root.setView(kit::align(kit::Alignment::topLeft(),
                            dialogFrame(p, c.requested, c.view, kit::sizedBox(5000, 5000))));
    // The root is larger than either case's view, so the limits can only come from the view size
    // passed to dialogFrame.
    kit::testing::pump(root, {2000, 2000});
    // The walk follows first children down to a node of the expected size. Without one it ends at
    // a leaf, whose size then shows in the failure.
    kit::RenderNode* n = root.renderRoot();
    while (n && n->size() != c.expected && !n->children().empty()) n = n->children().front().get();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->size(), c.expected);
  }
}

TEST(DialogKit, GallerySheet) {
  zevo::test::TempDir tmp;
  DialogPalette p = testing_fixture::violetPalette();
  LayoutMetrics m{{300, 800}, {}, {}, {}};  // narrow: the 248 px text width
  kit::TextStyle body;
  body.color = kit::Color::fromARGB(p.onSurface);
  body.size = 13;
  // The requested height of 120 is below the floor, so this frame's limits are 260 × 220.
  auto frame = dialogFrame(p, {260, 120}, {320, 400},
                           kit::sizedBox(260, 120, kit::padding(20, kit::text("Таймер сна", body))));
  auto shell = buildAppDialog(p, kit::text("Горячие клавиши", body), 260, 200);
  auto destructive =
      confirmDialogView({"Удалить историю?", "Это действие нельзя отменить.", true, "Удалить"}, p, m, nullptr);
  auto question = confirmDialogView({"Выйти?", "Сеансы на других устройствах останутся.", false, "Выйти"}, p, m, nullptr);
  auto left = kit::column({frame, shell}, {.direction = kit::Axis::vertical,
                                           .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                           .mainAxisSize = kit::MainAxisSize::min, .spacing = 12});
  auto right = kit::column({kit::sizedBox(300, std::nullopt, destructive), kit::sizedBox(300, std::nullopt, question)},
                           {.direction = kit::Axis::vertical,
                            .crossAxisAlignment = kit::CrossAxisAlignment::start,
                            .mainAxisSize = kit::MainAxisSize::min, .spacing = 12});
  auto img = renderView(kit::padding(10, kit::row({left, right}, {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                                                  .mainAxisSize = kit::MainAxisSize::min,
                                                                  .spacing = 12})),
                        {640, 430});
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden("dialog_kit.png"), tmp.path(), kTolerance));
}

// In the first case 300 − 48 = 252 is raised to 280, and 200 − 40 = 160 to 220, so the floors may
// exceed the view itself.
TEST(DialogKit, FrameLimitsSurviveBadSizes) {
  const double nan = std::nan("");
  struct Case {
    kit::Size requested, view, expected;
  } cases[] = {
      {{680, 720}, {300, 200}, {280, 220}},
      {{nan, 300}, {600, 500}, {552, 300}},  // a width that is not a number: no limit of its own
      {{400, 300}, {nan, nan}, {280, 220}},  // an unknown view: only the floors
  };
  for (const Case& c : cases) {
    kit::Size got = dialogFrameLimits(c.requested, c.view);
    EXPECT_EQ(got, c.expected) << c.requested.width << " in " << c.view.width;
  }
}

TEST(LayoutMetrics, TakenFromTheViewMedia) {
  kit::MediaData media;
  media.size = {300, 500};
  media.insets = {0, 20, 0, 30};
  LayoutMetrics seen;
  kit::UiRoot root;
  root.setView(kit::mediaScope(media, kit::builder([&](kit::BuildContext& ctx) {
                                 // The builder runs during the pump, so `seen` holds real values
                                 // only after it.
                                 seen = layoutMetricsOf(ctx);
                                 return kit::sizedBox(1, 1);
                               })));
  kit::testing::pump(root, {300, 500});
  EXPECT_EQ(seen.size, (kit::Size{300, 500}));
  // 500 − 20 − 30 = 450, with nothing taken off for view insets, which layoutMetricsOf leaves at
  // zero.
  EXPECT_EQ(seen.usableHeight(), 450);
  EXPECT_EQ(seen.pagePadding(), 10);
  // 300 − 2 × 10 − 32 = 248, inside the 220..360 range and so not clamped.
  EXPECT_EQ(seen.dialogWidth(), 248);
  EXPECT_TRUE(isCompactWindow(seen));
}
