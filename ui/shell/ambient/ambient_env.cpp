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

namespace {

// The window as the pause policy sees it while no controller is installed
// (a screen built on its own, before the app's start or after its end): a
// shown, focused window that never changes.
struct NoWindow {
  const kit::ValueNotifier<bool> hiddenToTray{false}, minimized{false}, focused{true};
};

}  // namespace

AmbientEnv& ambientEnv() {
  static AmbientEnv* env = [] {
    auto* e = new AmbientEnv();  // lives for the process
    UiPreferences& p = uiPreferences();
    e->theme = &appProfileTheme();
    e->cover = &coverColour();
    e->quality = &p.animationQuality;
    e->pausePolicy = &p.animPausePolicy;
    e->newYearSnow = &p.newYearSnow;
    e->lifecycle = &kit::Lifecycle::instance();
    e->clock = &kit::AnimationClock::instance();
    e->accents = &artworkAccentSource();
    e->testBinding = [] { return isTestBinding(); };
    return e;
  }();
  // The controller installed now: it may come after the first call and go
  // before the last one.
  static const NoWindow* none = new NoWindow();  // lives for the process
  if (WindowController* w = WindowController::installed()) {
    env->hiddenToTray = &w->hiddenToTray;
    env->minimized = &w->minimized;
    env->focused = &w->focused;
  } else {
    env->hiddenToTray = &none->hiddenToTray;
    env->minimized = &none->minimized;
    env->focused = &none->focused;
  }
  return *env;
}

}  // namespace zevo::ui
