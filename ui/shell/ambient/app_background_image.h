#pragma once
// The full-screen player's adaptive backdrop: the playing cover blurred,
// tinted by two radial glows of the player's cover colour and fading into the
// base colour towards the bottom; without a usable cover, the profile-theme
// backdrop under the same fade. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/ambient_colors.h"
#include "ui/shell/ambient/ambient_env.h"

namespace zevo::ui {

struct AppBackgroundImageInputs {
  std::optional<std::string> artworkUrl;
  std::optional<std::uint32_t> tint;  // the player's cover colour
  ProfileTheme theme;
  std::uint32_t baseColor = 0xFF07070B;
  AmbientScheme scheme;
  AmbientEnv* env = nullptr;  // ambientEnv() when null
};

kit::ViewPtr appBackgroundImage(AppBackgroundImageInputs inputs);

// The tint of the glows: the given one, else the theme's colour, else its
// accent, else the scheme's primary.
std::uint32_t backdropTint(const AppBackgroundImageInputs& inputs);

// The profile theme's own backdrop behind `child` while the theme has a
// background (glows of its colour, or its blurred artwork); otherwise the
// child alone (an empty box when there is none).
kit::ViewPtr profileThemeBackdrop(const ProfileTheme& theme, const AmbientScheme& scheme,
                                  kit::ViewPtr child = nullptr, AmbientEnv* env = nullptr);

}  // namespace zevo::ui
