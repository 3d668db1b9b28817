/*
 * Checks the settings building blocks by showing them in a small root, tapping at positions and
 * reading the render tree back. Shown supplies the lookups: a test finds a label by its text, taps
 * its centre, and counts nodes or measures the shown view. Callbacks write into locals captured by
 * reference, so those locals are declared before the view that calls them. The last test taps
 * nothing: it paints the blocks on one sheet and compares the pixels with a stored picture.
 */
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/settings_kit/dialog_header.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/tests/settings_fixture.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

// Adds queries on the render tree to the shown view. They start at the root on each call and keep
// nothing between calls, so they see the tree as the last pump left it.
struct Shown : kit::testing::ShownView {
  using ShownView::ShownView;
  // Searches depth first, a parent before its children, and returns the first paragraph whose
  // whole text equals `text`. A label that occurs twice is therefore reachable only at its first
  // place, and part of a text finds nothing. A null `n` means the root, which is how the outer
  // call starts.
  kit::RenderNode* find(const std::string& text, kit::RenderNode* n = nullptr) {
    if (!n) n = root.renderRoot();
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) return n;
    for (auto& c : n->children())
      if (auto* hit = find(text, c.get())) return hit;
    return nullptr;
  }
  void tapText(const std::string& text) {
    kit::RenderNode* n = find(text);
    // ASSERT_NE returns from this helper only. With a missing label the failure is recorded, no
    // tap is sent, and the calling test goes on to its next line.
    ASSERT_NE(n, nullptr) << text;
    tap(n->rectIn(nullptr).center());
  }
  // The shown view's own size (the align around it fills the root).
  kit::Size shownSize() { return root.renderRoot()->children().front()->children().front()->size(); }
  // Tests the node itself and then its whole subtree, so matches nested in one another are counted
  // separately.
  int count(const std::function<bool(kit::RenderNode&)>& pred, kit::RenderNode* n = nullptr) {
    if (!n) n = root.renderRoot();
    int k = pred(*n) ? 1 : 0;
    for (auto& c : n->children()) k += count(pred, c.get());
    return k;
  }
};


}  // namespace

// Trimming, upper-casing and character length are covered together. "ёжик" begins with a two-byte
// letter and the emoji takes four bytes, so code that cut off one byte would fail on both, and
// upper-casing limited to ASCII would leave "ё" as it is.
TEST(SettingsKit, AvatarInitial) {
  struct Case {
    const char* name;
    const char* initial;
  } cases[] = {
      {"anna", "A"},        {"  boris ", "B"}, {"", "?"},       {" \t\n ", "?"},
      {"ёжик", "Ё"},        {"Zevo", "Z"},     {"\xe2\x80\x83мария", "М"},  // em space trimmed
      {"\xff\xfe", "?"},    // not UTF-8: blank, never half a character
      {"😀 smile", "😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(avatarInitial(c.name), c.initial) << c.name;
}

// Dark colours get the stronger ring. The samples place the limit between 0xFF1A1A40, which still
// counts as dark, and the mid grey 0xFF808080, which counts as light. The exact comparison of
// doubles holds because one of two fixed opacities is expected, not a computed blend.
TEST(SettingsKit, SwatchRingByLuminance) {
  struct Case {
    std::uint32_t color;
    double ring;
  } cases[] = {{0xFF000000u, 0.30}, {0xFF111111u, 0.30}, {0xFF1A1A40u, 0.30},
               {0xFFFFFFFFu, 0.16}, {0xFF808080u, 0.16}, {0xFF8B6CFFu, 0.16}};
  for (const Case& c : cases) EXPECT_EQ(swatchRingOpacity(c.color), c.ring) << std::hex << c.color;
}

TEST(SettingsKit, OptionSelectorReportsEveryTap) {
  SettingsPalette p = testing_fixture::violetSettings();
  std::vector<int> got;
  std::vector<SelectorOption<int>> options{
      {iconOf(ControlIcon::play), "Один", 1}, {nullptr, "Два", 2}, {nullptr, "Три", 3}};
  Shown s(optionSelector<int>(p, 2, options, [&](const int& v) { got.push_back(v); }), {400, 100});
  s.tapText("Два");  // already selected: reported all the same
  s.tapText("Три");
  s.tapText("Один");
  // The callback gets the value of the tapped option, not its index: the taps went to the second,
  // third and first option, whose values are 2, 3 and 1, while their indexes would be 1, 2 and 0.
  EXPECT_EQ(got, (std::vector<int>{2, 3, 1}));
  // The icon of an option is carried, not drawn: only the three labels paint.
  EXPECT_EQ(s.count([](kit::RenderNode& n) { return dynamic_cast<kit::RenderParagraph*>(&n) != nullptr; }), 3);
  // Texts work as values too; a current value no option has selects none.
  std::vector<std::string> texts;
  Shown t(optionSelector<std::string>(p, "nope", {{nullptr, "Все", "all"}, {nullptr, "Друзья", "friends"}},
                                      [&](const std::string& v) { texts.push_back(v); }),
          {400, 100});
  // No option has the value "nope", yet a tap on the second one still delivers its own text
  // "friends".
  t.tapText("Друзья");
  EXPECT_EQ(texts, (std::vector<std::string>{"friends"}));
}

TEST(SettingsKit, ToggleSwitchReportsTheNegationAndKeepsItsValue) {
  SettingsPalette p = testing_fixture::violetSettings();
  std::vector<bool> got;
  Shown s(toggleSwitch(p, true, [&](bool v) { got.push_back(v); }), {100, 100});
  EXPECT_EQ(s.shownSize(), (kit::Size{46, 26}));
  // The centre of the 46 by 26 switch is 23, 13, counted from the top left corner of the root,
  // where the view sits.
  s.tap({23, 13});
  s.tap({23, 13});  // the owner has not rebuilt it: still on, still reports off
  EXPECT_EQ(got, (std::vector<bool>{false, false}));
}

TEST(SettingsKit, SectionDividersAndRowTaps) {
  SettingsPalette p = testing_fixture::violetSettings();
  // Recognises a divider by its shape: a leaf exactly 1 px high and wider than 100 px. A change to
  // the divider's thickness, or a child inside it, would make this count drop to zero.
  auto divider = [](kit::RenderNode& n) {
    return n.children().empty() && n.size().height == 1 && n.size().width > 100;
  };
  // Dividers stand between rows only, so one row gives 0 and three rows give 2. A line after the
  // last row would make it 1 and 3.
  for (int rows : {1, 3}) {
    kit::Children children;
    for (int i = 0; i < rows; ++i) children.push_back(settingsRow(p, {.title = "Строка " + std::to_string(i)}));
    Shown s(kit::sizedBox(360, std::nullopt, settingsSection(p, "Интерфейс", std::move(children))), {400, 400});
    EXPECT_EQ(s.count(divider), rows - 1) << rows;
  }
  // A blank subtitle is no subtitle.
  auto lines = [&](std::optional<std::string> subtitle) {
    // Returns the size together with the number of paragraphs. Comparing both also catches an
    // empty subtitle that paints no text but still adds height to the row.
    Shown s(kit::sizedBox(360, std::nullopt, settingsRow(p, {.title = "Язык", .subtitle = subtitle})), {400, 200});
    return std::pair{s.shownSize(), s.count([](kit::RenderNode& n) {
                       return dynamic_cast<kit::RenderParagraph*>(&n) != nullptr;
                     })};
  };
  EXPECT_EQ(lines(""), lines(std::nullopt));
  EXPECT_EQ(lines(std::nullopt).second, 1);
  EXPECT_EQ(lines("Русский").second, 2);
  // Without a tap action the row ignores taps but its control does not.
  int rowTaps = 0, controlTaps = 0;
  {
    Shown s(kit::sizedBox(360, std::nullopt,
                          settingsRow(p, {.title = "Звук", .trailing = toggleSwitch(p, false, [&](bool) { ++controlTaps; })})),
            {400, 200});
    s.tapText("Звук");
    // x is 321: the row's width of 360, less its inset of 16, less 23 for half of the 46 px
    // switch. The earlier tap on the title must not reach the switch, hence the single call
    // expected below.
    s.tap({360 - 16 - 23, 31});
    EXPECT_EQ(controlTaps, 1);
  }
  {
    Shown s(kit::sizedBox(360, std::nullopt, settingsRow(p, {.title = "Кэш", .onTap = [&] { ++rowTaps; }})),
            {400, 200});
    s.tapText("Кэш");
    // This point lies far to the right of the short title, so a count of 2 shows that the empty
    // part of the row is tappable as well as its text.
    s.tap({300, 20});
    EXPECT_EQ(rowTaps, 2);
  }
}

// A tappable row shows the press ink while the pointer is down on it, and
// only then; a row without a tap action has none.
TEST(SettingsKit, TappableRowsShowThePressInkWhilePressed) {
  SettingsPalette p = testing_fixture::violetSettings();
  const kit::Color ink = settingsRowInk(p);
  // The ink is known only by its colour, compared exactly with settingsRowInk for the same
  // palette. The check for a colour comes before the dereference because a decoration may have
  // none.
  auto inked = [&](Shown& s) {
    return s.count([&](kit::RenderNode& n) {
      auto* d = dynamic_cast<kit::RenderDecorated*>(&n);
      return d && d->decoration().color && *d->decoration().color == ink;
    });
  };
  int taps = 0;
  Shown s(
      kit::sizedBox(360, std::nullopt, settingsRow(p, {.title = "Кэш", .onTap = [&] { ++taps; }})),
      {400, 200});
  kit::testing::FakePointer m(s.root, 1, kit::PointerDeviceKind::mouse);
  // The pointer first rests on the row without pressing, which shows that hovering alone brings no
  // ink.
  m.hover({200, 30});
  kit::testing::pump(s.root, s.size);
  EXPECT_EQ(inked(s), 0);
  m.down({200, 30});
  // Each pointer event is followed by a pump, so that the count reads a tree brought up to date
  // with the new pressed state.
  kit::testing::pump(s.root, s.size);
  EXPECT_EQ(inked(s), 1) << "no ink while pressed";
  m.up();
  kit::testing::pump(s.root, s.size);
  EXPECT_EQ(inked(s), 0) << "the ink stayed after the release";
  EXPECT_EQ(taps, 1);

  Shown still(kit::sizedBox(360, std::nullopt, settingsRow(p, {.title = "Кэш"})), {400, 200});
  kit::testing::FakePointer n(still.root, 1, kit::PointerDeviceKind::mouse);
  n.down({200, 30});
  kit::testing::pump(still.root, still.size);
  // Counted while the button is still held; after the release there would be no ink in either kind
  // of row and the check would prove nothing.
  EXPECT_EQ(inked(still), 0);
  n.up();
}

// The chip is selected and locked at once, and neither state may swallow the tap or report it
// twice.
TEST(SettingsKit, LockedChipStillReportsTaps) {
  int taps = 0;
  Shown s(settingsOptionChip("Спокойное", iconOf(ControlIcon::musicNote), 0xFF3FBF7Fu, true, true, [&] { ++taps; }),
          {300, 100});
  s.tapText("Спокойное");
  EXPECT_EQ(taps, 1);
}

// Under a test binding the avatar asks for no picture at all.
TEST(SettingsKit, AvatarUnderATestBindingLoadsNoPicture) {
  SettingsPalette p = testing_fixture::violetSettings();
  int loads = 0;
  kit::ImageCache memory;
  ArtworkImages images(memory, [&](std::string, int) -> kit::Task<std::string> {
    ++loads;
    throw ArtworkLoadError("refused");
    // Never reached, but its presence makes the lambda a coroutine. The error thrown above is then
    // handled by the task's promise like a failed load; without this line it would leave the call
    // itself.
    co_return std::string();
  });
  // Runs whatever is ready on the default GLib main context without blocking, and stops once an
  // iteration dispatches nothing. Work queued by a step is picked up by the next round.
  auto drain = [] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  };
  // The binding is not tied to a scope and has to be switched off by hand. The checks up to that
  // point are EXPECT, which carry on after a failure, so the reset below is still reached and the
  // setting does not leak into the second half or later tests.
  setTestBinding(true);
  {
    Shown s(initialAvatar(p, "https://img.invalid/a.jpg", "дарья", 36, &images), {100, 100});
    drain();
    EXPECT_NE(s.find("Д"), nullptr);
  }
  EXPECT_EQ(loads, 0);
  setTestBinding(false);
  {
    // A different address from the first half, so that nothing remembered for a.jpg can influence
    // the count.
    Shown s(initialAvatar(p, "https://img.invalid/b.jpg", "дарья", 36, &images), {100, 100});
    drain();
    // The second pump and drain give a load that starts on a later frame its chance to run. A
    // count of exactly 1 also shows that the refused load is not asked for again on that frame.
    kit::testing::pump(s.root, s.size);
    drain();
  }
  EXPECT_EQ(loads, 1) << "without the binding the picture is asked for";
}

TEST(SettingsKit, AvatarWithoutAPictureShowsTheInitial) {
  SettingsPalette p = testing_fixture::violetSettings();
  // Every read fails here, so the initial is what stays.
  kit::ImageCache memory;
  ArtworkImages images(memory, [](std::string, int) -> kit::Task<std::string> {
    throw ArtworkLoadError("refused");
    co_return std::string();
  });
  // No address, an empty one and one whose load fails must all end in the same initial and the
  // same 36 px box, so the layout around an avatar does not depend on its picture.
  for (std::optional<std::string> address : {std::optional<std::string>{}, std::optional<std::string>{""},
                                             std::optional<std::string>{"https://img.invalid/a.jpg"}}) {
    Shown s(initialAvatar(p, address, "  дарья", 36, &images), {100, 100});
    EXPECT_NE(s.find("Д"), nullptr) << address.value_or("(none)");
    EXPECT_EQ(s.shownSize(), (kit::Size{36, 36}));
  }
}

TEST(SettingsKit, AppDialogKeepsItsContentWithinTheLimits) {
  DialogPalette d = testing_fixture::violetDialog();
  struct Case {
    double maxWidth;
    std::optional<double> maxHeight;
    // The content of 5000 by 5000 outgrows each limit, so the result shows which limit applied.
    // Without a maximum height the dialog takes the 1500 of the root, and a negative width such as
    // -3 means no width limit, which gives 1500 by 300.
    kit::Size expected;
  } cases[] = {{460, 520, {460, 520}}, {460, std::nullopt, {460, 1500}}, {-3, 300, {1500, 300}}};
  for (const Case& c : cases) {
    Shown s(buildAppDialog(d, kit::sizedBox(5000, 5000), c.maxWidth, c.maxHeight), {1500, 1500});
    EXPECT_EQ(s.shownSize(), c.expected) << c.maxWidth;
  }
}

TEST(SettingsKit, DialogHeaderCloseButton) {
  SettingsPalette p = testing_fixture::violetSettings();
  int closes = 0;
  Shown s(kit::sizedBox(300, std::nullopt, appDialogHeader(p, iconOf(ControlIcon::tune), "Горячие клавиши", [&] { ++closes; })),
          {320, 100});
  s.tapText("Горячие клавиши");  // the title is not a button
  // x is 284, which is 16 px in from the right edge of the 300 px header and not of the 320 px
  // root. One close in total means that the tap on the title before it reported nothing.
  s.tap({300 - 16, 16});
  EXPECT_EQ(closes, 1);
}

// Collects the blocks and their states in a single picture, so a visual change to any of them
// fails here and needs a new golden image. The callbacks are null or empty because nothing is
// tapped.
TEST(SettingsKit, BuildingBlocksSheet) {
  zevo::test::TempDir tmp;
  SettingsPalette p = testing_fixture::violetSettings();
  SettingsPalette glass = testing_fixture::glassSettings();
  DialogPalette d = testing_fixture::violetDialog();
  auto line = [](kit::Children c) {
    return kit::row(std::move(c), {.mainAxisSize = kit::MainAxisSize::min, .spacing = 10});
  };
  // Called once per palette with the same rows, so the two sections in the picture differ only by
  // palette and highlight.
  auto section = [&](const SettingsPalette& pal, bool highlighted) {
    return kit::sizedBox(
        300, std::nullopt,
        settingsSection(pal, "Оформление",
                        {settingsRow(pal, {.icon = iconOf(ControlIcon::palette), .tint = 0xFF8B6CFFu,
                                           .title = "Акцент", .subtitle = "Цвет кнопок и выделений",
                                           .trailing = toggleSwitch(pal, true, nullptr)}),
                         settingsRow(pal, {.icon = iconOf(ControlIcon::tune), .tint = 0xFF38BDF8u,
                                           .title = "Анимации", .subtitle = "",
                                           .trailing = toggleSwitch(pal, false, nullptr),
                                           .onTap = [] {}}),
                         settingsRow(pal, {.title = "Качество",
                                           .below = kit::padding(kit::EdgeInsets{50, 8, 0, 0},
                                                                 optionSelector<int>(pal, 1,
                                                                                     {{nullptr, "Выкл", 0},
                                                                                      {nullptr, "Мягко", 1},
                                                                                      {nullptr, "Плавно", 2}},
                                                                                     nullptr)),
                                           .leading = deviceIconTile(pal, iconOf(ControlIcon::devices))})},
                        highlighted));
  };
  // Black and white are included because they sit at the two ends of the luminance range that
  // decides the ring. The custom swatch appears off, on without a colour, and on with one.
  auto swatches = line({colorSwatch(0xFF8B6CFFu, true, nullptr), colorSwatch(0xFF2EC4B6u, false, nullptr),
                        colorSwatch(0xFF000000u, false, nullptr), colorSwatch(0xFFFFFFFFu, true, nullptr),
                        eyedropperButton(p, nullptr), customColorSwatch(false, std::nullopt, nullptr, "Свой цвет"),
                        customColorSwatch(true, std::nullopt, nullptr, "Свой цвет"),
                        customColorSwatch(true, 0xFFF59E0Bu, nullptr, "Свой цвет")});
  auto chips = line({settingsOptionChip("Бодрое", iconOf(ControlIcon::musicNote), 0xFFF59E0Bu, true, false, nullptr),
                     settingsOptionChip("Спокойное", iconOf(ControlIcon::musicNote), 0xFF3FBF7Fu, false, false, nullptr),
                     settingsOptionChip("Утка", iconOf(ControlIcon::play), 0xFF38BDF8u, true, true, nullptr)});
  // The name "?!" yields "?" as its own first character, not through the fallback for blank names.
  auto people = line({initialAvatar(p, std::nullopt, "мария"), initialAvatar(p, "", "?!"),
                      legendEntry(p, 0xFF8B6CFFu, "Загрузки"), legendEntry(p, 0xFF38BDF8u, "Кэш")});
  auto card = kit::sizedBox(300, std::nullopt,
                            titledCard(p, "Устройства", {settingsRow(p, {.title = "Этот компьютер",
                                                                         .subtitle = "Linux",
                                                                         .leading = deviceIconTile(p, iconOf(ControlIcon::devices))})}));
  kit::TextStyle bodyText;
  bodyText.color = kit::kWhite;
  bodyText.size = 13;
  auto dialog = buildAppDialog(
      d,
      kit::column({appDialogHeader(p, iconOf(ControlIcon::devices), "Устройство вывода", [] {}),
                   kit::sizedBox(std::nullopt, 10.0), kit::text("Системное по умолчанию", bodyText)},
                  {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
                   .mainAxisSize = kit::MainAxisSize::min}),
      300);
  auto left = kit::column({section(p, false), section(glass, true)},
                          {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
                           .mainAxisSize = kit::MainAxisSize::min, .spacing = 14});
  auto right = kit::column({swatches, chips, people, card, dialog},
                           {.direction = kit::Axis::vertical, .crossAxisAlignment = kit::CrossAxisAlignment::start,
                            .mainAxisSize = kit::MainAxisSize::min, .spacing = 14});
  kit::UiRoot root;
  // A coloured backdrop, so the glass section shows its translucency.
  kit::BoxDecoration backdrop;
  backdrop.gradient = kit::LinearGradient{kit::Alignment::topLeft(), kit::Alignment::bottomRight(),
                                          {kit::Color::fromARGB(0xFF0B0B10), kit::Color::fromARGB(0xFF17323A)}, {}};
  root.setView(kit::decorated(backdrop, kit::align(kit::Alignment::topLeft(),
                                                   kit::padding(14, kit::row({left, right}, {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                                                                             .mainAxisSize = kit::MainAxisSize::min,
                                                                                             .spacing = 24})))));
  kit::Size size{720, 580};
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
  // The second pass goes onto the same surface. The gradient backdrop is opaque and covers the
  // first pass, so the translucent glass section is not blended over its own earlier copy.
  root.render(cr.get(), size);
  auto golden = std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/settings_kit/tests/golden/settings_blocks.png";
  EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, tmp.path(), {24, 200, {}}));
}
