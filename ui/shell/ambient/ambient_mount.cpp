/*
 * Fills the shell's slots with closures that read the theme, quality and scheme when the shell
 * calls them, so a later change needs no new install. The two that paint share one cached scheme,
 * worked out again only when the accent, preset or dynamic accent differs.
 */
#include "ui/shell/ambient/ambient_mount.h"

#include <tuple>

#include "ui/base/ui_preferences.h"
#include "ui/shell/ambient/app_background.h"
#include "ui/shell/ambient/snow_overlay.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

AmbientScheme currentAmbientScheme() {
  const UiPreferences& p = uiPreferences();
  using Inputs = std::tuple<std::string, std::string, std::optional<std::uint32_t>>;
  // Empty until the first call; an empty value differs from any inputs, so that call always
  // computes.
  static std::optional<Inputs> last;
  static AmbientScheme scheme;
  Inputs now{p.accentName.value(), p.themePresetId.value(), p.dynamicAccentColor};
  if (last != now) {
    scheme = ambientSchemeFor(std::get<0>(now), std::get<1>(now), std::get<2>(now));
    last = std::move(now);
  }
  return scheme;
}

void installAmbientLayers(ShellSlots& slots, AmbientEnv* env) {
  slots.appBackground = [env](kit::ViewPtr child, std::optional<std::string> artworkUrl) {
    return appBackground(std::move(child), std::move(artworkUrl), currentAmbientScheme(), env);
  };
  slots.appBackgroundActive = [env] {
    AmbientEnv& e = env ? *env : ambientEnv();
    return isAppBackgroundActive(e.theme->value(), e.quality->value());
  };
  slots.snowOverlay = [env] { return snowOverlay(currentAmbientScheme().dark, env); };
  slots.profileThemeTint = [env]() -> std::optional<bool> {
    AmbientEnv& e = env ? *env : ambientEnv();
    const ProfileTheme& t = e.theme->value();
    // Track mode answers even when the theme has no background of its own, because the shell may
    // supply the cover.
    if (profileThemeHasBackground(t) || t.mode == ProfileThemeMode::track) return t.vivid;
    return std::nullopt;
  };
  slots.profileThemeChanges = env ? env->theme : &appProfileTheme();
}

}  // namespace zevo::ui
