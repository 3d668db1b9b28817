/*
 * Keeps no state: each call builds the whole tree from its inputs, and the animated views inside
 * carry the change from one cover or tint to the next. A usable artwork address selects the
 * layered cover tree, anything else the profile theme's backdrop, and each tree has its own key.
 * Both end in a fade to the base colour, painted last so that it covers the glows as well.
 */
#include "ui/shell/ambient/app_background_image.h"

#include <chrono>

#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/ambient/ambient_painters.h"
#include "ui/shell/ambient/color_fade_layer.h"
#include "ui/shell/ambient/cover_art.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using std::chrono::milliseconds;

kit::Color argbColor(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

bool testing(AmbientEnv* env) {
  AmbientEnv& e = env ? *env : ambientEnv();
  return e.testBinding && e.testBinding();
}

ViewPtr gradientBox(kit::Gradient g) {
  kit::BoxDecoration d;
  d.gradient = std::move(g);
  return kit::fill(kit::decorated(d));
}

// Both gradients end in the tint at zero opacity, so the colour thins out without changing hue.
// The side glow is under half as strong as the top one, 0.22 against 0.46.
ViewPtr tintGlows(kit::Color tint) {
  kit::RadialGradient top;
  top.center = {0.0, -0.42};
  top.radius = 1.32;
  top.colors = {tint.withOpacity(0.46), tint.withOpacity(0.16), tint.withOpacity(0)};
  top.stops = {0, 0.5, 1};
  kit::RadialGradient side;
  side.center = {0.76, -0.58};
  side.radius = 1.12;
  side.colors = {tint.withOpacity(0.22), tint.withOpacity(0)};
  side.stops = {0, 1};
  return kit::stack({gradientBox(top), gradientBox(side)}, kit::Alignment::topLeft(),
                    kit::StackFit::expand);
}

ViewPtr blurredCover(const std::string& url, double sigma, double opacity) {
  return kit::opacity(opacity, kit::blur(sigma, networkArtwork(url), kit::BlurEdge::clamp));
}

}  // namespace

std::uint32_t backdropTint(const AppBackgroundImageInputs& in) {
  if (in.tint) return *in.tint;
  if (in.theme.color) return *in.theme.color;
  if (in.theme.accent) return *in.theme.accent;
  return in.scheme.primary;
}

kit::ViewPtr appBackgroundImage(AppBackgroundImageInputs in) {
  const kit::Color base = argbColor(in.baseColor | 0xFF000000u);
  if (isUsableImageUrl(in.artworkUrl)) {
    const std::string url = *in.artworkUrl;
    kit::Children layers;
    if (!testing(in.env)) {
      kit::ImplicitOptions fade{milliseconds(300), nullptr};
      // The key holds the address, which is how the switcher tells a new cover from a rebuild with
      // the same one.
      layers.push_back(kit::fill(kit::animatedSwitcher(
          kit::keyed(kit::Key("pbg:" + url), kit::fill(blurredCover(url, 18, 0.52))), fade)));
    }
    kit::ImplicitOptions tintAnim{milliseconds(420), ambientFadeCurve()};
    // The tint is made opaque here and gets its transparency in tintGlows, so its own alpha never
    // counts.
    layers.push_back(kit::fill(kit::animatedValue<kit::Color>(
        argbColor(backdropTint(in) | 0xFF000000u), tintAnim,
        [](kit::BuildContext&, const kit::Color& c) { return tintGlows(c); })));
    kit::LinearGradient fadeDown;
    fadeDown.begin = kit::Alignment::topCenter();
    fadeDown.end = kit::Alignment::bottomCenter();
    // The opacity rises in straight pieces: a quarter of the way down it is 0.28, halfway between
    // 0.1 and 0.46, and from 0.94 on the base is solid.
    fadeDown.colors = {base.withOpacity(0.1), base.withOpacity(0.46), base};
    fadeDown.stops = {0, 0.5, 0.94};
    layers.push_back(gradientBox(fadeDown));
    return kit::keyed(kit::Key("player_adaptive_backdrop"),
                      kit::repaintBoundary(kit::clipRect(kit::stack(
                          std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand))));
  }
  kit::LinearGradient fadeDown;
  fadeDown.begin = kit::Alignment::topCenter();
  fadeDown.end = kit::Alignment::bottomCenter();
  // Starts from nothing, unlike the fade over a cover, so the theme's backdrop shows in full at
  // the very top.
  fadeDown.colors = {base.withOpacity(0), base.withOpacity(0.36), base};
  fadeDown.stops = {0, 0.56, 0.96};
  return kit::keyed(kit::Key("player_adaptive_backdrop_fallback"),
                    kit::clipRect(kit::stack(
                        {kit::fill(profileThemeBackdrop(in.theme, in.scheme, nullptr, in.env)),
                         gradientBox(fadeDown)},
                        kit::Alignment::topLeft(), kit::StackFit::expand)));
}

kit::ViewPtr profileThemeBackdrop(const ProfileTheme& theme, const AmbientScheme& scheme,
                                  kit::ViewPtr child, AmbientEnv* env) {
  // Designated initialisers must follow the fields' declaration order; fields not named keep their
  // defaults.
  return coverArt({.child = std::move(child), .theme = theme, .scheme = scheme, .env = env});
}

}  // namespace zevo::ui
