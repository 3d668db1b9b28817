#pragma once
// The layer behind every screen of the main shell: the plain surface, or,
// when the profile theme asks for it, glows in the theme's colour or in the
// accent colour of a cover, optionally over the blurred cover itself. It
// resolves and publishes the cover's colour (coverColour) and rebuilds when
// the profile theme or the animation quality changes. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/ambient_colors.h"
#include "ui/shell/ambient/ambient_env.h"

namespace zevo::ui {

class AppBackground : public kit::StatefulView {
 public:
  std::optional<std::string> artworkUrl;  // the playing track's, from the shell
  kit::ViewPtr child;
  AmbientScheme scheme;
  AmbientEnv* env = nullptr;  // ambientEnv() when null
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr appBackground(kit::ViewPtr child, std::optional<std::string> artworkUrl,
                           AmbientScheme scheme, AmbientEnv* env = nullptr);

// Whether the build takes the plain surface (no glows, no image).
bool appBackgroundIsPlain(const ProfileTheme& theme, kit::AnimationQuality quality);
// The address the background resolves and shows in image modes: the shell's
// artwork in track mode (the theme's when the shell has none), the theme's
// in pinned mode, none otherwise.
std::optional<std::string> appBackgroundArtwork(const ProfileTheme& theme,
                                                const std::optional<std::string>& shellArtwork);

}  // namespace zevo::ui
