/*
 * Pins theme selection and profile tinting to tables of expected colours and style values. The
 * first two tests drive selectAppTheme through the named presets and through accent texts, the
 * third checks the component styles built on the chosen scheme, and the last runs a finished theme
 * through tintThemeForProfile. Roles are addressed by pointers to members, so a table can pair a
 * role with its value and a loop can check them. Many component checks compare a field with a role
 * of the scheme instead of a literal, so they test which role is used and leave the colour itself
 * to the tables.
 */
#include "ui/common/theme_colors/app_theme.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "ui/base/theme/accent.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

using Role = Color ColorScheme::*;

// The 21 preset colours in the order of the preset table.
constexpr std::array<Role, 21> kPresetRoles{
    &ColorScheme::surface,          &ColorScheme::surfaceContainerLowest,
    &ColorScheme::surfaceContainerLow, &ColorScheme::surfaceContainer,
    &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest,
    &ColorScheme::onSurface,        &ColorScheme::onSurfaceVariant,
    &ColorScheme::outline,          &ColorScheme::outlineVariant,
    &ColorScheme::primary,          &ColorScheme::onPrimary,
    &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
    &ColorScheme::secondary,        &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer, &ColorScheme::tertiary,
    &ColorScheme::onTertiary,       &ColorScheme::tertiaryContainer,
    &ColorScheme::onTertiaryContainer};

// Table values leave out alpha, so it is set to full here: 0x9B7BFF becomes 0xFF9B7BFF.
Color rgb(uint32_t v) { return Color(0xFF000000u | v); }

}  // namespace

TEST(AppThemeSelection, PresetRoleTables) {
  // Each row is matched to kPresetRoles by position alone: index 0 is the surface, 10 the primary,
  // 12 its container. Changing the order of one without the other compares the wrong roles, and
  // the compiler cannot notice it.
  struct Case {
    const char* id;
    std::array<uint32_t, 21> roles;
  } cases[] = {
      {"obsidian_violet", {0x07070B, 0x040407, 0x0E0E15, 0x14141F, 0x1C1B2A, 0x262438, 0xF3F2F8, 0xA39FB8, 0x6F6A85, 0x312E45, 0x9B7BFF, 0x0D081C, 0x281E4C, 0xE9E0FF, 0xC5B6FF, 0x150E2E, 0x201A38, 0xB388FF, 0x140A29, 0x2B1C4A, 0xEDE4FF}},
      {"obsidian_gold", {0x070708, 0x040405, 0x0F0F11, 0x151518, 0x1E1D21, 0x28262B, 0xF5F4F0, 0xA6A39A, 0x767369, 0x3A3528, 0xF5C438, 0x0E0B03, 0x382C0C, 0xFFEBA8, 0xE6CF8A, 0x1A1405, 0x292415, 0xFFB547, 0x1F1303, 0x3B280E, 0xFFE5BD}},
      {"amoled_mono", {0x000000, 0x000000, 0x0A0A0C, 0x121215, 0x1A1A1F, 0x24242B, 0xF5F5F7, 0x9C9CA6, 0x6B6B74, 0x2C2A30, 0xF2F2F5, 0x0A0A0C, 0x24242A, 0xF5F5F7, 0xC8C8D0, 0x101014, 0x1E1E24, 0xFF3648, 0xFFFFFF, 0x470E16, 0xFFD8DC}},
      {"studio_graphite", {0x111211, 0x0B0C0B, 0x171917, 0x1E201E, 0x262926, 0x303430, 0xEFECE6, 0xA6A39A, 0x76746C, 0x393B36, 0xDDD2B4, 0x15130E, 0x333025, 0xF5EFE0, 0xC4BEA8, 0x171611, 0x282822, 0xB4C4B0, 0x111810, 0x232C22, 0xE4F0E1}},
      {"midnight_cyber", {0x060913, 0x03050C, 0x0C1222, 0x121A30, 0x192440, 0x223054, 0xEEF4FF, 0x93A7C9, 0x607499, 0x263557, 0x56B4FF, 0x041426, 0x123054, 0xD9EEFF, 0x94C9FF, 0x071A30, 0x162845, 0x7B8BFF, 0x090E2E, 0x1E2659, 0xE2E6FF}},
      {"crimson_vinyl", {0x090608, 0x050304, 0x120D10, 0x191216, 0x23181E, 0x2E2028, 0xF6EEF0, 0xB39EA4, 0x826C73, 0x422A32, 0xFF5263, 0x1C0407, 0x4A151E, 0xFFDCE0, 0xFF98A2, 0x29090E, 0x33181E, 0xFF8A5B, 0x240D04, 0x421E11, 0xFFE2D6}},
  };
  for (const Case& c : cases) {
    // The accent never matters while a preset is chosen.
    AppTheme t = selectAppTheme("crimson", c.id, Color(0xFF00FF00u));
    // The role index in the failure message points to the column of the row that differs.
    for (size_t i = 0; i < kPresetRoles.size(); ++i)
      EXPECT_EQ(t.colors.*kPresetRoles[i], rgb(c.roles[i])) << c.id << " role " << i;
    // The three roles checked from here on have no column of their own; the theme has to fill them
    // from colours the preset already gives.
    EXPECT_EQ(t.colors.onSecondaryContainer, rgb(c.roles[13])) << c.id;  // on primary container
    EXPECT_EQ(t.colors.surfaceTint, rgb(c.roles[10])) << c.id;            // primary
    EXPECT_EQ(t.colors.inversePrimary, rgb(c.roles[12])) << c.id;         // primary container
    // The error roles stay as the fidelity scheme of the primary makes them.
    auto generated = kit::darkSchemeFromSeed(rgb(c.roles[10]), kit::SchemeVariant::fidelity);
    // The seed is the preset's own primary, so the error colours can differ from preset to preset
    // although the table does not list them.
    EXPECT_EQ(t.colors.error, generated.error) << c.id;
    EXPECT_EQ(t.colors.onErrorContainer, generated.onErrorContainer) << c.id;
  }
}

// Checks the schemes derived from an accent when no preset applies, then the fallbacks. The texts
// near the end show how strict the parsing has to be: wrong digits, too few digits, eight digits,
// a function form and bytes that are not valid UTF-8 all count as no colour.
TEST(AppThemeSelection, AccentRoleTables) {
  // Computed apart from the app with Python's colorsys (HSL/HSV), WCAG
  // luminance and 8-bit alpha before each blend.
  struct Case {
    // The accent may be a name or a hex text; the rows cover both. The other columns are matched
    // by field name below, but the initialisers depend on the order of declaration, so a new field
    // belongs in the same place in every row.
    const char* accent;
    uint32_t primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, onSecondary,
        secondaryContainer, tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, surface,
        lowest, low, container, high, highest, outlineVariant;
  } cases[] = {
      {"crimson", 0xEF4444, 0xFFFFFF, 0x5F2020, 0xF7DEDE, 0xD9ABAB, 0x141318, 0x4F2626, 0xDCBDA8,
       0x141318, 0x533927, 0xF6E8DF, 0x1B1616, 0x141010, 0x211B1B, 0x292020, 0x342828, 0x403232,
       0x584545},
      {"#2ec4b6", 0x2EC4B6, 0x141318, 0x245C56, 0xE0F5F3, 0xAED6D2, 0x141318, 0x294D49, 0xABCBD9,
       0x141318, 0x2A4551, 0xE0EFF5, 0x151918, 0x101313, 0x1A1F1F, 0x1F2626, 0x273130, 0x303C3B,
       0x435251},
      // Near black: lifted to HSL lightness 0.22 before the roles are derived.
      {"#0A0A14", 0x25254B, 0xFFFFFF, 0x3E3E42, 0xEAEAEB, 0xC0C0C3, 0x141318, 0x39393C, 0xC1C0C3,
       0x141318, 0x3D3C3E, 0xEAEAEB, 0x141415, 0x0F0F10, 0x19191A, 0x1E1E1F, 0x262627, 0x303031,
       0x434345},
  };
  for (const Case& c : cases) {
    // Each of these preset texts has to lead to the scheme of the accent, so a row is checked once
    // for each of them with the same expected colours.
    for (const char* preset : {"custom", "", "no_such_preset"}) {
      const ColorScheme s = selectAppTheme(c.accent, preset, std::nullopt).colors;
      // The primary is not always the accent as given. #0A0A14 has an HSL lightness of (10 + 20) /
      // 2 / 255, about 0.06; raised to 0.22 with hue and saturation kept, it becomes 0x25254B.
      EXPECT_EQ(s.primary, rgb(c.primary)) << c.accent;
      // The expected text colour changes with the primary: white on 0xEF4444 and 0x25254B, but the
      // dark 0x141318 on the brighter 0x2EC4B6.
      EXPECT_EQ(s.onPrimary, rgb(c.onPrimary)) << c.accent;
      EXPECT_EQ(s.primaryContainer, rgb(c.primaryContainer)) << c.accent;
      EXPECT_EQ(s.onPrimaryContainer, rgb(c.onPrimaryContainer)) << c.accent;
      // Compared with the primary container's text colour on purpose: both containers share one
      // text colour, so the table has no separate column.
      EXPECT_EQ(s.onSecondaryContainer, rgb(c.onPrimaryContainer)) << c.accent;
      EXPECT_EQ(s.secondary, rgb(c.secondary)) << c.accent;
      EXPECT_EQ(s.onSecondary, rgb(c.onSecondary)) << c.accent;
      EXPECT_EQ(s.secondaryContainer, rgb(c.secondaryContainer)) << c.accent;
      EXPECT_EQ(s.tertiary, rgb(c.tertiary)) << c.accent;
      EXPECT_EQ(s.onTertiary, rgb(c.onTertiary)) << c.accent;
      EXPECT_EQ(s.tertiaryContainer, rgb(c.tertiaryContainer)) << c.accent;
      EXPECT_EQ(s.onTertiaryContainer, rgb(c.onTertiaryContainer)) << c.accent;
      EXPECT_EQ(s.surface, rgb(c.surface)) << c.accent;
      EXPECT_EQ(s.surfaceContainerLowest, rgb(c.lowest)) << c.accent;
      EXPECT_EQ(s.surfaceContainerLow, rgb(c.low)) << c.accent;
      EXPECT_EQ(s.surfaceContainer, rgb(c.container)) << c.accent;
      EXPECT_EQ(s.surfaceContainerHigh, rgb(c.high)) << c.accent;
      EXPECT_EQ(s.surfaceContainerHighest, rgb(c.highest)) << c.accent;
      EXPECT_EQ(s.outlineVariant, rgb(c.outlineVariant)) << c.accent;
      // These three are literals because they stay the same for every accent in the table, unlike
      // the surfaces, which take on some of its hue.
      EXPECT_EQ(s.onSurface, rgb(0xEAEAEF));
      EXPECT_EQ(s.onSurfaceVariant, rgb(0xC7C7CF));
      EXPECT_EQ(s.outline, rgb(0x91919A));
      // Compared with other roles of the same scheme, whose values were already checked against
      // the row above.
      EXPECT_EQ(s.surfaceTint, s.primary);
      EXPECT_EQ(s.inversePrimary, s.primaryContainer);
    }
  }
  // Violet itself takes the generator's vibrant variant, untouched.
  auto vibrant = kit::darkSchemeFromSeed(kDefaultAccent, kit::SchemeVariant::vibrant);
  // Comparing the whole scheme shows that no derived role of the table above is laid over the
  // generated one for this accent.
  EXPECT_EQ(buildAccentTheme(kDefaultAccent).colors, vibrant);
  // Without a dynamic colour, "system" has nothing to follow and has to give the same scheme as
  // violet.
  EXPECT_EQ(selectAppTheme("system", "custom", std::nullopt).colors, vibrant);
  // Outside texts that are no colour fall back to violet, never to garbage.
  for (const char* bad : {"#GGGGGG", "#12", "rgb(1,2,3)", "#8b6cff00", "\xff\xfe"})
    EXPECT_EQ(selectAppTheme(bad, "custom", std::nullopt).colors, vibrant) << bad;
  // "system" with a dynamic colour takes the default tonal variant.
  EXPECT_EQ(selectAppTheme("system", "custom", Color(0xFF2E7D32u)).colors,
            kit::darkSchemeFromSeed(Color(0xFF2E7D32u), kit::SchemeVariant::tonalSpot));
}

// Checks which scheme role each component takes and the fixed sizes, weights and shapes. The
// expected colours are read from the theme under test, so this catches a component wired to the
// wrong role, not a wrong colour in the preset.
TEST(AppThemeSelection, FinishedThemeComponentStyles) {
  const AppTheme t = selectAppTheme("violet", "obsidian_gold", std::nullopt);
  const ColorScheme& s = t.colors;
  EXPECT_EQ(t.fontFamily, "Onest");
  // The comparison covers the order as well as the names, since a fallback list is tried from
  // front to back.
  const std::vector<std::string> fallback{"Twemoji Country Flags", "Yu Gothic UI",
                                          "Microsoft YaHei UI", "Meiryo UI", "Segoe UI Emoji"};
  // Runs over every text style, so one that missed the font or its fallbacks fails here even if no
  // other check names it.
  for (const ThemeTextStyle& style : t.text.styles) {
    EXPECT_EQ(style.family, "Onest");
    EXPECT_EQ(style.fallback, fallback);
  }
  // An empty optional is itself an expectation: titleLarge must set a weight but no spacing, and
  // bodyMedium must leave both unset.
  struct Heading {
    TextRole role;
    std::optional<int> weight;
    std::optional<double> spacing;
  } headings[] = {{TextRole::headlineLarge, 800, -0.6},
                  {TextRole::headlineSmall, 700, -0.3},
                  {TextRole::titleLarge, 800, std::nullopt},
                  {TextRole::bodyMedium, std::nullopt, std::nullopt}};
  for (const Heading& h : headings) {
    EXPECT_EQ(t.text[h.role].weight, h.weight) << int(h.role);
    EXPECT_EQ(t.text[h.role].letterSpacing, h.spacing) << int(h.role);
  }
  EXPECT_EQ(t.scaffoldBackground, s.surface);
  EXPECT_EQ(t.navigationBar.background, s.surfaceContainerLow);
  EXPECT_EQ(t.navigationBar.indicator, s.primary);
  EXPECT_EQ(t.navigationBar.label.size, 12);
  EXPECT_EQ(t.navigationBar.label.weight, 700);
  EXPECT_EQ(t.navigationBar.selectedIcon, s.onPrimary);
  EXPECT_EQ(t.navigationBar.unselectedIcon, s.onSurfaceVariant);
  EXPECT_EQ(t.searchBar.elevation, 0);
  EXPECT_EQ(t.searchBar.background, s.surfaceContainerHigh);
  EXPECT_TRUE(t.searchBar.stadium);
  EXPECT_EQ(t.searchBar.minHeight, 60);
  EXPECT_EQ(t.snackBar.background, s.surfaceContainerHighest);
  EXPECT_EQ(t.snackBar.action, s.primary);
  EXPECT_EQ(t.snackBar.text.size, 14);
  EXPECT_EQ(t.snackBar.text.color, s.onSurface);
  // The snack bar has a text style of its own, outside the loop above, so its fallback list is
  // checked separately.
  EXPECT_EQ(t.snackBar.text.fallback, fallback);
  EXPECT_EQ(t.snackBar.elevation, 6);
  EXPECT_EQ(t.snackBar.shape, RoundedShape{16});
  EXPECT_TRUE(t.snackBar.floating);
  EXPECT_EQ(t.listTile.shape, RoundedShape{20});
  EXPECT_EQ(t.listTile.tileColor, s.surfaceContainer);
  EXPECT_EQ(t.pageTransitions.android, PageTransition::fadeForwards);
  // Only the Android transition is set by the finished theme; the profile tint later changes the
  // one for other platforms too.
  EXPECT_EQ(t.pageTransitions.otherPlatforms, PageTransition::toolkitDefault);
  EXPECT_EQ(t.dialog.shape, RoundedShape{28});
}

// Checks that tinting changes the opacity of a fixed set of roles, that the cards and bars follow,
// and that surfaces which must cover what lies behind them stay solid.
TEST(ProfileTint, TranslucentSurfacesByVivid) {
  const AppTheme base = selectAppTheme("violet", "midnight_cyber", std::nullopt);
  // Vivid opacities are lower than the plain ones, which lets more of the background through;
  // outlineVariant is the exception with 0.45 in both.
  struct Op {
    Role role;
    double vivid, plain;
  } ops[] = {
      {&ColorScheme::surfaceContainerLowest, 0.30, 0.45},
      {&ColorScheme::surfaceContainerLow, 0.35, 0.50},
      {&ColorScheme::surfaceContainer, 0.40, 0.55},
      {&ColorScheme::surfaceContainerHigh, 0.46, 0.60},
      {&ColorScheme::surfaceContainerHighest, 0.52, 0.65},
      {&ColorScheme::primaryContainer, 0.54, 0.62},
      {&ColorScheme::secondaryContainer, 0.62, 0.72},
      {&ColorScheme::tertiaryContainer, 0.66, 0.75},
      {&ColorScheme::outlineVariant, 0.45, 0.45},
  };
  for (bool vivid : {true, false}) {
    // Each pass starts from the untouched base, so the opacities of one mode cannot build on those
    // of the other.
    const AppTheme t = tintThemeForProfile(base, vivid);
    for (const Op& op : ops) {
      // The parentheses are needed because a member call binds tighter than the pointer-to-member
      // operator.
      const Color want = (base.colors.*op.role).withOpacity(vivid ? op.vivid : op.plain);
      EXPECT_EQ(t.colors.*op.role, want) << vivid;
      // Masks out alpha to show that the red, green and blue of the role are unchanged.
      EXPECT_EQ((t.colors.*op.role).argb & 0xFFFFFFu, (base.colors.*op.role).argb & 0xFFFFFFu);
    }
    // Roles outside the list stay as they were.
    EXPECT_EQ(t.colors.surface, base.colors.surface);
    EXPECT_EQ(t.colors.primary, base.colors.primary);
    // The card repeats the surfaceContainer opacities of the table, so changing that row means
    // changing this line too.
    EXPECT_EQ(t.card.color, base.colors.surfaceContainer.withOpacity(vivid ? 0.40 : 0.55));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(t.card.shape,
              (RoundedShape{24, Color(0xFFFFFFFFu).withOpacity(vivid ? 0.12 : 0.08), 1}));
    // Tinting moves the bar from surfaceContainerLow to surfaceContainer and gives it opacities of
    // its own, higher than the card's, so it covers more of the background.
    EXPECT_EQ(t.navigationBar.background,
              base.colors.surfaceContainer.withOpacity(vivid ? 0.58 : 0.72));
  }
  // The checks from here on run in plain mode only.
  const AppTheme t = tintThemeForProfile(base, false);
  const ColorScheme& s = base.colors;
  // An ARGB value of 0 is fully transparent, so the profile background shows through the app bar,
  // and likewise through the page transitions and the scaffold below.
  EXPECT_EQ(t.appBar.background, Color(0u));
  EXPECT_EQ(t.appBar.surfaceTint, Color(0u));
  // Sheets, the bottom navigation, dialogs and snack bars lie over other content and must be
  // opaque. Taking the colour from the tinted scheme without restoring alpha would fail here:
  // surfaceContainer has an opacity of only 0.55 there.
  EXPECT_EQ(t.bottomSheet.background, s.surfaceContainerLow.opaque());
  EXPECT_EQ(t.bottomSheet.modalBackground, s.surfaceContainerLow.opaque());
  EXPECT_EQ(t.bottomNavigation.background, s.surfaceContainerHigh.opaque());
  EXPECT_EQ(t.dialog.backgroundColor, s.surfaceContainer.opaque());
  EXPECT_EQ(t.snackBar.background, s.surfaceContainerHighest.opaque());
  EXPECT_EQ(t.snackBar.action, s.primary);
  EXPECT_EQ(t.snackBar.text.color, s.onSurface);
  EXPECT_EQ(t.snackBar.text.size, 14);
  EXPECT_EQ(t.snackBar.text.weight, 500);
  EXPECT_EQ(t.snackBar.text.family, "Onest");
  EXPECT_EQ(t.pageTransitions.android, PageTransition::fadeForwards);
  EXPECT_EQ(t.pageTransitions.otherPlatforms, PageTransition::fadeForwards);
  EXPECT_EQ(t.pageTransitions.background, Color(0u));
  EXPECT_EQ(t.scaffoldBackground, Color(0u));
  // Navigation labels and indicator keep the finished theme's look.
  EXPECT_EQ(t.navigationBar.indicator, s.primary);
}
