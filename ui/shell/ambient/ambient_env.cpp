#include "ui/shell/ambient/ambient_env.h"

#include "ui/base/memory_profile.h"
#include "ui/base/ui_preferences.h"
#include "ui/base/window_controller.h"
#include "ui/common/theme_colors/shared_artwork_accents.h"

namespace zevo::ui {

AccentSource& artworkAccentSource() {
  static auto* source = new AccentSource{
      [](const std::string& address) -> std::optional<std::uint32_t> {
        if (auto c = sharedArtworkAccents().cached(address)) return c->argb;
        return std::nullopt;
      },
      [](const std::string& address, std::function<void(std::optional<std::uint32_t>)> done) {
        sharedArtworkAccents().request(
            address, [done = std::move(done)](std::optional<kit::ArgbColor> c) {
              done(c ? std::optional<std::uint32_t>(c->argb) : std::nullopt);
            });
      }};
  return *source;
}

AmbientEnv& ambientEnv() {
  static AmbientEnv* env = [] {
    auto* e = new AmbientEnv();  // lives for the process
    UiPreferences& p = uiPreferences();
    WindowController& w = WindowController::instance();
    e->theme = &appProfileTheme();
    e->cover = &coverColour();
    e->quality = &p.animationQuality;
    e->pausePolicy = &p.animPausePolicy;
    e->newYearSnow = &p.newYearSnow;
    e->hiddenToTray = &w.hiddenToTray;
    e->minimized = &w.minimized;
    e->focused = &w.focused;
    e->lifecycle = &kit::Lifecycle::instance();
    e->clock = &kit::AnimationClock::instance();
    e->accents = &artworkAccentSource();
    e->testBinding = [] { return isTestBinding(); };
    return e;
  }();
  return *env;
}

}  // namespace zevo::ui
