/*
 * Checks the path from an accent or preset setting to a finished scheme and its glow colours. The
 * first two tests pin the hex parsing, the palette and the preset table that the later ones build
 * on. The scheme tests compare either single roles with known constants or whole schemes with a
 * freshly generated one, which shows whether overrides were applied. Colours that went through HSL
 * are compared with tolerances, because 8-bit channels round them.
 */
#include "ui/base/theme/app_scheme.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/base/theme/accent.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

TEST(Accent, HexTextsAndPalette) {
  // The channels 0 and 10 show the zero padding: without it the text would be shorter than the
  // seven characters parseHexColor demands.
  EXPECT_EQ(colorToHex(Color::fromARGB(255, 0, 10, 255)), "#000aff");
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"#8B6CFF", true}, {"#8b6cff", true}, {"8b6cff", false}, {"#12345", false},
               {" #8b6cff", false}, {"#8b6cff ", false}, {"#8b6cfg", false}, {"#80FFFFFF", false}};
  // Streaming the text names the failing case, since the loop shares one line for them all.
  for (auto& c : cases) EXPECT_EQ(isHexColor(c.text), c.ok) << c.text;
  EXPECT_EQ(accentColorByName("crimson"), Color(0xFFEF4444u));
  EXPECT_EQ(accentColorByName("magenta"), Color(0xFFD946EFu));
  EXPECT_EQ(accentColorByName("ocean"), kDefaultAccent);   // a tile style, not an accent
  EXPECT_EQ(accentColorByName("Crimson"), kDefaultAccent);  // names compare exactly
  EXPECT_EQ(accentColorByName("#00ff00"), Color(0xFF00FF00u));
  EXPECT_EQ(accentColorByName(""), kDefaultAccent);
}

TEST(ThemePresets, TableAndLookup) {
  auto presets = themePresets();
  // ASSERT rather than EXPECT, because the loop below indexes six entries and must not run on a
  // shorter table.
  ASSERT_EQ(presets.size(), 6u);
  const char* order[] = {"obsidian_violet", "obsidian_gold",  "amoled_mono",
                         "studio_graphite", "midnight_cyber", "crimson_vinyl"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(presets[i].id, order[i]);
    // Compares addresses: the lookup has to return the table's own element, not an equal copy.
    EXPECT_EQ(findThemePreset(order[i]), &presets[i]);
    // The accent text names the preset's primary.
    EXPECT_EQ(parseHexColor(presets[i].accent), presets[i].primary) << order[i];
    EXPECT_EQ(presets[i].isDefault, i == 0);
    EXPECT_EQ(presets[i].monochrome, i == 2);
  }
  // "obsidian" is a prefix of two ids and the upper-case one differs only in case, so both prove
  // that ids match whole and exactly.
  for (const char* none : {"", "custom", "obsidian", "OBSIDIAN_VIOLET"})
    EXPECT_EQ(findThemePreset(none), nullptr) << none;
  EXPECT_TRUE(isMonochromePreset("amoled_mono"));
  EXPECT_FALSE(isMonochromePreset("custom"));
}

TEST(AppScheme, PresetReplacesItsRolesAndKeepsGeneratedErrors) {
  const ThemePreset& p = *findThemePreset("midnight_cyber");
  auto s = presetScheme(p);
  // Uses the same seed and variant as presetScheme, so a role the preset leaves alone must equal
  // its counterpart here.
  auto generated = kit::darkSchemeFromSeed(p.primary, kit::SchemeVariant::fidelity);
  EXPECT_EQ(s.surface, Color(0xFF060913u));
  EXPECT_EQ(s.surfaceContainerHighest, Color(0xFF223054u));
  EXPECT_EQ(s.primary, Color(0xFF56B4FFu));
  EXPECT_EQ(s.surfaceTint, s.primary);
  // The preset has no field for inversePrimary or onSecondaryContainer; they take its
  // primaryContainer and onPrimaryContainer.
  EXPECT_EQ(s.inversePrimary, Color(0xFF123054u));
  EXPECT_EQ(s.onSecondaryContainer, Color(0xFFD9EEFFu));
  EXPECT_EQ(s.onTertiaryContainer, Color(0xFFE2E6FFu));
  EXPECT_EQ(s.error, generated.error);
  EXPECT_EQ(s.errorContainer, generated.errorContainer);
  EXPECT_EQ(s.inverseSurface, generated.inverseSurface);
}

TEST(AppScheme, SelectionOrder) {
  auto violetVibrant = kit::darkSchemeFromSeed(kDefaultAccent, kit::SchemeVariant::vibrant);
  // A preset wins over any accent.
  EXPECT_EQ(selectAppScheme("crimson", "amoled_mono", std::nullopt).primary, Color(0xFFF2F2F5u));
  // "custom" and unknown ids take the accent path.
  EXPECT_EQ(selectAppScheme("crimson", "custom", std::nullopt).primary, Color(0xFFEF4444u));
  // "system" without a dynamic colour is violet, which takes the vibrant variant.
  EXPECT_EQ(selectAppScheme("system", "custom", std::nullopt), violetVibrant);
  // An unknown preset id is passed over, and the hex text parses to the default accent, so it ends
  // in the same scheme as the name "violet" would.
  EXPECT_EQ(selectAppScheme("#8B6CFF", "nope", std::nullopt), violetVibrant);
  auto dyn = selectAppScheme("system", "custom", Color(0xFF2E7D32u));
  // Equality of the whole scheme shows that a dynamic colour gets none of the accent overrides.
  EXPECT_EQ(dyn, kit::darkSchemeFromSeed(Color(0xFF2E7D32u), kit::SchemeVariant::tonalSpot));
  // One step off violet takes the fidelity path with its overrides.
  auto near = selectAppScheme("#8B6CFE", "custom", std::nullopt);
  // This accent is far above the 0.2 lightness limit, so it arrives as primary unchanged.
  EXPECT_EQ(near.primary, Color(0xFF8B6CFEu));
  EXPECT_EQ(near.onSurface, Color(0xFFEAEAEFu));
  EXPECT_EQ(near.outline, Color(0xFF91919Au));
  EXPECT_NE(near, violetVibrant);
}

TEST(AppScheme, AccentOverridesFollowTheAccentHue) {
  auto s = accentScheme(Color(0xFFEF4444u));
  EXPECT_EQ(s.onPrimary, Color(0xFFFFFFFFu));  // luminance of #EF4444 is below 0.42
  auto hsl = kit::toHsl(s.primaryContainer);
  EXPECT_NEAR(hsl.h, 0.0, 1.5);
  EXPECT_NEAR(hsl.l, 0.25, 0.01);
  // The accent's hue is 0, and the tertiary colours sit 24 degrees further on.
  EXPECT_NEAR(kit::toHsl(s.tertiary).h, 24.0, 1.5);
  // A light accent gets dark text.
  EXPECT_EQ(accentScheme(Color(0xFFF5C438u)).onPrimary, Color(0xFF141318u));
  // A near-black accent is lifted to HSL lightness 0.22 first.
  auto dark = accentScheme(Color(0xFF0A0A14u));
  // The unlifted lightness would be (10 + 20) / 2 / 255 = 0.06.
  EXPECT_NEAR(kit::toHsl(dark.primary).l, 0.22, 0.005);
}

TEST(AppScheme, BackgroundGradient) {
  const ThemePreset& mono = *findThemePreset("amoled_mono");
  auto g = backgroundGradientColors(presetScheme(mono), false, true);
  EXPECT_EQ(g.highlight, kit::mix(Color(0xFFF2F2F5u), Color(0xFFFFFFFFu), 0.14));
  // This is the preset's tertiaryContainer, which the monochrome branch passes on without mixing.
  EXPECT_EQ(g.deep, Color(0xFF470E16u));

  // The branch for other presets reads only primary, so the remaining roles can stay at their
  // initial values.
  kit::ColorScheme grey{};
  grey.primary = Color(0xFF808080u);
  auto z = backgroundGradientColors(grey, false, false);
  // Grey counts as hue 0, so the two hues are 0 + 18 = 18 and 18 + 34 = 52.
  EXPECT_NEAR(kit::toHsl(z.highlight).h, 18, 1.0);
  EXPECT_NEAR(kit::toHsl(z.highlight2).h, 52, 1.0);
  // 8-bit channels hold HSL saturation to about a hundredth at these lightnesses.
  EXPECT_NEAR(kit::toHsl(z.highlight).s, 0.30, 0.012);
  // With saturation 0, the results are the lower clamp bounds 0.30, 0.24 and 0.18.
  EXPECT_NEAR(kit::toHsl(z.highlight2).s, 0.24, 0.012);
  EXPECT_NEAR(kit::toHsl(z.deep).s, 0.18, 0.012);
  EXPECT_NEAR(kit::toHsl(z.deep).l, 0.30, 0.01);

  kit::ColorScheme rose{};
  // Hue 350 makes the first shift wrap: 350 + 18 = 368 becomes 8, and the second hue is 8 + 34 =
  // 42.
  rose.primary = kit::fromHsl({350, 0.8, 0.5, 1});
  auto w = backgroundGradientColors(rose, true, false);
  EXPECT_NEAR(kit::toHsl(w.highlight).h, 8, 1.0);
  EXPECT_NEAR(kit::toHsl(w.highlight2).h, 42, 1.0);
  EXPECT_NEAR(kit::toHsl(w.highlight).l, 0.84, 0.01);
  EXPECT_EQ(w.deep.alpha(), 255);
}
