#pragma once
// The dark tint of the playing track's artwork that fills the desktop
// player bar while the profile theme follows the track: the 48 px copy's
// pixels averaged with weights that favour saturated mid tones, turned
// into a colour of lightness 0.115. One cache for the process (64 newest
// addresses), one sampling per address at a time; a failed sampling keeps
// nothing, so a later request samples again. A sign-out empties it, as the
// addresses are those of the tracks the user played. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/theme_colors/artwork_accent.h"

namespace zevo::ui {

// The weighted mean of about 256 of the ARGB pixels (alpha above 31 only)
// through coverTint; none when no pixel counts.
std::optional<Color> averageArtworkColor(const std::vector<uint32_t>& argb);
// Hue of `c`, saturation 0.72 × its own (at most 0.56), lightness 0.115.
Color coverTint(Color c);
// https, http, file or "/avatars/".
bool isSampleableImageUrl(const std::string& url);

ArtworkAccents& coverTints();

}  // namespace zevo::ui
