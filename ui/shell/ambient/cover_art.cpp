/*
 * Builds a themed backdrop as a stack of painted layers behind a child view. coverArt first
 * settles the theme through coverArtTheme and hands back the bare child when that yields nothing.
 * Otherwise a builder closure chooses palette, glow, picture and overlay on each build, from the
 * view size and the animation quality of that moment. Layers paint in the order they are pushed,
 * so the overlay dims both the glow and the picture. The closure holds the environment as a plain
 * pointer, so the environment must outlive the view.
 */
#include "ui/shell/ambient/cover_art.h"

#include <algorithm>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/network_artwork.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

kit::Color argbColor(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

bool startsWithHttps(const std::optional<std::string>& s) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. No
  // value gives false, and the match is case-sensitive.
  return s && s->rfind("https://", 0) == 0;
}

ViewPtr gradientFill(kit::Gradient g) {
  kit::BoxDecoration d;
  d.gradient = std::move(g);
  return kit::fill(kit::decorated(d));
}

// The picture decoded at 64 px, drawn at 120 × 120, blurred with clamped
// edges in a layer of its own, then scaled to cover the place and clipped.
ViewPtr blurredArtworkLayer(const std::string& url, double sigma, double opacity) {
  ViewPtr small =
      kit::sizedBox(120, 120,
                    kit::repaintBoundary(kit::blur(
                        sigma, kit::fitted(kit::BoxFit::cover, networkArtwork(url, {.size = 64})),
                        kit::BlurEdge::clamp)));
  // From 1 upwards the picture is left without an opacity wrapper, so the clamp matters only for a
  // negative value.
  if (opacity < 1) small = kit::opacity(std::clamp(opacity, 0.0, 1.0), small);
  return kit::fill(kit::clipRect(kit::fitted(kit::BoxFit::cover, small)));
}

}  // namespace

std::optional<ProfileTheme> coverArtTheme(const std::optional<ProfileTheme>& theme,
                                          const std::optional<std::string>& fallbackArtwork) {
  if (!theme) return std::nullopt;
  // The change goes into a copy, so the caller's theme keeps its own address. The fallback is put
  // in before the background check: a pinned theme with no picture but an https fallback is
  // therefore drawn, while a track theme without a picture is not.
  ProfileTheme t = *theme;
  if (t.mode == ProfileThemeMode::pinned && !startsWithHttps(t.artworkUrl) &&
      startsWithHttps(fallbackArtwork))
    t.artworkUrl = fallbackArtwork;
  if (!profileThemeHasBackground(t)) return std::nullopt;
  return t;
}

// With the other choices equal, a vivid theme gets a thinner overlay than a plain one at both
// ends, and colour mode a thinner one than the picture modes. A vivid colour theme in landscape
// runs from 0.04 to 0.44, its plain counterpart from 0.1 to 0.62.
std::pair<double, double> coverArtOverlayRange(bool landscape, bool colourMode, bool vivid) {
  if (landscape) {
    if (colourMode) return vivid ? std::pair{0.04, 0.44} : std::pair{0.1, 0.62};
    return vivid ? std::pair{0.08, 0.52} : std::pair{0.14, 0.66};
  }
  if (colourMode) return vivid ? std::pair{0.03, 0.48} : std::pair{0.06, 0.68};
  return vivid ? std::pair{0.06, 0.54} : std::pair{0.1, 0.72};
}

kit::ViewPtr coverArt(CoverArtOptions o) {
  const std::optional<ProfileTheme> drawn = coverArtTheme(o.theme, o.fallbackArtwork);
  ViewPtr child = o.child ? o.child : kit::sizedBox(0, 0);
  if (!drawn) return child;
  AmbientEnv* env = o.env ? o.env : &ambientEnv();
  const ProfileTheme t = *drawn;
  const AmbientScheme scheme = o.scheme;
  // Everything the closure needs is captured by value, because the options and the local theme are
  // gone by the time it runs.
  return kit::builder([t, scheme, env, child](kit::BuildContext& ctx) -> ViewPtr {
    const kit::Size view = kit::mediaOf(ctx).size;
    const kit::AnimationQuality quality =
        env->quality ? env->quality->value() : kit::AnimationQuality::smooth;
    const bool testing = env->testBinding && env->testBinding();
    const bool colourMode = t.mode == ProfileThemeMode::color;
    const bool vivid = t.vivid;
    // A square view counts as portrait.
    const bool landscape = view.width > view.height;
    // The theme's colour wins over its accent in the picture modes too; the scheme's primary
    // serves only when both are unset.
    const std::uint32_t base = t.color ? *t.color : t.accent ? *t.accent : scheme.primary;
    const CoverTilePalette pal =
        coverTilePalette(scheme.tertiary, colourMode, base, scheme.surface, vivid);

    kit::Children layers{kit::fill(kit::colored(argbColor(pal.base)))};
    kit::RadialGradient glow;
    double strength;
    if (colourMode) {
      glow.center = landscape ? kit::Alignment{-0.55, -0.65} : kit::Alignment{-0.72, -0.58};
      glow.radius = landscape ? 1.56 : 1.42;
      strength = landscape ? (vivid ? 0.74 : 0.48) : (vivid ? 0.7 : 0.44);
    } else {
      glow.center = {-0.55, -0.65};
      glow.radius = 1.48;
      strength = vivid ? 0.58 : 0.38;
    }
    strength = std::clamp(strength, 0.0, 1.0);
    const kit::Color g = argbColor(pal.glow);
    // Each alpha pairs with the stop at the same index below, so both lists must keep the same
    // length. At strength 0.74 the opacities are 0.74, 0.481, 0.2072, 0.0444 and 0; ending on the
    // same colour at zero lets the glow fade out without a visible rim.
    for (double a : {1.0, 0.65, 0.28, 0.06, 0.0})
      glow.colors.push_back(g.withOpacity(a * strength));
    glow.stops = {0, 0.25, 0.52, 0.78, 1.0};
    layers.push_back(gradientFill(glow));
    if (!colourMode && quality != kit::AnimationQuality::off && !testing && t.artworkUrl) {
      // Reduced quality blurs with 10 whether the theme is vivid or not.
      const double sigma = quality == kit::AnimationQuality::reduced ? 10 : (vivid ? 18 : 16);
      layers.push_back(blurredArtworkLayer(*t.artworkUrl, sigma, vivid ? 0.68 : 0.44));
    }
    const auto [from, to] = coverArtOverlayRange(landscape, colourMode, vivid);
    const kit::Color b = argbColor(pal.base);
    std::vector<kit::Color> shades;
    // The fractions spread the range over the five stops. For a vivid picture in landscape, 0.08
    // to 0.52 gives 0.08, 0.1504, 0.3264, 0.476 and 0.52.
    for (double f : {0.0, 0.16, 0.56, 0.9, 1.0})
      shades.push_back(b.withOpacity(from + (to - from) * f));
    const std::vector<double> stops{0, 0.26, 0.54, 0.8, 1.0};
    // The landscape overlay has the same centre as the landscape glow in both modes, so it is
    // thinnest where the glow is strongest and darkens outwards.
    if (landscape) {
      kit::RadialGradient over;
      over.center = {-0.55, -0.65};
      over.radius = 1.58;
      over.colors = shades;
      over.stops = stops;
      layers.push_back(gradientFill(over));
    } else {
      kit::LinearGradient over;
      over.begin = kit::Alignment::topCenter();
      over.end = kit::Alignment::bottomCenter();
      over.colors = shades;
      over.stops = stops;
      layers.push_back(gradientFill(over));
    }
    // Only the backdrop ignores the pointer; the child is stacked above it, outside this wrapper,
    // and still receives input.
    ViewPtr backdrop = kit::ignorePointer(
        true, kit::repaintBoundary(kit::clipRect(kit::stack(
                  std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand))));
    return kit::stack({kit::fill(backdrop), kit::fill(child)}, kit::Alignment::topLeft(),
                      kit::StackFit::expand);
  });
}

}  // namespace zevo::ui
