/*
 * Turns a colour scheme into a complete app theme. The entry points choose a scheme and pass it to
 * finishAppTheme, which sets the text styles and component colours from it. tintThemeForProfile is
 * a second step on such a finished theme: it returns a copy with translucent surfaces and leaves
 * its input unchanged, so switching the tint off means going back to the first theme.
 */
#include "ui/common/theme_colors/app_theme.h"

#include "ui/base/theme/app_scheme.h"

namespace zevo::ui {

const std::vector<std::string>& appFontFallback() {
  // The order is the priority. The flag font stands before Segoe UI Emoji, which has no country
  // flag pictures and shows letter pairs instead.
  static const std::vector<std::string> list{"Twemoji Country Flags", "Yu Gothic UI",
                                             "Microsoft YaHei UI", "Meiryo UI", "Segoe UI Emoji"};
  return list;
}

namespace {

ThemeTextStyle onestText() {
  ThemeTextStyle t;
  t.family = std::string(kAppFontFamily);
  t.fallback = appFontFallback();
  return t;
}

}  // namespace

AppTheme finishAppTheme(const ColorScheme& s) {
  AppTheme t;
  t.colors = s;
  t.fontFamily = std::string(kAppFontFamily);
  // Gives each role the same base style, replacing it whole; the weights and spacings below must
  // therefore come after this loop.
  for (ThemeTextStyle& style : t.text.styles) style = onestText();
  t.text[TextRole::headlineLarge].weight = 800;
  t.text[TextRole::headlineLarge].letterSpacing = -0.6;
  t.text[TextRole::headlineSmall].weight = 700;
  t.text[TextRole::headlineSmall].letterSpacing = -0.3;
  t.text[TextRole::titleLarge].weight = 800;

  t.scaffoldBackground = s.surface;

  // The toolkit's own card and dialog defaults.
  t.card.color = s.surfaceContainerLow;
  t.card.elevation = 1;
  t.card.shape = RoundedShape{12};
  t.dialog.backgroundColor = s.surfaceContainerHigh;
  t.dialog.shape = RoundedShape{28};

  t.navigationBar.background = s.surfaceContainerLow;
  t.navigationBar.indicator = s.primary;
  t.navigationBar.label.size = 12;
  t.navigationBar.label.weight = 700;
  t.navigationBar.selectedIcon = s.onPrimary;
  t.navigationBar.unselectedIcon = s.onSurfaceVariant;

  t.searchBar.elevation = 0;
  t.searchBar.background = s.surfaceContainerHigh;
  t.searchBar.stadium = true;
  t.searchBar.minHeight = 60;

  t.snackBar.background = s.surfaceContainerHighest;
  t.snackBar.action = s.primary;
  // Replaces the whole text style, so size and colour are set after it.
  t.snackBar.text = onestText();
  t.snackBar.text.size = 14;
  t.snackBar.text.color = s.onSurface;
  t.snackBar.elevation = 6;
  t.snackBar.shape = RoundedShape{16};
  t.snackBar.floating = true;

  t.listTile.shape = RoundedShape{20};
  t.listTile.tileColor = s.surfaceContainer;

  t.pageTransitions.android = PageTransition::fadeForwards;
  return t;
}

AppTheme buildAccentTheme(Color accent) { return finishAppTheme(accentScheme(accent)); }

AppTheme selectAppTheme(std::string_view accentName, std::string_view presetId,
                        std::optional<Color> dynamicAccent) {
  return finishAppTheme(selectAppScheme(accentName, presetId, dynamicAccent));
}

AppTheme tintThemeForProfile(const AppTheme& theme, bool vivid) {
  AppTheme t = theme;
  // `base` refers to the input and `c` to the copy. Reading from `base` throughout keeps the
  // component colours below independent of the roles already tinted in `c`.
  const ColorScheme& base = theme.colors;
  ColorScheme& c = t.colors;
  // Picks one of two opacities per role, the vivid one being the lower in each pair:
  // surfaceContainer gets 0.40 with vivid and 0.55 without. Among the surface containers the
  // opacity rises with the level, so higher ones still stand out.
  auto at = [vivid](Color x, double withVivid, double without) {
    return x.withOpacity(vivid ? withVivid : without);
  };
  c.surfaceContainerLowest = at(base.surfaceContainerLowest, 0.30, 0.45);
  c.surfaceContainerLow = at(base.surfaceContainerLow, 0.35, 0.50);
  c.surfaceContainer = at(base.surfaceContainer, 0.40, 0.55);
  c.surfaceContainerHigh = at(base.surfaceContainerHigh, 0.46, 0.60);
  c.surfaceContainerHighest = at(base.surfaceContainerHighest, 0.52, 0.65);
  c.primaryContainer = at(base.primaryContainer, 0.54, 0.62);
  c.secondaryContainer = at(base.secondaryContainer, 0.62, 0.72);
  c.tertiaryContainer = at(base.tertiaryContainer, 0.66, 0.75);
  c.outlineVariant = base.outlineVariant.withOpacity(0.45);

  t.card.color = at(base.surfaceContainer, 0.40, 0.55);
  t.card.shape = RoundedShape{24, kit::ArgbColor(0xFFFFFFFFu).withOpacity(vivid ? 0.12 : 0.08), 1};

  t.appBar.background = Color(0x00000000u);
  t.appBar.surfaceTint = Color(0x00000000u);
  // Sheets, dialogs, snack bars and the bottom navigation stay solid, because content passing
  // beneath them would make their text hard to read.
  t.bottomSheet.background = base.surfaceContainerLow.opaque();
  t.bottomSheet.modalBackground = base.surfaceContainerLow.opaque();
  t.bottomNavigation.background = base.surfaceContainerHigh.opaque();
  t.dialog.backgroundColor = base.surfaceContainer.opaque();

  t.snackBar.background = base.surfaceContainerHighest.opaque();
  t.snackBar.action = base.primary;
  ThemeTextStyle snackText;
  snackText.family = std::string(kAppFontFamily);
  snackText.size = 14;
  snackText.weight = 500;
  snackText.color = base.onSurface;
  t.snackBar.text = snackText;

  t.navigationBar.background = at(base.surfaceContainer, 0.58, 0.72);

  t.pageTransitions.android = t.pageTransitions.otherPlatforms = PageTransition::fadeForwards;
  t.pageTransitions.background = Color(0x00000000u);
  // Alpha zero: a filled scaffold would hide the background that the translucent surfaces are
  // meant to reveal.
  t.scaffoldBackground = Color(0x00000000u);
  return t;
}

}  // namespace zevo::ui
