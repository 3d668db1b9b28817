// The profile-theme questions and the colour maths of the ambient layers.
#include <gtest/gtest.h>

#include "toolkit/theme/color.h"
#include "ui/base/tests/fakes.h"
#include "ui/base/window_controller.h"
#include "ui/shell/ambient/ambient_colors.h"
#include "ui/shell/ambient/ambient_env.h"
#include "ui/shell/ambient/app_background.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {
namespace {

using Q = kit::AnimationQuality;
using M = ProfileThemeMode;

// Builds the theme of one table row; a colour or artwork left out stays an empty optional, which
// is not the same as black or an empty URL.
ProfileTheme theme(M mode, std::optional<std::uint32_t> color = {},
                   std::optional<std::string> art = {}, bool vivid = false) {
  ProfileTheme t;
  t.mode = mode;
  t.color = color;
  t.artworkUrl = std::move(art);
  t.vivid = vivid;
  return t;
}

// Puts each row to four separate questions, because the answers do not follow from one another.
// The reduced colour row has a background yet is neither active nor plain, and track mode with
// nothing playing is active without having a background.
TEST(ProfileThemeRules, BackgroundActiveVividAndPlain) {
  struct Case {
    const char* name;
    ProfileTheme theme;
    Q quality;
    bool hasBackground, active, vivid, plain;
  } cases[] = {
      {"off", theme(M::off), Q::smooth, false, false, false, true},
      {"colour", theme(M::color, 0xFF3366CC, {}, true), Q::smooth, true, true, true, false},
      {"colour without colour", theme(M::color), Q::smooth, false, false, false, true},
      {"colour, reduced", theme(M::color, 0xFF3366CC, {}, true), Q::reduced, true, false, false,
       false},
      {"colour, quality off", theme(M::color, 0xFF3366CC), Q::off, true, false, false, true},
      {"pinned https", theme(M::pinned, {}, "https://a/b.jpg"), Q::smooth, true, true, false,
       false},
      // Not https: no background for the profile, but the app background
      // still draws its glows, since the build asks for a usable image.
      {"pinned file", theme(M::pinned, {}, "file:///x.png"), Q::smooth, false, false, false, false},
      {"pinned avatars", theme(M::pinned, {}, "/avatars/7.png"), Q::smooth, false, false, false,
       false},
      {"pinned ftp", theme(M::pinned, {}, "ftp://x"), Q::smooth, false, false, false, true},
      {"track, nothing playing", theme(M::track, {}, {}, true), Q::smooth, false, true, true,
       false},
  };
  // The row name is streamed into each expectation, so a failure tells which theme broke and the
  // loop still goes on to the other rows.
  for (const Case& c : cases) {
    EXPECT_EQ(profileThemeHasBackground(c.theme), c.hasBackground) << c.name;
    EXPECT_EQ(isAppBackgroundActive(c.theme, c.quality), c.active) << c.name;
    EXPECT_EQ(isVividBackground(c.theme, c.quality), c.vivid) << c.name;
    EXPECT_EQ(appBackgroundIsPlain(c.theme, c.quality), c.plain) << c.name;
  }
}

TEST(ProfileThemeRules, UsableImageUrls) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false},        {"", false},
      {"https://x", true},          {"http://x", true},
      {"file:///home/a.png", true}, {"/avatars/1", true},
      {"/tmp/a.png", false},        {"data:image/png", false},
      {" https://x", false},
  };
  for (const auto& [url, usable] : cases)
    EXPECT_EQ(isUsableImageUrl(url), usable) << url.value_or("<none>");
}

// Reduced quality still allows snow; just the off quality or the user's switch stops it.
TEST(ProfileThemeRules, SnowNeedsTheSwitchAndAnimations) {
  EXPECT_TRUE(isSnowEnabled(true, Q::smooth));
  EXPECT_TRUE(isSnowEnabled(true, Q::reduced));
  EXPECT_FALSE(isSnowEnabled(true, Q::off));
  EXPECT_FALSE(isSnowEnabled(false, Q::smooth));
}

// Track mode prefers the shell's current cover and falls back to the artwork stored in the theme.
// Pinned mode keeps its own artwork even while a cover is playing, and colour mode has none.
TEST(ProfileThemeRules, ArtworkAndBaseColourByMode) {
  const std::optional<std::string> shell = "https://cover/now.jpg";
  EXPECT_EQ(appBackgroundArtwork(theme(M::track, {}, "https://t.jpg"), shell), shell);
  EXPECT_EQ(appBackgroundArtwork(theme(M::track, {}, "https://t.jpg"), std::nullopt),
            "https://t.jpg");
  EXPECT_EQ(appBackgroundArtwork(theme(M::pinned, {}, "https://t.jpg"), shell), "https://t.jpg");
  EXPECT_EQ(appBackgroundArtwork(theme(M::color, 0xFF112233), shell), std::nullopt);

  // The arguments are the theme, the cover colour and the fallback. The theme's own colour wins in
  // colour mode and its alpha is forced to opaque, so 0x80112233 becomes 0xFF112233.
  EXPECT_EQ(appBaseColor(theme(M::color, 0x80112233), 0xFF445566, 0xFF9B7BFF), 0xFF112233u);
  // Track mode takes the cover colour, again made opaque: 0x00445566 becomes 0xFF445566.
  EXPECT_EQ(appBaseColor(theme(M::track), 0x00445566, 0xFF9B7BFF), 0xFF445566u);
  // With no cover colour resolved, an image mode uses the fallback.
  EXPECT_EQ(appBaseColor(theme(M::pinned), std::nullopt, 0xFF9B7BFF), 0xFF9B7BFFu);
  // The off mode ignores a cover colour even when there is one.
  EXPECT_EQ(appBaseColor(theme(M::off), 0xFF445566, 0xFF9B7BFF), 0xFF9B7BFFu);
}

// Names must survive a round trip through toString() and the parser. An unknown name gives off
// instead of an error.
TEST(ProfileThemeRules, ModeNames) {
  for (M m : {M::off, M::color, M::pinned, M::track})
    EXPECT_EQ(parseProfileThemeMode(toString(m)), m);
  EXPECT_EQ(parseProfileThemeMode("vivid"), M::off);
}

// Dark colours are judged by saturation as well as lightness. In HSL terms 0xFF141210 has a
// saturation of 4/36, about 0.11, and counts as neutral, while 0xFF1A1410 has 10/42, about 0.24,
// and does not. 0xFFF6F5F8 is neutral through its lightness of about 0.97.
TEST(AmbientColors, NearlyNeutral) {
  const std::pair<std::uint32_t, bool> cases[] = {
      {0xFF808080, true},                                            // grey
      {0xFF000000, true},  {0xFFFFFFFF, true},  {0xFF141210, true},  // dark, low saturation
      {0xFF1A1410, false},                                           // dark but saturated enough
      {0xFFF6F5F8, true},                                            // very light
      {0xFF3366CC, false}, {0xFFFF0000, false}, {0xFF7A5210, false},
  };
  for (auto [c, neutral] : cases) EXPECT_EQ(isNearlyNeutralColor(c), neutral) << std::hex << c;
}

// Lightness is clamped between lower and upper: 0xFFFFE0B2 starts near 0.85 and comes down to
// 0.54, 0xFF0A1A40 starts near 0.15 and rises to 0.34. Near black is the exception, since its
// fixed 0.1 lies below the lower bound.
TEST(AmbientColors, VividBaseKeepsLightnessInItsBounds) {
  struct Case {
    std::uint32_t in;
    double upper, lower;
    double lightness;  // expected HSL lightness
    bool grey;
  } cases[] = {
      {0xFF050505, 0.54, 0.34, 0.1, true},    // near black: fixed dark grey
      {0xFFEEEEEE, 0.54, 0.34, 0.54, true},   // near white: the upper bound
      {0xFF6E6E6E, 0.54, 0.34, 0.43, true},   // mid grey keeps its lightness
      {0xFFFFE0B2, 0.54, 0.34, 0.54, false},  // light amber: clamped down
      {0xFF0A1A40, 0.54, 0.34, 0.34, false},  // dark blue: clamped up
      {0xFF0A1A40, 0.5, 0.3, 0.3, false},
  };
  for (const Case& c : cases) {
    const kit::ArgbColor out(vividBaseColor(c.in, c.upper, c.lower));
    const kit::Hsl hsl = kit::toHsl(out);
    EXPECT_EQ(out.alpha(), 255);
    // The colour has 8-bit channels, where one step is about 0.004 of lightness, so an exact match
    // cannot be asked for.
    EXPECT_NEAR(hsl.l, c.lightness, 0.01) << std::hex << c.in;
    // Greys must stay grey, since raising their saturation would bring out a hue they do not have;
    // coloured inputs must keep a visible one.
    if (c.grey) {
      EXPECT_LT(hsl.s, 0.02) << std::hex << c.in;
    } else {
      EXPECT_GE(hsl.s, 0.27) << std::hex << c.in;
    }
  }
}

// The last argument selects the vivid variant, the only difference between the two palettes
// compared here. The neutral case differs in the flag and also passes a grey in place of the blue.
TEST(AmbientColors, TilePaletteBaseIsTheOpaqueSurfaceAndItsGlowStaysCalm) {
  const std::uint32_t surface = 0xFF07070B;
  const CoverTilePalette calm = coverTilePalette(0xFFE8B9D5, false, 0xFF3366CC, surface, false);
  const CoverTilePalette vivid = coverTilePalette(0xFFE8B9D5, false, 0xFF3366CC, surface, true);
  EXPECT_EQ(calm.base, surface);
  // The vivid glow may be lighter and more saturated.
  EXPECT_GE(kit::toHsl(kit::ArgbColor(vivid.glow)).l, kit::toHsl(kit::ArgbColor(calm.glow)).l);
  EXPECT_FALSE(calm.neutral);
  EXPECT_TRUE(coverTilePalette(0xFFE8B9D5, true, 0xFF808080, surface, false).neutral);
}

// The program's ambient layers follow the window controller installed at
// the time; a screen built with none (on its own in a test, or before the
// app's start) sees a shown, focused window instead of reading through a
// controller that is not there.
TEST(AmbientEnvWindow, FollowsTheInstalledControllerAndAShownWindowWithoutOne) {
  // Clears whatever an earlier test may have installed, so the first part really runs without a
  // controller.
  WindowController::install(nullptr);
  {
    const AmbientEnv& e = ambientEnv();
    // Stops the test if a pointer is null, because the next lines dereference them.
    ASSERT_TRUE(e.hiddenToTray && e.minimized && e.focused);
    EXPECT_FALSE(e.hiddenToTray->value());
    EXPECT_FALSE(e.minimized->value());
    EXPECT_TRUE(e.focused->value());
  }
  // Declared outside the inner scope so that they outlive the controller, which is handed all
  // three.
  test::FakeWindowChannel channel;
  MemorySettings settings;
  AppPorts ports;
  {
    WindowController controller(channel, settings, ports);
    WindowController::install(&controller);
    // Moves minimized away from the value seen without a controller, so that reading the wrong
    // notifier shows up both here and after the controller has gone.
    controller.minimized.set(true);
    const AmbientEnv& e = ambientEnv();
    // Compares addresses: the env must expose the controller's own notifiers, since a copied value
    // would miss later changes.
    EXPECT_EQ(e.minimized, &controller.minimized);
    EXPECT_EQ(e.focused, &controller.focused);
    EXPECT_TRUE(e.minimized->value());
    // Uninstalled before the scope ends, because the installed pointer leads to a local object.
    WindowController::install(nullptr);
  }
  // Asked for again after the change of controller, since the pointers in the env are what
  // changes.
  const AmbientEnv& e = ambientEnv();
  EXPECT_FALSE(e.minimized->value()) << "still the controller that is gone";
  EXPECT_TRUE(e.focused->value());
}

}  // namespace
}  // namespace zevo::ui
