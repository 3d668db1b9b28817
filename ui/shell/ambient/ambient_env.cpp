#include "ui/shell/ambient/ambient_env.h"

#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/images/image_cache.h"
#include "ui/app/memory_profile.h"
#include "ui/app/ui_preferences.h"
#include "ui/app/window_controller.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/theme_colors/artwork_accent.h"

namespace zevo::ui {

kit::Task<void> loadAccentPixels(std::string address, std::function<void(ArtworkAccents::Pixels)> done) {
  ArtworkAccents::Pixels out;
  try {
    SizedArtworkImage source = SizedArtworkImage::withDecodeSize(address, 48);
    kit::ImageRef image = co_await ArtworkImages::shared().load(std::move(source));
    const std::vector<std::uint8_t> rgba = kit::rgbaPixels(image);
    std::vector<std::uint32_t> argb;
    argb.reserve(rgba.size() / 4);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      argb.push_back(std::uint32_t(rgba[i + 3]) << 24 | std::uint32_t(rgba[i]) << 16 |
                     std::uint32_t(rgba[i + 1]) << 8 | std::uint32_t(rgba[i + 2]));
    if (!argb.empty()) out = std::move(argb);
  } catch (...) {
  }
  done(std::move(out));
}

namespace {

ArtworkAccents& sharedAccents() {
  static auto* accents = new ArtworkAccents(  // lives for the process
      [](const std::string& address, std::function<void(ArtworkAccents::Pixels)> done) {
        kit::spawn(loadAccentPixels(address, std::move(done)));
      });
  return *accents;
}

}  // namespace

AccentSource& artworkAccentSource() {
  static auto* source = new AccentSource{
      [](const std::string& address) -> std::optional<std::uint32_t> {
        if (auto c = sharedAccents().cached(address)) return c->argb;
        return std::nullopt;
      },
      [](const std::string& address, std::function<void(std::optional<std::uint32_t>)> done) {
        sharedAccents().request(address, [done = std::move(done)](std::optional<kit::ArgbColor> c) {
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
