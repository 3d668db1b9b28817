#pragma once
// The JSON form of the profile theme: the value of "profile_theme_v1", the
// theme published to the service and the one other users' profiles carry.
// Colours travel as "#rrggbb" texts; an image address is kept only when it
// is https. Reading never fails: bad fields fall back to their defaults.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

// "mode" always; "color", "art", "accent" only when set; "vivid" only when true.
nlohmann::ordered_json profileThemeToJson(const ProfileTheme& theme);
// A non-object gives mode off; "mode" only "color", "pinned" or "track";
// "art" only an "https://" text; "vivid" only the literal true.
ProfileTheme profileThemeFromJson(const nlohmann::json& value);
// The compact text of profileThemeToJson.
std::string profileThemeToJsonString(const ProfileTheme& theme);
// The theme with `accent`, or without one for none.
ProfileTheme withAccent(ProfileTheme theme, std::optional<std::uint32_t> accent);

}  // namespace zevo::ui
