/*
 * Builds the player bar's menu and the progress-bar style dialog. Each opening asks an item
 * builder for fresh rows, which take a snapshot of the preferences, sleep timer and output device,
 * while their handlers look up the context again when chosen. Handlers therefore hold copies of
 * the track and a `where` function instead of a context that may be gone by then. The style dialog
 * writes through the same preference that it listens to, so its mark follows changes made
 * elsewhere too. The test store and the menu links are process-wide and may be replaced at run
 * time.
 */
#include "ui/player_screens/player_bar_menu.h"

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/equalizer/equalizer_dialog.h"
#include "ui/player_screens/output_device.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/sleep_timer_sheet.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Created on first use, so it does not depend on the order in which statics of different files are
// built. While it is empty, the choice goes to the native settings.
std::function<kit::Task<void>(std::string, std::string)>& companionStore() {
  static std::function<kit::Task<void>(std::string, std::string)> store;
  return store;
}

// One row of the style dialog. The texts are untranslated keys: they are translated in build, so
// the table can be constant and a rebuild picks up the current language.
struct StyleOption {
  ProgressBarCompanion value;
  const char* title;
  const char* description;
  const char* icon;
};

// The order here is the order of the rows. A new companion value needs an entry here as well as a
// case in companionName and companionKey, otherwise it cannot be picked or is stored as "none".
// The titles may be longer than the menu's names, as with "Стандартный" here and "Стандарт" there.
const StyleOption kStyles[] = {
    {ProgressBarCompanion::none, "Стандартный",
     "Адаптивный ползунок в цвет темы и мягкая фоновая заливка", "linear_scale"},
    {ProgressBarCompanion::car, "Машинка", "Красный след, фары, выхлоп и задний ход при перемотке",
     "directions_car"},
    {ProgressBarCompanion::duck, "Уточка", "Прыгает в такт басу и пульсирует под ритм",
     "cruelty_free"},
    {ProgressBarCompanion::nyan, "Nyan-режим", "6-полосная волнистая пиксельная радуга",
     "auto_awesome"},
    {ProgressBarCompanion::cosmic, "Космос", "Градиент #9B84EC → #52B6FF, звёздная пыль и свечение",
     "rocket_launch"},
};

class StyleDialogView : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Keeps no selection of its own: the preference is the single source, and each change of it
// triggers a rebuild.
class StyleDialogState : public kit::State<StyleDialogView> {
 public:
  void initState() override {
    // The callback holds a plain this, so the subscription must end before the state does; dispose
    // cancels it.
    sub_ = uiPreferences().progressBarCompanion.listen([this] { setState(); });
  }
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const auto& s = theme.theme.colors;
    const ProgressBarCompanion current = uiPreferences().progressBarCompanion.value();
    // The handlers may outlive this state, so they hold it weakly and do nothing once it is
    // unmounted. A second tap on a dialog that has already gone thus cannot pop whatever lies
    // beneath it.
    auto weak = weakThis<StyleDialogState>();
    auto close = [weak] {
      auto self = weak.lock();
      if (!self || !self->mounted()) return;
      if (kit::NavigatorState* nav = kit::navigatorOf(self->context())) nav->pop();
    };
    kit::TextStyle title;
    title.size = 16;
    title.weight = 800;
    title.color = kc(s.onSurface);
    kit::Gestures cg;
    // Opaque, so that the whole 34 px square takes the tap and not just the 19 px glyph in its
    // centre.
    cg.behavior = kit::HitBehavior::opaque;
    cg.onTap = close;
    kit::Children rows{kit::row(
        {kit::icon("auto_awesome_motion", {.size = 22, .color = kc(s.primary)}),
         kit::sizedBox(10, std::nullopt),
         kit::expanded(kit::text(translate("Стиль прогресс-бара"), title, {.maxLines = 1})),
         kit::keyed(kit::Key("style_close"),
                    kit::mouseRegion(
                        {.cursor = "pointer"},
                        kit::gestureDetector(
                            std::move(cg),
                            kit::sizedBox(
                                34, 34,
                                kit::center(kit::icon(
                                    "close", {.size = 19, .color = kc(s.onSurfaceVariant)}))))))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    rows.push_back(kit::sizedBox(std::nullopt, 10));
    for (const StyleOption& o : kStyles) {
      const bool sel = o.value == current;
      kit::TextStyle t;
      t.size = 14;
      t.weight = 700;
      t.color = kc(s.onSurface);
      kit::TextStyle d;
      d.size = 12;
      d.color = kc(s.onSurfaceVariant);
      // The icon, a gap and an expanded text column, which takes the remaining width so that the
      // check mark ends up at the right edge. The nyan title is the one that skips translation,
      // matching companionName.
      kit::Children line{
          kit::icon(o.icon, {.size = 22, .color = kc(sel ? s.primary : s.onSurfaceVariant)}),
          kit::sizedBox(12, std::nullopt),
          kit::expanded(
              kit::column({kit::text(o.value == ProgressBarCompanion::nyan ? std::string(o.title)
                                                                           : translate(o.title),
                                     t, {.maxLines = 1}),
                           kit::sizedBox(std::nullopt, 2),
                           kit::text(translate(o.description), d, {.maxLines = 2})},
                          {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                           .mainAxisSize = kit::MainAxisSize::min}))};
      // The selected row is marked three ways: the primary icon colour above, this check mark and
      // the tinted background below. The others get no background colour, so the dialog's own
      // shows through.
      if (sel) {
        line.push_back(kit::sizedBox(8, std::nullopt));
        line.push_back(kit::icon("check_circle", {.size = 20, .color = kc(s.primary)}));
      }
      kit::BoxDecoration bg;
      bg.borderRadius = kit::BorderRadius::circular(14);
      if (sel) bg.color = kc(s.primary.withOpacity(0.14));
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      // The save runs as a task of its own and takes the value by copy, so it needs nothing from
      // the dialog and closing does not wait for the store. Picking the current style again also
      // saves and closes.
      g.onTap = [close, v = o.value] {
        kit::spawn(setProgressBarCompanion(v));
        close();
      };
      // Keyed by the stored name, for example "style_duck", so the key does not change with the
      // language.
      rows.push_back(kit::keyed(
          kit::Key(std::string("style_") + companionKey(o.value)),
          kit::mouseRegion(
              {.cursor = "pointer"},
              kit::gestureDetector(
                  std::move(g), kit::decorated(bg, kit::padding(kit::EdgeInsets::symmetric(12, 10),
                                                                kit::row(std::move(line))))))));
    }
    // The column takes its minimum height, so the dialog is only as tall as its rows, while
    // stretch makes each row fill the width and its tap area with it.
    ViewPtr body = kit::padding(
        kit::EdgeInsets::only(20, 18, 20, 16),
        kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}));
    return buildAppDialog(dialogPalette(theme), kit::sizedBox(420, std::nullopt, body), 420);
  }

 private:
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> StyleDialogView::createState() const {
  return std::make_unique<StyleDialogState>();
}

// The button's configuration, filled in by moreMenuButton. It holds a builder rather than finished
// rows, so the menu cannot show a state from the time the button was built.
class MoreButton : public kit::StatefulView {
 public:
  kit::Color iconColor;
  // Called at each opening with a function that answers the button's context, or null once the
  // button is unmounted.
  std::function<std::vector<kit::MenuItem>(std::function<kit::BuildContext*()>)> items;
  // None leaves the placement to the menu's default at the button's bounds.
  std::optional<kit::Offset> menuOffset;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class MoreButtonState : public kit::State<MoreButton> {
 public:
  ViewPtr build(kit::BuildContext&) override {
    auto weak = weakThis<MoreButtonState>();
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // A tap may arrive after the button has left the tree, when its context can no longer be used;
    // the lock also keeps the state alive while open runs.
    g.onTap = [weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->open();
    };
    return kit::tooltip(
        translate("Ещё"),
        hoverScale(
            {0.92, 1.0, 0, true},
            kit::mouseRegion(
                {.cursor = "pointer"},
                kit::gestureDetector(
                    std::move(g),
                    kit::sizedBox(34, 34,
                                  kit::center(kit::icon(
                                      "more_horiz", {.size = 20, .color = view().iconColor})))))));
  }

 private:
  // Order matters little here except that everything is read at the moment of the tap: bounds,
  // theme colours and rows all describe the same instant.
  void open() {
    auto weak = weakThis<MoreButtonState>();
    // Passed on to the rows, which may run long after this call. It holds the button weakly, so an
    // open menu does not keep it alive. The pointer is meant for immediate use: ask again after
    // any wait, and check for null each time.
    std::function<kit::BuildContext*()> where = [weak]() -> kit::BuildContext* {
      auto s = weak.lock();
      return s && s->mounted() ? &s->context() : nullptr;
    };
    const kit::Rect at = context().boundsIn();
    kit::MenuOptions options = playerMenuOptions(context(), 300);
    options.offset = view().menuOffset;
    kit::showMenu(context(), at, view().items(where), std::move(options));
  }
};

std::unique_ptr<kit::StateBase> MoreButton::createState() const {
  return std::make_unique<MoreButtonState>();
}

}  // namespace

// There is no default case, so a compiler can warn when a new value is missing. The empty text is
// reached only by a value outside the enum.
std::string companionName(ProgressBarCompanion c) {
  switch (c) {
    case ProgressBarCompanion::none:
      return translate("Стандарт");
    case ProgressBarCompanion::car:
      return translate("Машинка");
    case ProgressBarCompanion::duck:
      return translate("Уточка");
    case ProgressBarCompanion::nyan:
      return "Nyan";
    case ProgressBarCompanion::cosmic:
      return translate("Космос");
  }
  return "";
}

// These strings are written to the settings and used in widget keys, so they must stay the same in
// every language; renaming one would orphan choices already stored. An unknown value falls back to
// "none".
const char* companionKey(ProgressBarCompanion c) {
  switch (c) {
    case ProgressBarCompanion::none:
      return "none";
    case ProgressBarCompanion::car:
      return "car";
    case ProgressBarCompanion::duck:
      return "duck";
    case ProgressBarCompanion::nyan:
      return "nyan";
    case ProgressBarCompanion::cosmic:
      return "cosmic";
  }
  return "none";
}

void setCompanionStoreForTest(std::function<kit::Task<void>(std::string, std::string)> store) {
  // Replaces the store for the whole process until the next call; passing an empty function goes
  // back to the native settings.
  companionStore() = std::move(store);
}

kit::Task<void> setProgressBarCompanion(ProgressBarCompanion c) {
  // Set before the write, so that listeners redraw without waiting for the store. If the write
  // fails, the choice still holds in memory but is not persisted.
  uiPreferences().progressBarCompanion.set(c);
  try {
    if (companionStore()) {
      co_await companionStore()("ui_desktop_progress_companion", companionKey(c));
    } else {
      co_await nativeSettings().set("ui_desktop_progress_companion", companionKey(c));
    }
  } catch (...) {
  }
}

ViewPtr progressStyleDialog() {
  return std::make_shared<StyleDialogView>();
}

void openProgressStyleDialog(kit::BuildContext& ctx) {
  kit::showDialog(ctx, [](kit::BuildContext&) { return progressStyleDialog(); }, {.maxWidth = 420});
}

// Read when rows are built and again when one is chosen, so links filled in later take effect at
// the next opening.
PlayerMenuLinks& playerMenuLinks() {
  static PlayerMenuLinks links;
  return links;
}

ViewPtr menuIcon(const std::string& name, kit::Color colour) {
  return kit::icon(name, {.size = 18, .color = colour});
}

ViewPtr menuDot(kit::Color colour) {
  kit::BoxDecoration d;
  d.color = colour;
  d.shape = kit::BoxShape::circle;
  return kit::sizedBox(8, 8, kit::decorated(d));
}

// Copies the colours out of the current theme, so the result needs no context afterwards but also
// does not follow a theme change while the menu is open. The offset is left unset for the caller,
// as MoreButtonState does after this call.
kit::MenuOptions playerMenuOptions(kit::BuildContext& ctx, double width) {
  const ThemeContext& theme = themeContextOf(ctx);
  const PanelCardShape shape = panelCardDecoration(theme);
  kit::MenuOptions o;
  o.width = width;
  o.background = kc(panelTint(theme));
  o.radius = shape.radius;
  o.border = kc(shape.border);
  o.shadow = {.color = kit::Color{0, 0, 0, 0.6}, .offset = {0, 6}, .blurRadius = 24};
  o.verticalPadding = 0;
  o.style.size = 14;
  o.style.color = kc(theme.theme.colors.onSurface);
  return o;
}

// Appends to the caller's list, so the caller decides what comes before and after. Each handler
// copies t, because the row may be chosen after the player has moved on; it then still acts on the
// track the menu was opened for.
void appendTrackItems(std::vector<kit::MenuItem>& items, std::function<kit::BuildContext*()> where,
                      PlayerController* c, const core::Track& t, DesktopNavState* nav,
                      kit::Color plain) {
  const PlayerMenuLinks& links = playerMenuLinks();
  // The player pointer only decides whether the row is enabled; the start itself goes through the
  // wave builder.
  items.push_back({.label = translate("Волна по треку"),
                   .enabled = c != nullptr,
                   .onSelected = [t] { kit::spawn(startWaveFromTrack(t)); },
                   .leading = menuIcon("waves", plain)});
  items.push_back({.label = translate("Добавить в плейлист"),
                   .enabled = bool(links.addToPlaylist),
                   .onSelected =
                       [where, t] {
                         // Both are checked again at the tap: the button may be unmounted and the
                         // link replaced since the row was built.
                         if (kit::BuildContext* ctx = where();
                             ctx && playerMenuLinks().addToPlaylist)
                           playerMenuLinks().addToPlaylist(*ctx, t);
                       },
                   .leading = menuIcon("playlist_add", plain)});
  // A blank artist has nothing to open, so the row is left out rather than disabled; "  " counts
  // as blank.
  if (!trimmed(t.artist).empty()) {
    items.push_back({.label = translate("Исполнитель"),
                     .onSelected = [nav, t] { openArtistFor(nav, t); },
                     .leading = menuIcon("person_outline", plain)});
  }
  items.push_back({.label = translate("Поделиться"),
                   .enabled = bool(links.share),
                   .onSelected =
                       [where, t] {
                         if (kit::BuildContext* ctx = where(); ctx && playerMenuLinks().share)
                           playerMenuLinks().share(*ctx, t);
                       },
                   .leading = menuIcon("share", plain)});
}

std::vector<kit::MenuItem> playerBarMenuItems(std::function<kit::BuildContext*()> where,
                                              PlayerController* c,
                                              const std::optional<core::Track>& track,
                                              DesktopNavState* nav) {
  // White stands in when the context is already gone, so the rows can still be built.
  kit::Color primary = kit::kWhite, plain = kit::kWhite;
  if (kit::BuildContext* ctx = where()) {
    primary = kc(themeContextOf(*ctx).theme.colors.primary);
    plain = kc(themeContextOf(*ctx).theme.colors.onSurface);
  }
  std::vector<kit::MenuItem> items;
  if (track) {
    // A copy, since the caller's optional may change while the menu is open.
    const core::Track t = *track;
    appendTrackItems(items, where, c, t, nav, plain);
    items.push_back({.label = translate("Все действия с треком…"),
                     .onSelected =
                         [where, t] {
                           if (kit::BuildContext* ctx = where()) showTrackActions(*ctx, t);
                         },
                     .leading = menuIcon("tune", plain)});
    // Added only together with the track rows, so a menu without a track does not begin with a
    // divider.
    items.push_back({.divider = true, .height = 16});
  }
  const ProgressBarCompanion companion = uiPreferences().progressBarCompanion.value();
  items.push_back({.label = translate("Стиль прогресс-бара"),
                   .secondLine = companionName(companion),
                   .onSelected =
                       [where] {
                         if (kit::BuildContext* ctx = where()) openProgressStyleDialog(*ctx);
                       },
                   .leading = menuIcon("auto_awesome_motion",
                                       companion != ProgressBarCompanion::none ? primary : plain)});
  // The timer counts as on in either of its forms, an end time or a number of tracks. The one flag
  // then drives the status line, the icon colour and the dot, so they cannot disagree.
  const bool sleeping = c && (c->sleepEndsAt() || c->sleepAfterTracks());
  items.push_back({.label = translate("Таймер сна"),
                   .secondLine = sleeping ? sleepTimerStatus(*c) : std::string(),
                   .enabled = c != nullptr,
                   .onSelected =
                       [where] {
                         if (kit::BuildContext* ctx = where()) showSleepTimerSheet(*ctx);
                       },
                   .leading = menuIcon("bedtime", sleeping ? primary : plain),
                   .trailing = sleeping ? menuDot(primary) : nullptr});
  items.push_back({.label = translate("Эквалайзер"),
                   .enabled = c != nullptr,
                   .onSelected =
                       [where] {
                         if (kit::BuildContext* ctx = where()) showEqualizerDialog(*ctx);
                       },
                   .leading = menuIcon("equalizer", plain)});
  // No value means the system default: the second line stays empty and the speaker icon keeps the
  // plain colour. The row passes `where` itself instead of a context, because the dialog opens
  // only after the device list has loaded.
  const std::optional<std::string> device = outputDevices().selected();
  items.push_back(
      {.label = outputDeviceLabel(),
       .secondLine = device.value_or(""),
       .onSelected = [where] { kit::spawn(openOutputDeviceDialog(where)); },
       .leading = device ? menuIcon("headphones", primary) : menuIcon("speaker_group", plain)});
  return items;
}

kit::Offset playerBarMenuOffset(bool withTrack) {
  // Fixed heights, not measured from the rows: with a track the menu starts 176 px higher to make
  // room for the track's rows and divider. Adding or removing rows calls for adjusting these
  // numbers.
  return {0, withTrack ? -396.0 : -220.0};
}

kit::ViewPtr moreMenuButton(
    kit::Color iconColor,
    std::function<std::vector<kit::MenuItem>(std::function<kit::BuildContext*()>)> items,
    std::string key, std::optional<kit::Offset> menuOffset) {
  // The view is filled in before it is handed to the tree; the key lets one screen hold several
  // such buttons apart.
  auto v = std::make_shared<MoreButton>();
  v->iconColor = iconColor;
  v->items = std::move(items);
  v->menuOffset = menuOffset;
  return kit::keyed(kit::Key(std::move(key)), v);
}

}  // namespace zevo::ui
