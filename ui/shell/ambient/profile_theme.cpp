/*
 * Holds the current profile theme and cover colour in process-wide notifiers and derives yes-or-no
 * answers and a tint from them. The questions taking a theme and a quality are pure functions, and
 * the overloads without arguments feed them the current values. The vivid test builds on the
 * active test, which in turn relies on the background test, so a change to the background rule
 * reaches all three.
 */
#include "ui/shell/ambient/profile_theme.h"

#include "ui/base/ui_preferences.h"

namespace zevo::ui {

// The comparison is exact, so "Color" with a capital reads as off.
ProfileThemeMode parseProfileThemeMode(std::string_view stored) {
  if (stored == "color") return ProfileThemeMode::color;
  if (stored == "pinned") return ProfileThemeMode::pinned;
  if (stored == "track") return ProfileThemeMode::track;
  return ProfileThemeMode::off;
}

const char* toString(ProfileThemeMode mode) {
  switch (mode) {
    case ProfileThemeMode::off:
      return "off";
    case ProfileThemeMode::color:
      return "color";
    case ProfileThemeMode::pinned:
      return "pinned";
    case ProfileThemeMode::track:
      return "track";
  }
  // Reached only by a value outside the enumerators.
  return "off";
}

kit::ValueNotifier<ProfileTheme>& appProfileTheme() {
  // The notifier is never deleted, so references to it stay valid even while other statics are
  // destroyed at exit.
  static auto* theme =
      new kit::ValueNotifier<ProfileTheme>(ProfileTheme{});  // lives for the process
  return *theme;
}

kit::ValueNotifier<std::optional<std::uint32_t>>& coverColour() {
  static auto* colour = new kit::ValueNotifier<std::optional<std::uint32_t>>(std::nullopt);
  return *colour;
}

bool profileThemeHasBackground(const ProfileTheme& t) {
  switch (t.mode) {
    case ProfileThemeMode::color:
      return t.color.has_value();
    case ProfileThemeMode::pinned:
    case ProfileThemeMode::track:
      return t.artworkUrl && t.artworkUrl->starts_with("https://");
    case ProfileThemeMode::off:
      return false;
  }
  return false;
}

bool isAppBackgroundActive(const ProfileTheme& t, kit::AnimationQuality q) {
  if (q != kit::AnimationQuality::smooth) return false;
  // Track mode counts as active before its artwork is known, although the background test still
  // says no at that point.
  return t.mode == ProfileThemeMode::track || profileThemeHasBackground(t);
}

bool isVividBackground(const ProfileTheme& t, kit::AnimationQuality q) {
  return isAppBackgroundActive(t, q) && t.vivid;
}

bool isAppBackgroundActive() {
  return isAppBackgroundActive(appProfileTheme().value(), uiPreferences().animationQuality.value());
}

bool isVividBackground() {
  return isVividBackground(appProfileTheme().value(), uiPreferences().animationQuality.value());
}

bool isSnowEnabled(bool newYearSnow, kit::AnimationQuality q) {
  return newYearSnow && q != kit::AnimationQuality::off;
}

std::uint32_t appBaseColor(const ProfileTheme& t, std::optional<std::uint32_t> cover,
                           std::uint32_t primary) {
  constexpr std::uint32_t kOpaque = 0xFF000000u;
  // The OR replaces whatever alpha was stored: 0x80123456 becomes 0xFF123456. Colour mode without
  // a colour falls through to the primary and ignores the cover.
  if (t.mode == ProfileThemeMode::color && t.color) return *t.color | kOpaque;
  if ((t.mode == ProfileThemeMode::track || t.mode == ProfileThemeMode::pinned) && cover)
    return *cover | kOpaque;
  return primary | kOpaque;
}

}  // namespace zevo::ui
