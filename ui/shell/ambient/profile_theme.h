#pragma once
// The user's profile theme as the ambient layers read it, the process-wide
// notifiers that hold it and the published cover colour, and the questions
// the shell and the panels ask of them. Colours are 0xAARRGGBB values so
// view code and theme code can share this header. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "ui/common/artwork/image_urls.h"

namespace zevo::ui {

enum class ProfileThemeMode { off, color, pinned, track };

// Stored names "off", "color", "pinned", "track"; anything else is off.
ProfileThemeMode parseProfileThemeMode(std::string_view stored);
const char* toString(ProfileThemeMode mode);

struct ProfileTheme {
  ProfileThemeMode mode = ProfileThemeMode::off;
  std::optional<std::uint32_t> color;
  std::optional<std::string> artworkUrl;
  std::optional<std::uint32_t> accent;
  bool vivid = false;
  bool operator==(const ProfileTheme&) const = default;
};

// The current profile theme (mode off, not vivid until something fills it).
kit::ValueNotifier<ProfileTheme>& appProfileTheme();
// The accent colour of the artwork the app background shows; keeps the last
// published colour for the life of the process.
kit::ValueNotifier<std::optional<std::uint32_t>>& coverColour();

// Colour mode with a colour, or pinned / track with an "https://" artwork.
bool profileThemeHasBackground(const ProfileTheme& theme);
// Only in the smooth quality: mode track, else profileThemeHasBackground.
bool isAppBackgroundActive(const ProfileTheme& theme, kit::AnimationQuality quality);
bool isVividBackground(const ProfileTheme& theme, kit::AnimationQuality quality);
// The same two for the current theme and animation quality.
bool isAppBackgroundActive();
bool isVividBackground();
// The snow switch is on and animations are not off.
bool isSnowEnabled(bool newYearSnow, kit::AnimationQuality quality);

// The colour the app is tinted with: the theme's colour in colour mode, the
// published cover colour in track and pinned modes, else `primary`; always
// opaque.
std::uint32_t appBaseColor(const ProfileTheme& theme, std::optional<std::uint32_t> cover,
                           std::uint32_t primary);

}  // namespace zevo::ui
