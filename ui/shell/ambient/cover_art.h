#pragma once
// The backdrop that paints a profile theme behind its child: a fill of the
// palette's base, a radial glow of its glow colour, in the picture modes the
// picture blurred (unless animations are off or under a test binding), and
// a darkening overlay of the base; a landscape window takes radial shapes,
// a portrait one a vertical overlay. Without a theme, or a theme without a
// background, only the child shows. The backdrop is its own repaint layer
// and takes no input. Main thread only.

#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/ambient_colors.h"
#include "ui/shell/ambient/ambient_env.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

struct CoverArtOptions {
  kit::ViewPtr child;
  std::optional<ProfileTheme> theme;  // none: the child alone
  // Used for a pinned theme whose own picture is not https (the profile's
  // pinned track picture).
  std::optional<std::string> fallbackArtwork;
  AmbientScheme scheme;       // the current colour scheme's roles
  AmbientEnv* env = nullptr;  // ambientEnv() when null (quality, test binding)
};

// The theme drawn: a pinned theme without an https picture takes an https
// fallback; none when nothing is drawn.
std::optional<ProfileTheme> coverArtTheme(const std::optional<ProfileTheme>& theme,
                                          const std::optional<std::string>& fallbackArtwork);

// The overlay's first and last opacity for the view's shape, mode and
// vividness.
std::pair<double, double> coverArtOverlayRange(bool landscape, bool colourMode, bool vivid);

kit::ViewPtr coverArt(CoverArtOptions options);

}  // namespace zevo::ui
