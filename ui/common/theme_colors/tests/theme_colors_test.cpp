/*
 * Pins the derived theme colours to exact 8-bit values. Most cases start from one plain accent
 * context, change its background, vivid or base colour state, and compare the result with a
 * literal worked out by hand or with another function of the same module. Presets are checked
 * separately, because their surfaces bypass the tint. A change to an opacity or mix share in the
 * module therefore needs new literals here.
 */
#include "ui/common/theme_colors/theme_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/base/theme/app_scheme.h"

using namespace zevo::ui;

namespace {

// An accent theme with round colours, so expected tints are simple sums.
ThemeContext plainContext() {
  // Over black surfaces a tint shows up in the red channel alone. The id "custom" matches no
  // preset, which selects the accent path.
  ThemeContext ctx;
  ColorScheme s{};
  s.primary = Color(0xFFFF0000u);
  s.surfaceContainerLowest = s.surfaceContainerLow = s.surfaceContainer = s.surfaceContainerHigh =
      s.surfaceContainerHighest = Color(0xFF000000u);
  s.outlineVariant = Color(0xFF808080u);
  // The partial alpha of the two containers makes it visible that the dialog theme turns them
  // opaque.
  s.primaryContainer = Color(0x80102030u);
  s.errorContainer = Color(0x10445566u);
  ctx.theme = appThemeFromScheme(s);
  ctx.presetId = "custom";
  return ctx;
}

}  // namespace

TEST(SurfaceTints, PresetsUseTheirOwnOpaqueSurfaces) {
  for (const ThemePreset& p : themePresets()) {
    ThemeContext ctx;
    ctx.theme = appThemeFromScheme(presetScheme(p));
    ctx.presetId = std::string(p.id);
    // Compares addresses, so the loop has to bind `p` by reference; a copy would never equal the
    // table entry.
    ASSERT_EQ(activeThemePreset(ctx), &p);
    EXPECT_EQ(surfaceLowestColor(ctx), p.surfaceContainerLowest.opaque()) << p.id;
    EXPECT_EQ(surfaceLowColor(ctx), p.surfaceContainerLow.opaque()) << p.id;
    EXPECT_EQ(surfaceContainerColor(ctx), p.surfaceContainer.opaque()) << p.id;
    EXPECT_EQ(surfaceMidColor(ctx), p.surfaceContainerHigh.opaque()) << p.id;
    EXPECT_EQ(surfaceHighColor(ctx), p.surfaceContainerHighest.opaque()) << p.id;
  }
}

TEST(SurfaceTints, AccentThemeAddsPrimaryShare) {
  ThemeContext ctx = plainContext();
  // 3, 5, 7, 9 and 12 % of #FF0000 over black, in 8-bit alpha steps.
  EXPECT_EQ(surfaceLowestColor(ctx), Color(0xFF080000u));
  EXPECT_EQ(surfaceLowColor(ctx), Color(0xFF0D0000u));
  EXPECT_EQ(surfaceContainerColor(ctx), Color(0xFF120000u));
  EXPECT_EQ(surfaceMidColor(ctx), Color(0xFF170000u));
  EXPECT_EQ(surfaceHighColor(ctx), Color(0xFF1F0000u));
  // A translucent role is made opaque before the tint goes over it.
  ctx.theme.colors.surfaceContainerLow = Color(0x10000000u);
  // Only the alpha of the role differed from black, so the sum is the same as above.
  EXPECT_EQ(surfaceLowColor(ctx), Color(0xFF0D0000u));
  // Unknown and empty ids are accent themes too.
  for (const char* id : {"", "custom", "no_such_preset"}) {
    ctx.presetId = id;
    EXPECT_EQ(activeThemePreset(ctx), nullptr) << id;
    EXPECT_EQ(surfaceLowestColor(ctx), Color(0xFF080000u)) << id;
  }
}

TEST(GlassPanels, ColoursByGlassAndVivid) {
  struct Case {
    bool active, vivid;
    std::optional<bool> glass;
    uint32_t surface, raised, border;
  } cases[] = {
      // Not glass: the tints and the outline variant at 24 %.
      {false, false, std::nullopt, 0xFF0D0000u, 0xFF120000u, 0x3D808080u},
      {true, false, false, 0xFF0D0000u, 0xFF120000u, 0x3D808080u},
      // Glass: mixed toward the dark targets, translucent, white border.
      {true, false, std::nullopt, 0xA8060606u, 0x7A060607u, 0x1AFFFFFFu},
      {false, false, true, 0xA8060606u, 0x7A060607u, 0x1AFFFFFFu},
      {true, true, std::nullopt, 0x61030303u, 0x57030303u, 0x1FFFFFFFu},
  };
  for (const Case& c : cases) {
    ThemeContext ctx = plainContext();
    ctx.backgroundActive = c.active;
    ctx.vivid = c.vivid;
    SCOPED_TRACE(testing::Message() << c.active << c.vivid << c.glass.has_value());
    // Glass leaves primary out, so no red remains. For the calm case 0x16 × 0.26 = 5.72 gives 06
    // and 0.66 × 255 = 168.3 gives alpha A8; vivid uses 0.12 and 0.38, which gives 03 and 61.
    EXPECT_EQ(surfaceColor(ctx, c.glass).hex(), Color(c.surface).hex());
    // The raised target has a slightly stronger blue: 0x1F × 0.20 = 6.2 gives 06, but 0x22 × 0.20
    // = 6.8 gives 07.
    EXPECT_EQ(glassSurfaceColor(ctx, c.glass).hex(), Color(c.raised).hex());
    // White at 10 % is alpha 25.5, rounded up to 1A; the outline at 24 % is 61.2, so 3D.
    EXPECT_EQ(panelBorder(ctx, c.glass), (PanelBorder{Color(c.border), 1}));
  }
}

TEST(PanelDecoration, FillBorderAndRadius) {
  ThemeContext ctx = plainContext();
  ctx.backgroundActive = true;
  // With no glass argument the active background decides, so the result must equal an explicit
  // `true`.
  PanelDecoration d = panelDecoration(ctx);
  EXPECT_EQ(d.fill, surfaceColor(ctx, true));
  EXPECT_EQ(d.border, panelBorder(ctx, true));
  EXPECT_EQ(d.radius, 28);
  // An explicit colour keeps its fill; the border still follows glass.
  d = panelDecoration(ctx, std::nullopt, Color(0xFF123456u), 16);
  EXPECT_EQ(d.fill, Color(0xFF123456u));
  EXPECT_EQ(d.border.color, Color(0x1AFFFFFFu));
  EXPECT_EQ(d.radius, 16);
  // An explicit `false` wins over the active background, for fill and border alike.
  d = panelDecoration(ctx, false);
  EXPECT_EQ(d.fill, surfaceLowColor(ctx));
  EXPECT_EQ(d.border.color, Color(0x3D808080u));
  // Bad geometry falls back to the default corner.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(panelDecoration(ctx, true, std::nullopt, bad).radius, 28);
}

TEST(DialogSurface, BaseColourShareByBackgroundState) {
  struct Case {
    bool active, vivid;
    std::optional<Color> base;
    uint32_t expected;
  } cases[] = {
      {false, false, std::nullopt, 0xFF140000u},  // primary at 8 %
      {true, false, std::nullopt, 0xFF210000u},   // 13 %
      {true, true, Color(0xFF00FF00u), 0xFF002B00u},  // the profile colour at 17 %
      {true, true, Color(0x2000FF00u), 0xFF002B00u},  // base colour is made opaque
  };
  for (const Case& c : cases) {
    ThemeContext ctx = plainContext();
    ctx.backgroundActive = c.active;
    ctx.vivid = c.vivid;
    ctx.appBaseColor = c.base;
    // Over black the result is the share itself: 0.08 × 255 = 20.4 gives 0x14, 0.13 gives 33
    // (0x21) and 0.17 gives 43 (0x2B). The base colour replaces primary entirely, hence green
    // without any red.
    EXPECT_EQ(dialogSurfaceColor(ctx).hex(), Color(c.expected).hex());
  }
}

TEST(DialogTheme, SurfacesContainersCardAndDialog) {
  ThemeContext ctx = plainContext();
  ctx.theme.card.shape = RoundedShape{18};
  ctx.theme.card.shadowColor = Color(0xFF000000u);
  ctx.theme.card.margin = {1, 2, 3, 4};
  AppTheme t = dialogTheme(ctx);
  // The expected values come from the untouched `ctx`, so a tint applied twice to the same role
  // would fail here.
  EXPECT_EQ(t.colors.surface, dialogSurfaceColor(ctx));
  EXPECT_EQ(t.colors.surfaceContainerLowest, surfaceLowestColor(ctx));
  EXPECT_EQ(t.colors.surfaceContainerLow, surfaceLowColor(ctx));
  EXPECT_EQ(t.colors.surfaceContainer, surfaceContainerColor(ctx));
  EXPECT_EQ(t.colors.surfaceContainerHigh, surfaceMidColor(ctx));
  EXPECT_EQ(t.colors.surfaceContainerHighest, surfaceHighColor(ctx));
  // Only the alpha changes; the colour channels are kept and not blended with a surface.
  EXPECT_EQ(t.colors.primaryContainer, Color(0xFF102030u));
  EXPECT_EQ(t.colors.errorContainer, Color(0xFF445566u));
  EXPECT_EQ(t.colors.outlineVariant, Color(0xFF808080u));
  EXPECT_EQ(t.colors.primary, ctx.theme.colors.primary);
  EXPECT_EQ(t.card.color, surfaceContainerColor(ctx));
  EXPECT_EQ(t.card.elevation, 0);
  EXPECT_EQ(t.card.shape, RoundedShape{18});
  EXPECT_EQ(t.card.margin, (EdgeInsets{1, 2, 3, 4}));
  // The shadow colour set above is dropped, because the card style is rebuilt from selected
  // fields.
  EXPECT_FALSE(t.card.shadowColor.has_value());
  EXPECT_EQ(t.dialog.backgroundColor, dialogSurfaceColor(ctx));
  EXPECT_EQ(t.dialog.surfaceTint, Color(0x00000000u));
  EXPECT_EQ(t.dialog.shape, ctx.theme.dialog.shape);
}

TEST(CardStyle, WithColourKeepsClipMarginAndShape) {
  CardStyle base;
  base.elevation = 3;
  base.shape = RoundedShape{10};
  base.surfaceTint = Color(0xFF00FF00u);
  base.clip = ClipBehavior::hardEdge;
  CardStyle s = cardStyleWithColor(base, Color(0xFF010203u));
  EXPECT_EQ(s.color, Color(0xFF010203u));
  // Elevation and surface tint are reset, since either could alter the look of the colour asked
  // for.
  EXPECT_EQ(s.elevation, 0);
  EXPECT_EQ(s.shape, RoundedShape{10});
  EXPECT_EQ(s.clip, ClipBehavior::hardEdge);
  EXPECT_FALSE(s.surfaceTint.has_value());
  // A shape passed by the caller takes precedence over the style's own.
  EXPECT_EQ(cardStyleWithColor(base, Color(), RoundedShape{4}).shape, RoundedShape{4});
}

TEST(ContrastText, DarkOnLightWhiteOnDark) {
  struct Case {
    uint32_t bg, text;
  } cases[] = {
      {0xFFFFFFFFu, 0xFF141318u}, {0xFF000000u, 0xFFFFFFFFu},
      {0xFFF5C438u, 0xFF141318u},  // gold accent, luminance ~0.59
      {0xFF8B6CFFu, 0xFFFFFFFFu},  // violet accent, ~0.23
      {0xFFB0B0B0u, 0xFF141318u},  // ~0.434
      {0xFFADADADu, 0xFFFFFFFFu},  // ~0.418
  };
  // The last two greys lie three steps apart on either side of the limit, so even a small shift of
  // the threshold flips one of them.
  for (const Case& c : cases) EXPECT_EQ(contrastTextColor(Color(c.bg)), Color(c.text)) << c.bg;
}

TEST(Animations, DisabledFlagOfTheContext) {
  ThemeContext ctx = plainContext();
  EXPECT_FALSE(animationsDisabled(ctx));
  ctx.disableAnimations = true;
  EXPECT_TRUE(animationsDisabled(ctx));
}
