/*
 * Builds the bottom sheet that edits the favourites tile and stores a choice as soon as it is
 * made. The state keeps no copy of the look: build() reads TilesLayout::shared(), a tap goes
 * through setFavouriteTile() or resetFavouriteTile(), and the raised revisions bring the sheet
 * back to build() with the new values. Colour choices and gallery uploads may finish after the
 * sheet has closed, so they run in static coroutines that hold a weak pointer to the state. The
 * reset needs the live state and runs in its task scope.
 */
#include "ui/library/tile_style_sheet.h"

#include <memory>

#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/color_choice.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/accent.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/tracks/favourites.h"
#include "ui/library/library_tiles.h"
#include "ui/library/tile_cover.h"
#include "ui/library/tiles_layout.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Call it after the layout has taken the change: a listener, such as this sheet's own, reads the
// layout again when it is told.
void bumpLookRevisions() {
  bump(favouritesRevision());
  bump(libraryRevision());
  bump(profileRevision());
}

// `upper` adds the letter spacing alone; the capitals themselves come from the upperCase text
// option that section() sets.
kit::TextStyle label(double size, int weight, kit::Color color, bool upper = false) {
  kit::TextStyle t = libraryText(size, weight, color);
  if (upper) t.letterSpacing = 1.1;
  return t;
}

class TileStyleSheetView : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Shared by the sheet's parts is `busy_`, which dims the gallery and reset buttons during an
// upload. Everything else on screen is worked out again from the layout on each build.
class TileStyleSheetState : public kit::State<TileStyleSheetView> {
 public:
  void initState() override {
    // Redraws the sheet when the library revision rises from elsewhere too, for instance after
    // another screen has changed the layout.
    sub_ = libraryRevision().listen([this] {
      if (mounted()) setState();
    });
  }
  // Cancelling the scope stops a reset() still waiting on its dialog, which uses `this` after its
  // awaits. An upload or a picked colour is spawned outside the scope and goes on.
  void dispose() override {
    sub_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    const TilesLayout& layout = TilesLayout::shared();
    // A cover hides the icon and colour, so while there is one no icon or preset is marked as
    // selected, though favIcon and favStyle keep their values. Tapping one of them clears the
    // cover and the mark appears again.
    const bool hasCover = layout.favCover && !layout.favCover->empty();
    kit::Children column;
    column.push_back(
        libraryLine(translate("Оформление плитки"), label(20, 800, argb(c.onSurface))));
    column.push_back(kit::sizedBox(std::nullopt, 16));
    column.push_back(preview(c, layout));
    column.push_back(kit::sizedBox(std::nullopt, 18));
    column.push_back(section(c, "Значок"));
    column.push_back(kit::sizedBox(std::nullopt, 8));
    kit::Children icons;
    for (const std::string& key : favouriteTileIconKeys())
      icons.push_back(iconCell(c, key, !hasCover && layout.favIcon == key));
    // Eight icons in four columns make two rows; the twelve presets below, in two columns, make
    // six.
    column.push_back(grid(std::move(icons), 4, 56));
    column.push_back(kit::sizedBox(std::nullopt, 18));
    column.push_back(paletteLine(ctx, c, layout, hasCover));
    column.push_back(kit::sizedBox(std::nullopt, 8));
    kit::Children chips;
    for (const std::string& key : tileStylePresets())
      chips.push_back(presetChip(ctx, c, key, !hasCover && layout.favStyle == key));
    column.push_back(grid(std::move(chips), 2, 44));
    kit::BoxDecoration sheet;
    sheet.color = argb(c.surfaceContainerHigh);
    sheet.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
    return kit::decorated(
        sheet,
        kit::scrollView(kit::padding(
            kit::EdgeInsets::only(22, 20, 22, 24),
            kit::column(std::move(column), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                            .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  static ViewPtr section(const ShellColors& c, const char* russian) {
    return kit::text(translate(russian), label(12, 800, argb(c.onSurfaceVariant), true),
                     {.maxLines = 1, .softWrap = false, .upperCase = true});
  }

  // Rows of `columns` equal cells `height` high with 8 px gaps.
  static ViewPtr grid(kit::Children cells, int columns, double height) {
    // `columns` must be positive, because the outer loop advances by it. With 5 cells and 4
    // columns the first row takes cells 0 to 3 and the second takes cell 4 and three blanks.
    kit::Children rows;
    for (std::size_t i = 0; i < cells.size(); i += std::size_t(columns)) {
      kit::Children row;
      for (int k = 0; k < columns; ++k) {
        if (k > 0) row.push_back(kit::sizedBox(8, std::nullopt));
        const std::size_t at = i + std::size_t(k);
        // Blanks fill a short last row, since expanded cells share the width: without them a
        // single left-over cell would stretch across the whole row.
        row.push_back(kit::expanded(at < cells.size()
                                        ? kit::sizedBox(std::nullopt, height, cells[at])
                                        : kit::sizedBox(std::nullopt, height)));
      }
      // The gap goes in before a row and not after it, so the grid has no trailing space.
      if (!rows.empty()) rows.push_back(kit::sizedBox(std::nullopt, 8));
      rows.push_back(kit::row(std::move(row)));
    }
    return kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min});
  }

  static ViewPtr tappable(ViewPtr child, std::function<void()> onTap) {
    kit::Gestures g;
    // Opaque hit testing makes the whole cell answer a tap, including the empty space around the
    // icon or label.
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = std::move(onTap);
    return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), child));
  }

  ViewPtr cell(const ShellColors& c, bool selected, ViewPtr child, std::function<void()> onTap) {
    kit::BoxDecoration d;
    d.color = selected ? argb(c.primaryContainer) : argb(c.surfaceContainer);
    d.borderRadius = kit::BorderRadius::circular(14);
    if (selected) d.border = kit::BorderSide{argb(c.primary), 1.5};
    return tappable(kit::decorated(d, child), std::move(onTap));
  }

  ViewPtr preview(const ShellColors& c, const TilesLayout& layout) {
    // Handlers hold a weak pointer, so the view tree doesn't keep the state alive, and a tap that
    // arrives after disposal finds nothing to call.
    auto weak = weakThis<TileStyleSheetState>();
    kit::Children actions;
    kit::BoxDecoration pill;
    pill.color = argb(c.primaryContainer);
    pill.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr galleryIcon = busy_ ? ringSpinner(argb(c.onPrimaryContainer), 16)
                                : shellIcon("photo_library", 18, argb(c.onPrimaryContainer));
    ViewPtr gallery = kit::decorated(
        pill, kit::padding(
                  kit::EdgeInsets::symmetric(12, 8),
                  kit::row({galleryIcon, kit::sizedBox(8, std::nullopt),
                            kit::text(translate("Загрузить из галереи"),
                                      label(13, 700, argb(c.onPrimaryContainer)), {.maxLines = 1})},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                            .mainAxisSize = kit::MainAxisSize::min})));
    // While busy the button is drawn without a gesture handler, so it can't be tapped;
    // uploadCover() checks `busy_` again for a tap that was already on its way.
    actions.push_back(busy_ ? kit::opacity(0.6, gallery) : tappable(gallery, [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->uploadCover();
    }));
    // The reset button is there only while it has something to undo, and it is disabled during an
    // upload so that the two don't write the look at once.
    if (!isDefaultFavouriteLook(layout)) {
      ViewPtr icon =
          kit::sizedBox(36, 36, kit::center(shellIcon("restart_alt", 22, argb(c.onSurface))));
      actions.push_back(kit::sizedBox(8, std::nullopt));
      actions.push_back(kit::tooltip(translate("Сбросить оформление"),
                                     busy_ ? kit::opacity(0.38, icon) : tappable(icon, [weak] {
                                       if (auto s = weak.lock(); s && s->mounted())
                                         s->scope_.spawn(s->reset());
                                     })));
    }
    ViewPtr info =
        kit::column({libraryLine(translate("Любимое"), label(16, 800, argb(c.onSurface))),
                     kit::sizedBox(std::nullopt, 4),
                     kit::text(translate("Синхронизируется между телефоном и сайтом"),
                               label(13, 500, argb(c.onSurfaceVariant)), {.maxLines = 2}),
                     kit::sizedBox(std::nullopt, 6),
                     kit::wrap(std::move(actions), {.spacing = 0, .runSpacing = 6})},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                     .mainAxisSize = kit::MainAxisSize::min});
    return kit::row({kit::sizedBox(88, 88,
                                   kit::clipRRect(kit::BorderRadius::circular(18),
                                                  favouritesTileIcon(layout, 36))),
                     kit::sizedBox(16, std::nullopt), kit::expanded(info)},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // "Палитра", the pill of a colour of the user's own, and the eyedropper
  // and custom-colour tools at the right end.
  ViewPtr paletteLine(kit::BuildContext& ctx, const ShellColors& c, const TilesLayout& layout,
                      bool hasCover) {
    // True when the stored style is a hex colour and no cover hides it. It decides both the pill
    // with the hex text and whether the custom swatch is drawn as chosen.
    const bool own = !hasCover && isHexColor(layout.favStyle);
    kit::Children line{section(c, "Палитра")};
    if (own) {
      std::string hex = layout.favStyle;
      // The layout keeps hex colours in lower case, so "#ff8800" is shown as "#FF8800". The change
      // is made on a copy; the cast to unsigned char keeps toupper within its defined range.
      for (char& ch : hex) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      kit::BoxDecoration pill;
      pill.color = argb(c.surfaceContainer);
      pill.borderRadius = kit::BorderRadius::circular(10);
      line.push_back(kit::sizedBox(10, std::nullopt));
      line.push_back(kit::decorated(
          pill, kit::padding(kit::EdgeInsets::symmetric(8, 3),
                             kit::text(hex, label(11, 700, argb(c.onSurface)), {.maxLines = 1}))));
    }
    line.push_back(kit::spacer());
    // Read during the build and captured by value, so a tool starts from the colour that was on
    // screen when its button was drawn.
    const Argb current = tileToolColour(ctx, layout);
    auto weak = weakThis<TileStyleSheetState>();
    line.push_back(eyedropperButton(settingsPalette(themeContextOf(ctx)), [weak, current] {
      if (auto s = weak.lock(); s && s->mounted()) s->chooseColour(true, current);
    }));
    line.push_back(kit::sizedBox(10, std::nullopt));
    const std::optional<Color> custom = own ? parseHexColor(layout.favStyle) : std::nullopt;
    line.push_back(customColorSwatch(
        custom.has_value(), custom ? std::optional<std::uint32_t>(custom->argb) : std::nullopt,
        [weak, current] {
          if (auto s = weak.lock(); s && s->mounted()) s->chooseColour(false, current);
        },
        translate("Свой цвет")));
    return kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // The colour handed to the tools: the user's own colour, else the first
  // colour of the style.
  static Argb tileToolColour(kit::BuildContext& ctx, const TilesLayout& layout) {
    // Looks at the style alone, so a colour of the user's own is still offered while a cover hides
    // it. OR-ing 0xFF000000 forces full opacity: 0x00FF8800 becomes 0xFFFF8800.
    if (auto own = parseHexColor(layout.favStyle)) return own->argb | 0xFF000000u;
    return tileColors(themeContextOf(ctx), layout.favStyle).start.argb | 0xFF000000u;
  }

  // "Пипетка" picks from the window (the custom colour sheet stands in when
  // it cannot be captured), "Свой цвет" opens that sheet. A colour chosen
  // after the sheet closed is stored all the same.
  void chooseColour(bool eyedropper, Argb current) {
    const AccentChoiceMaker& make = accentChoiceMaker();
    // Without a registered maker there is no colour picker to open, and the tap does nothing.
    if (!make) return;
    auto weak = weakThis<TileStyleSheetState>();
    // Spawned on its own and not in `scope_`, because the answer may come after dispose() has
    // cancelled the scope. applyLook() is static and needs the state only for the redraw at its
    // end.
    ColorChoice choice = make(context(), current, [weak](Argb chosen) {
      kit::spawn(applyLook({.style = colorToHex(Color(chosen)), .clearCover = true}, weak));
    });
    kit::spawn(eyedropper ? chooseColorByEyedropper(std::move(choice))
                          : chooseCustomColor(std::move(choice)));
  }

  ViewPtr iconCell(const ShellColors& c, const std::string& key, bool selected) {
    auto weak = weakThis<TileStyleSheetState>();
    return cell(c, selected,
                kit::center(shellIcon(tileIcon(key), 26,
                                      argb(selected ? c.onPrimaryContainer : c.onSurface))),
                [weak, key] {
                  // Names the icon and leaves the style unset, so setFavouriteTile() keeps the
                  // current colour. presetChip() does the reverse with the style.
                  if (auto s = weak.lock(); s && s->mounted())
                    s->apply({.icon = key, .clearCover = true});
                });
  }

  ViewPtr presetChip(kit::BuildContext& ctx, const ShellColors& c, const std::string& key,
                     bool selected) {
    // Resolved with the theme on each build, so the dot shows the colours the preset has under the
    // current theme.
    const TileColors colors = tileColors(themeContextOf(ctx), key);
    kit::LinearGradient g;
    g.begin = kit::Alignment::topLeft();
    g.end = kit::Alignment::bottomRight();
    g.colors = {kit::Color::fromARGB(colors.start.argb), kit::Color::fromARGB(colors.end.argb)};
    kit::BoxDecoration dot;
    dot.gradient = g;
    dot.borderRadius = kit::BorderRadius::circular(9);
    auto weak = weakThis<TileStyleSheetState>();
    return cell(
        c, selected,
        kit::padding(
            kit::EdgeInsets::symmetric(12, 0),
            kit::row({kit::sizedBox(18, 18, kit::decorated(dot)), kit::sizedBox(10, std::nullopt),
                      kit::expanded(libraryLine(
                          translate(tilePresetLabel(key)),
                          label(14, 700, argb(selected ? c.onPrimaryContainer : c.onSurface))))})),
        [weak, key] {
          if (auto s = weak.lock(); s && s->mounted()) s->apply({.style = key, .clearCover = true});
        });
  }

  void apply(TilesLayout::FavouriteTile look) {
    scope_.spawn(applyLook(std::move(look), weakThis<TileStyleSheetState>()));
  }

  // Stores first, then tells the listeners, then redraws the sheet if it is still there. `look` is
  // taken by value because the caller's temporary is gone once the coroutine suspends.
  static kit::Task<void> applyLook(TilesLayout::FavouriteTile look,
                                   std::weak_ptr<TileStyleSheetState> weak) {
    try {
      co_await TilesLayout::shared().setFavouriteTile(std::move(look));
    } catch (...) {
      co_return;  // the store write failed: nothing changed, nothing to tell
    }
    bumpLookRevisions();
    if (auto s = weak.lock(); s && s->mounted()) s->setState();
  }

  // "Загрузить из галереи": one picture at a time; the cover takes the
  // place of the icon and colour, which stay in the layout.
  void uploadCover() {
    // A second tap must not open another picker: both uploads would clear `busy_` and the later
    // one would decide the cover.
    if (busy_) return;
    setState([this] { busy_ = true; });
    auto weak = weakThis<TileStyleSheetState>();
    // Asked anew at each use, so the picker gets null once the sheet has closed, not a pointer to
    // a dead context.
    ShownContext where = [weak]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
    kit::spawn(uploadCoverFor(weak, std::move(where)));
  }

  static kit::Task<void> uploadCoverFor(std::weak_ptr<TileStyleSheetState> weak,
                                        ShownContext where) {
    // Stays null when the user cancels, which is how a cancel ends without a notice.
    const char* message = nullptr;
    // Covers the picking as well as the store write, so a failure of either ends in the same
    // message.
    try {
      std::optional<std::string> cover = co_await pickTileCover(std::move(where));
      if (cover) {
        // Carries no icon or style, so those two keep their stored values and come back into view
        // when the cover is later cleared.
        TilesLayout::FavouriteTile look;
        look.cover = *cover;
        co_await TilesLayout::shared().setFavouriteTile(std::move(look));
        bumpLookRevisions();
        message = "Обложка обновлена";
      }
    } catch (...) {
      message = "Не удалось загрузить обложку";
    }
    auto s = weak.lock();
    // Comes before the return for a cancel, so that cancel, failure and success all enable the
    // buttons again.
    if (s && s->mounted()) s->setState([&s] { s->busy_ = false; });
    if (!message) co_return;
    // Over the page while the sheet is open; once it is closed, the
    // window's own notices.
    if (s && s->mounted()) {
      showAppSnackBar(s->context(), translate(message));
    } else if (NoticePort* notices = appPorts().notices) {
      notices->showNotice(message, 4);
    }
  }

  // Asks first and touches the layout only on a yes. It works on `this` across its awaits, so it
  // has to be spawned in `scope_`.
  kit::Task<void> reset() {
    // Metrics, palette and dialog are taken from the context before the first co_await; afterwards
    // the sheet may be gone, hence the mounted() test before the redraw and the notice.
    LayoutMetrics metrics = layoutMetricsOf(context());
    ConfirmDialogRequest question;
    question.title = translate("Сбросить оформление?");
    question.message =
        translate("Обложка, значок и палитра плитки «Любимое» вернутся к стандартным.");
    question.destructive = false;
    const DialogPalette palette = dialogPalette(themeContextOf(context()));
    kit::Future<bool> answer = showConfirmDialog(context(), palette, metrics, std::move(question));
    const bool yes = co_await std::move(answer);
    if (!yes) co_return;
    // The revisions are raised even if the sheet has been unmounted meanwhile, since the tiles on
    // other pages have to redraw as well.
    co_await TilesLayout::shared().resetFavouriteTile();
    bumpLookRevisions();
    if (!mounted()) co_return;
    setState();
    showAppSnackBar(context(), translate("Оформление сброшено"));
  }

  kit::Subscription sub_;
  kit::TaskScope scope_;
  bool busy_ = false;  // while a gallery picture is chosen and stored
};

std::unique_ptr<kit::StateBase> TileStyleSheetView::createState() const {
  return std::make_unique<TileStyleSheetState>();
}

struct PresetLabel {
  const char* key;
  const char* label;
};
// Holds the same keys as tileStylePresets(). A preset added there needs an entry here too, or its
// chip has no label.
constexpr PresetLabel kLabels[] = {
    {"accent", "По теме"}, {"violet", "Фиолет"},   {"indigo", "Индиго"}, {"ocean", "Океан"},
    {"teal", "Бирюза"},    {"emerald", "Изумруд"}, {"lime", "Лайм"},     {"amber", "Янтарь"},
    {"sunset", "Закат"},   {"crimson", "Рубин"},   {"rose", "Роза"},     {"obsidian", "Графит"},
};

void open(kit::BuildContext& ctx) {
  kit::SheetOptions o;
  o.maxWidth = 540;
  kit::showBottomSheet(
      ctx, [](kit::BuildContext&) { return tileStyleSheet(); }, o);
}

// `nav` is the root navigator, which outlives the page that asked.
kit::Task<void> openWhenLoaded(kit::NavigatorState* nav) {
  // A failed load doesn't keep the sheet shut: it opens with whatever the layout holds.
  try {
    co_await TilesLayout::shared().load();
  } catch (...) {
  }
  // The wait may outlast the navigator's own view, so its context is tested before anything is
  // opened on it.
  if (nav->context().mounted()) open(nav->context());
}

}  // namespace

std::string tilePresetLabel(std::string_view key) {
  for (const auto& l : kLabels)
    if (key == l.key) return l.label;
  return "";
}

// Looks at the favourites tile alone, unlike TilesLayout::hasDefaultLook(), which also weighs
// pins, the other covers and the view. An empty cover counts as none.
bool isDefaultFavouriteLook(const TilesLayout& layout) {
  return (!layout.favCover || layout.favCover->empty()) && layout.favIcon == "favorite" &&
         layout.favStyle == "accent";
}

kit::ViewPtr tileStyleSheet() {
  return std::make_shared<TileStyleSheetView>();
}

void showTileStyleSheet(kit::BuildContext& ctx) {
  // With `loaded` set, the sheet opens within this call. Otherwise `ctx` may not outlive the wait,
  // so the navigator is looked up now and its context is used later; without a navigator nothing
  // opens.
  if (TilesLayout::shared().loaded) return open(ctx);
  if (kit::NavigatorState* nav = kit::navigatorOf(ctx)) kit::spawn(openWhenLoaded(nav));
}

}  // namespace zevo::ui
